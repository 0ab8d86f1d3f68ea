#include "internal/base/console_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <stdlib.h>

#include <array>
#include <cstring>
#include <streambuf>

#include "internal/base/windows_text.h"

namespace base {
namespace {

// One call of WriteConsoleW writes at most this many UTF-16 units; older
// consoles refuse large writes.
constexpr std::size_t kConsoleChunk = 8192;

// The length of `text` up to its last whole UTF-8 sequence: a sequence cut
// at the end waits for the rest of its bytes.
std::size_t wholeSequences(std::string_view text) {
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    std::size_t length = byte < 0x80    ? 1
                         : byte >= 0xF0 ? 4
                         : byte >= 0xE0 ? 3
                         : byte >= 0xC0 ? 2
                                        : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

// The stream's own buffer is put back when the process ends: the C++
// runtime flushes the standard streams after the static objects are gone.
class ConsoleBuffer final : public std::streambuf {
 public:
  ConsoleBuffer(std::ostream& stream, unsigned long which)
      : stream_(stream), which_(which), previous_(stream.rdbuf(this)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  ~ConsoleBuffer() override {
    write(true);
    stream_.rdbuf(previous_);
  }
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (!write(false)) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override { return write(false) ? 0 : -1; }

 private:
  // Writes what the buffer holds, up to its last whole sequence unless `all`.
  bool write(bool all) {
    std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    std::size_t written = all ? pending.size() : wholeSequences(pending);
    bool ok = WriteConsoleText(which_, pending.substr(0, written));
    std::size_t rest = pending.size() - written;
    std::memmove(buffer_.data(), pending.data() + written, rest);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    pbump(static_cast<int>(rest));
    return ok;
  }

  std::ostream& stream_;
  unsigned long which_;
  std::streambuf* previous_;
  std::array<char, 4096> buffer_{};
};

}  // namespace

bool IsConsole(unsigned long which) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool WriteConsoleText(unsigned long which, std::string_view text) {
  HANDLE console = GetStdHandle(which);
  std::wstring wide = Widen(text);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    std::size_t chunk = std::min(rest.size(), kConsoleChunk);
    // A surrogate pair stays whole.
    if (chunk < rest.size() && rest[chunk - 1] >= 0xD800 && rest[chunk - 1] <= 0xDBFF) --chunk;
    DWORD written = 0;
    if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(chunk), &written, nullptr) ||
        written == 0) {
      _doserrno = static_cast<unsigned long>(GetLastError());
      return false;
    }
    rest.remove_prefix(written);
  }
  return true;
}

void WriteStreamToConsole(std::ostream& stream, unsigned long which) {
  if (!IsConsole(which)) return;
  stream.flush();
  // Unbuffered, as the C runtime writes to a console: nothing waits for a
  // flush that an abnormal end would skip.
  stream.setf(std::ios::unitbuf);
  if (which == STD_OUTPUT_HANDLE) {
    static ConsoleBuffer out(stream, which);
  } else {
    static ConsoleBuffer err(stream, which);
  }
}

}  // namespace base
