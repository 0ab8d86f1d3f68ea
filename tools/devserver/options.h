// Command line of keyvane-devserver.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "internal/base/error.h"

namespace devserver {

struct Options {
  std::string caFile;
  std::string certFile;
  std::string keyFile;
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;
  std::optional<std::string> dataDir;
  bool help = false;
  bool version = false;
};

extern const char kUsage[];
/// "keyvane-devserver 0.1.0", what --version prints.
extern const char kVersionLine[];

/// Parses the arguments after the program name; "--name value" and
/// "--name=value" both work. A failure is a usage error.
base::Result<Options> ParseOptions(std::span<const std::string> args);

}  // namespace devserver
