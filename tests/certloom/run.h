// Running certloom in a test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace certloomtest {

/// The environment of a child: PATH, TZ (UTC unless given) and the
/// sanitizer settings of the test run, plus `extra`.
std::map<std::string, std::string> ChildEnv(const std::map<std::string, std::string>& extra = {});

/// The extra environment that preloads the fault shim into certloom with
/// `fault` selected (see fault_shim.c). Tests that use it start with
/// SKIP_WITHOUT_FAULT_SHIM().
std::map<std::string, std::string> FaultEnv(const std::string& fault);

/// Skips a test that needs the fault shim where there is none: a Windows
/// process cannot be made to load a library ahead of its own.
#ifdef FAULT_SHIM
#define SKIP_WITHOUT_FAULT_SHIM() static_cast<void>(0)
#else
#define SKIP_WITHOUT_FAULT_SHIM() \
  GTEST_SKIP() << "the fault shim needs a preloaded library, which Windows does not have"
#endif

/// Options for a child run in `cwd` with ChildEnv().
testsupport::RunOptions In(const std::filesystem::path& cwd,
                           std::optional<std::string> stdinText = std::nullopt,
                           const std::map<std::string, std::string>& env = {});

struct Folder {
  testsupport::TempDir dir;
  Folder();  // also sets the umask to 022
  testsupport::RunResult certloom(const std::vector<std::string>& args,
                                  const std::map<std::string, std::string>& env = {}) const;
  /// File names in the folder, sorted.
  std::vector<std::string> files() const;
  std::filesystem::path operator/(const std::string& name) const { return dir.path() / name; }
};

/// Makes ca.crt/ca.key with `certloom generate ca --common-name Root CA`.
void MakeCa(const Folder& folder, const std::string& name = "ca",
            const std::string& cn = "Root CA");

}  // namespace certloomtest
