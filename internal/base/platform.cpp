#include "internal/base/platform.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>

#include <chrono>
#include <thread>
#endif

namespace base {
namespace {

std::optional<std::string> nonEmpty(const Environment& env, std::string_view name) {
  auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

}  // namespace

Environment ProcessEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

Result<std::string> WindowsUserConfigDir(const Environment& env) {
  auto dir = nonEmpty(env, "AppData");
  if (!dir) return Fail("%AppData% is not defined");
  return *dir;
}

Result<std::string> LinuxUserConfigDir(const Environment& env) {
  if (auto dir = nonEmpty(env, "XDG_CONFIG_HOME")) return *dir;
  if (auto home = nonEmpty(env, "HOME")) return *home + "/.config";
  return Fail("no configuration folder: set XDG_CONFIG_HOME or HOME");
}

Result<std::string> MacUserConfigDir(const Environment& env) {
  auto home = nonEmpty(env, "HOME");
  if (!home) return Fail("$HOME is not defined");
  return *home + "/Library/Application Support";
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

#ifdef _WIN32
namespace {

// The executable name of the parent process; empty when the process list
// cannot be read or the parent is not in it.
std::string parentExecutableName() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return "";
  const DWORD self = GetCurrentProcessId();
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  DWORD parent = 0;
  bool found = false;
  for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      found = true;
      break;
    }
  }
  std::string name;
  entry.dwSize = sizeof(entry);
  for (BOOL ok = found && Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == parent) {
      name = entry.szExeFile;
      break;
    }
  }
  CloseHandle(snapshot);
  return name;
}

}  // namespace

void ExitIfStartedFromExplorer(std::ostream& err) {
  if (parentExecutableName() != "explorer.exe") return;
  err << "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n";
  err.flush();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  std::exit(1);
}
#else
void ExitIfStartedFromExplorer(std::ostream&) {}
#endif

}  // namespace base
