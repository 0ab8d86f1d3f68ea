/*
 * Runs certloom as a child process inside a test's temporary folder and gives the tests the
 * result. ChildEnv settles the variables, In packs them with the folder and the standard input
 * into run options, and Folder::certloom passes those to testsupport::Run. MakeCa takes the same
 * path, so a test calls it first and then issues leaves from the files it leaves in the folder.
 */
#include "tests/certloom/run.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdlib>

namespace certloomtest {

std::map<std::string, std::string> ChildEnv(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env = {{"TZ", "UTC"}};
  for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    // A variable that is unset here stays out of the map instead of reaching the child empty.
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  // Comes last so the caller's entry wins: the ASAN_OPTIONS from FaultEnv replaces the inherited
  // one.
  for (const auto& [k, v] : extra) env[k] = v;
  return env;
}

std::map<std::string, std::string> FaultEnv(const std::string& fault) {
#ifdef FAULT_SHIM
  // The shim comes ahead of the sanitizer runtime, which would otherwise refuse to start.
  return {{"LD_PRELOAD", FAULT_SHIM},
          {"ASAN_OPTIONS", "verify_asan_link_order=0"},
          {"CERTLOOM_FAULT", fault}};
#else
  ADD_FAILURE() << "this build has no fault shim to select " << fault;
  return {};
#endif
}

testsupport::RunOptions In(const std::filesystem::path& cwd, std::optional<std::string> stdinText,
                           const std::map<std::string, std::string>& env) {
  testsupport::RunOptions options;
  options.env = ChildEnv(env);
  options.cwd = cwd;
  options.stdinText = std::move(stdinText);
  return options;
}

Folder::Folder() {
#ifndef _WIN32
  ::umask(022);
#endif
}

testsupport::RunResult Folder::certloom(const std::vector<std::string>& args,
                                        const std::map<std::string, std::string>& env) const {
  return testsupport::Run(CERTLOOM_BIN, args, In(dir.path(), std::nullopt, env));
}

std::vector<std::string> Folder::files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so comparing with a fixed list needs the sort.
  std::sort(names.begin(), names.end());
  return names;
}

void MakeCa(const Folder& folder, const std::string& name, const std::string& cn) {
  auto result = folder.certloom({"generate", "ca", "--name", name, "--common-name", cn});
  ASSERT_EQ(result.status, 0) << result.err;
}

}  // namespace certloomtest
