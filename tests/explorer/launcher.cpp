// A stand-in for Windows Explorer: built as explorer.exe, it starts the program
// named by the rest of its command line with its own standard streams, waits
// for it and ends with its exit status.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace {

// The command line after its first word, the launcher's own name.
std::wstring restOfCommandLine() {
  std::wstring line = GetCommandLineW();
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring::npos ? line.size() : at + 1;
  } else {
    at = line.find_first_of(L" \t");
    if (at == std::wstring::npos) at = line.size();
  }
  at = line.find_first_not_of(L" \t", at);
  return at == std::wstring::npos ? std::wstring() : line.substr(at);
}

}  // namespace

int main() {
  std::wstring command = restOfCommandLine();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 127;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
