/*
 * Starts child processes with CreateProcessW and collects their output, and holds the Windows
 * versions of the environment, time zone and temporary folder helpers. StartProcess() builds the
 * quoted command line and the environment block, and makes the three standard handles inheritable
 * just for the start. Run() gives it pipes, files or NUL, closes its own copies of the child's
 * ends, and then reads standard output itself while threads serve the other streams. All threads
 * are joined before the result is returned.
 */
#include <random>
#include <stdexcept>
#include <thread>

#include "internal/base/windows_text.h"
#include "tests/support/process.h"
#include "tests/support/windows_process.h"

namespace testsupport {
namespace {

// The quoting that CommandLineToArgvW and the C runtime undo: backslashes
// count only before a quote, so those are doubled, and the quote escaped.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  // An empty argument needs the quotes as well, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes 2 * 1 + 1 = 3: two stand for the backslash itself and
    // the third escapes the quote. Before other characters the count stays as it was.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // The closing quote comes next, so trailing backslashes are doubled, or the last one would
  // escape it.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring environmentBlock(std::map<std::string, std::string> env) {
  for (const char* name : {"SystemRoot", "windir"}) {
    // A value that the caller chose wins over this process's own.
    if (env.contains(name)) continue;
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  std::wstring block;
  for (const auto& [name, value] : env) {
    block += base::Widen(name + "=" + value);
    block += L'\0';
  }
  // Each entry ends in a zero and one more zero ends the block, so A=1 alone is laid out as A=1,
  // zero, zero.
  block += L'\0';
  return block;
}

void inheritable(HANDLE handle, bool on) {
  // A child started with closeStdout has a null handle here, which has no flag to set.
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, on ? HANDLE_FLAG_INHERIT : 0);
  }
}

void readAll(HANDLE pipe, std::string& into) {
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

}  // namespace

Pipe MakePipe() {
  HANDLE read = nullptr, write = nullptr;
  // Null security attributes make both ends non-inheritable, so a child gets one only where
  // StartProcess() says so.
  if (!CreatePipe(&read, &write, nullptr, 0)) throw std::runtime_error("CreatePipe failed");
  return {Handle(read), Handle(write)};
}

Handle OpenNulDevice() {
  return Handle(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
}

Handle StartProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::optional<std::map<std::string, std::string>>& env,
                    const std::filesystem::path& cwd, ChildHandles handles) {
  std::wstring line;
  appendQuoted(line, program.wstring());
  for (const auto& arg : args) {
    line += L' ';
    appendQuoted(line, base::Widen(arg));
  }
  std::wstring block = env ? environmentBlock(*env) : std::wstring();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles.in;
  startup.hStdOutput = handles.out;
  startup.hStdError = handles.err;
  // The tests start one child at a time, so only this child's handles are
  // inheritable while it starts.
  for (HANDLE h : {handles.in, handles.out, handles.err}) inheritable(h, true);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the modifiable buffer. The flag says
  // that the block holds wide characters; a null block hands down this process's environment, and
  // a null folder its current directory.
  BOOL started = CreateProcessW(program.wstring().c_str(), line.data(), nullptr, nullptr, TRUE,
                                CREATE_UNICODE_ENVIRONMENT, env ? block.data() : nullptr,
                                cwd.empty() ? nullptr : cwd.wstring().c_str(), &startup, &process);
  // Done after a failed start too. A later child that inherited a pipe's writing end would keep
  // its reader waiting after this child had ended.
  for (HANDLE h : {handles.in, handles.out, handles.err}) inheritable(h, false);
  if (!started) {
    throw std::runtime_error("cannot start " + program.string() + ": " +
                             base::SystemMessage(GetLastError()));
  }
  CloseHandle(process.hThread);
  return Handle(process.hProcess);
}

int WaitForExit(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  // Codes above the range of int come out negative: 0xC0000005 gives -1073741819.
  return static_cast<int>(code);
}

RunResult Run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const RunOptions& options) {
  if (options.stdoutReaderGone) throw std::runtime_error("no pipe without a reader on Windows");
  Pipe out = MakePipe(), err = MakePipe();
  std::optional<Pipe> in;
  // Declared out here because handles holds only bare values: the owners must stay alive until the
  // child has started.
  Handle nul, stdoutFile;
  ChildHandles handles{nullptr, out.write.get(), err.write.get()};
  if (options.stdinText) {
    in = MakePipe();
    handles.in = in->read.get();
  } else {
    nul = OpenNulDevice();
    handles.in = nul.get();
  }
  if (options.closeStdout) {
    handles.out = nullptr;
  } else if (options.stdoutFile) {
    // OPEN_EXISTING creates nothing, so the file has to be there, as on POSIX systems.
    stdoutFile =
        Handle(CreateFileW(options.stdoutFile->wstring().c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    handles.out = stdoutFile.get();
  }
  Handle process = StartProcess(program, args, options.env, options.cwd, handles);
  // Only the child holds the write ends now, so each read ends with the child.
  out.write.reset();
  err.write.reset();
  // With no reading end kept here, a write fails once the child is gone, which ends the writer's
  // loop instead of blocking it.
  if (in) in->read.reset();

  RunResult result;
  // ReadFile blocks, so reading the streams one after the other could hang: the child would wait
  // on a full error pipe while this process waited for its output.
  std::thread errReader([&] { readAll(err.read.get(), result.err); });
  std::thread writer;
  if (in) {
    writer = std::thread([&] {
      std::string_view text = *options.stdinText;
      DWORD n = 0;
      while (!text.empty() && ::WriteFile(in->write.get(), text.data(),
                                          static_cast<DWORD>(text.size()), &n, nullptr)) {
        // A write may take only part of the text; the loop goes on with the rest.
        text.remove_prefix(n);
      }
      // Gives the child its end of input, after a failed write too.
      in->write.reset();
    });
  }
  readAll(out.read.get(), result.out);
  // The threads use result and in by reference, so both must end before this function returns.
  errReader.join();
  if (writer.joinable()) writer.join();
  result.status = WaitForExit(process.get());
  return result;
}

// The C runtime's copy and the system's, which the programs read, both change.
void SetEnv(const std::string& name, const std::optional<std::string>& value) {
  // An empty value makes _putenv_s remove the variable, as the null pointer does in the call
  // below.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
  SetEnvironmentVariableW(base::Widen(name).c_str(), value ? base::Widen(*value).c_str() : nullptr);
}

// TZ counts the hours from local time to UTC, so -1 means one hour ahead: 12:00 UTC is 13:00 in
// winter.
const char* const kBerlinTimeZone = "CET-1CEST";

void UseTimeZone(const std::optional<std::string>& zone) {
  SetEnv("TZ", zone);
  _tzset();
}

TempDir::TempDir() {
  std::random_device random;
  for (;;) {
    auto candidate = std::filesystem::temp_directory_path() /
                     ("mtls-test-" + std::to_string(random()) + std::to_string(random()));
    // create_directory returns false when the folder exists already; the loop then draws another
    // name, so no two objects share a folder.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
}

}  // namespace testsupport
