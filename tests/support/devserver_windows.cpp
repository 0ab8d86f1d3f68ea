#include <algorithm>
#include <utility>

#include "tests/support/devserver.h"
#include "tests/support/windows_process.h"

namespace testsupport {
namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t valueOf(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// A server that its closed standard input does not stop within this time is
// ended by force.
constexpr DWORD kStopTimeoutMs = 20000;

}  // namespace

// Standard input is a pipe that this process holds open: the server ends when
// it is closed, as a process without a console gets no Ctrl-Break.
void DevServer::start(std::vector<std::string> args, const DevServerOptions&) {
  Pipe in = MakePipe(), out = MakePipe();
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, FALSE};
  Handle log(CreateFileW((logDir_.path() / "stderr").wstring().c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  std::vector<std::string> rest(args.begin() + 1, args.end());
  Handle process =
      StartProcess(args[0], rest, std::nullopt, {}, {in.read.get(), out.write.get(), log.get()});
  process_ = valueOf(process.release());
  stdin_ = valueOf(in.write.release());
  stdout_ = valueOf(out.read.release());
}

// Reads until the ready line has come, the stream ends or the time runs out.
std::string DevServer::readStartupOutput(std::chrono::milliseconds timeout) {
  std::string output;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!holdsReadyLine(output) && std::chrono::steady_clock::now() < deadline) {
    DWORD available = 0;
    if (!PeekNamedPipe(handleOf(stdout_), nullptr, 0, nullptr, &available, nullptr)) break;
    if (available == 0) {
      Sleep(10);
      continue;
    }
    char buffer[4096];
    DWORD n = 0;
    if (!::ReadFile(handleOf(stdout_), buffer, std::min<DWORD>(available, sizeof buffer), &n,
                    nullptr) ||
        n == 0) {
      break;
    }
    output.append(buffer, n);
  }
  return output;
}

int DevServer::stopProcess() {
  CloseHandle(handleOf(std::exchange(stdin_, -1)));
  Handle process(handleOf(std::exchange(process_, -1)));
  if (WaitForSingleObject(process.get(), kStopTimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 128 + 15);
  }
  return WaitForExit(process.get());
}

void DevServer::closePipes() {
  if (stdout_ != -1) CloseHandle(handleOf(std::exchange(stdout_, -1)));
}

}  // namespace testsupport
