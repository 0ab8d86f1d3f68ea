/*
 * Picks the user's configuration folder and prepares the process at its start. The rules for each
 * system take the environment as a function and are compiled everywhere, so they can be tested on
 * any system; only UserConfigDir chooses by platform.
 */
#include "internal/base/platform.h"

namespace base {
namespace {

// Treats a variable set to "" like one that is not set.
std::optional<std::string> nonEmpty(const Environment& env, std::string_view name) {
  auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

}  // namespace

Result<std::string> WindowsUserConfigDir(const Environment& env) {
  auto dir = nonEmpty(env, "AppData");
  if (!dir) return Fail("%AppData% is not defined");
  return *dir;
}

Result<std::string> LinuxUserConfigDir(const Environment& env) {
  // An empty XDG_CONFIG_HOME falls through to HOME: with HOME=/h the result is "/h/.config".
  if (auto dir = nonEmpty(env, "XDG_CONFIG_HOME")) return *dir;
  if (auto home = nonEmpty(env, "HOME")) return *home + "/.config";
  return Fail("no configuration folder: set XDG_CONFIG_HOME or HOME");
}

Result<std::string> MacUserConfigDir(const Environment& env) {
  auto home = nonEmpty(env, "HOME");
  if (!home) return Fail("$HOME is not defined");
  return *home + "/Library/Application Support";
}

std::vector<std::string> StartProgram(int argc, char** argv) {
  // Otherwise a file or socket opened later could become a standard stream,
  // so that a printed secret or a report went into it.
  HoldClosedStandardStreams();
  // Runs after the closed descriptors are held, so the streams have their final descriptors by
  // now.
  UseBinaryStandardStreams();
  FailWritesToPipesWithoutReader();
  return ProcessArguments(argc, argv);
}

Result<std::string> UserConfigDir(const Environment& env) {
#if defined(_WIN32)
  return WindowsUserConfigDir(env);
#elif defined(__APPLE__)
  return MacUserConfigDir(env);
#else
  return LinuxUserConfigDir(env);
#endif
}

}  // namespace base
