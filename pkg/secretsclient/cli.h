// The client of the secrets service: seven operations, one request each.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace secretsclient {

/// An array value; nullopt is the absent value (JSON null), kept apart from [].
using StringList = std::optional<std::vector<std::string>>;
/// A map value; nullopt is the absent value (JSON null), kept apart from {}.
using StringMap = std::optional<std::map<std::string, std::string>>;

class Client {
 public:
  virtual ~Client() = default;
  virtual base::Result<void> Delete(std::string_view key) = 0;
  virtual base::Result<std::string> GetString(std::string_view key) = 0;
  virtual base::Result<StringList> GetStringArr(std::string_view key) = 0;
  virtual base::Result<StringMap> GetStringMap(std::string_view key) = 0;
  virtual base::Result<void> PutString(std::string_view key, std::string_view value) = 0;
  virtual base::Result<void> PutStringArr(std::string_view key, const StringList& value) = 0;
  virtual base::Result<void> PutStringMap(std::string_view key, const StringMap& value) = 0;
};

/// Builds the mutual-TLS client from the base address and the CA, client
/// certificate and client key file paths, with a time limit of 10 seconds
/// per request. Sends nothing.
base::Result<std::unique_ptr<Client>> New(std::string_view base, const std::string& caFile,
                                          const std::string& certFile, const std::string& keyFile);

/// As New above, with `timeLimit` per request in place of 10 seconds.
base::Result<std::unique_ptr<Client>> New(std::string_view base, const std::string& caFile,
                                          const std::string& certFile, const std::string& keyFile,
                                          std::chrono::steady_clock::duration timeLimit);

}  // namespace secretsclient
