#include "pkg/secretsclient/response_body.h"

#include <algorithm>
#include <new>

namespace secretsclient {
namespace {

// A body announced as larger is still read whole; only the advance
// reservation stops here, so that a false length costs no memory.
constexpr std::uint64_t kReserveLimit = std::uint64_t{256} << 20;

bool isGzip(std::string_view contentEncoding) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(contentEncoding, std::string_view("gzip"),
                            [&](char a, char b) { return lower(a) == b; });
}

}  // namespace

// The text gets its room at the start: the announced length, or, when the
// size is not known (chunked, or to be inflated), the most that is reserved
// for any body. Room that is reserved but not yet written takes no resident
// memory, whereas growing by doubling holds the old text and its copy at
// once: so a big body is held once, whether it came with a length or not.
void ResponseBody::begin(std::string_view contentEncoding, std::optional<std::uint64_t> length) {
  bool gzip = isGzip(contentEncoding);
  if (gzip) gunzip_ = std::make_unique<Gunzip>();
  std::uint64_t room = length && !gzip ? std::min(*length, kReserveLimit) : kReserveLimit;
  try {
    data_.reserve(static_cast<std::size_t>(room));
  } catch (const std::bad_alloc&) {
    // Where the system grants no such room ahead, the text grows as it comes.
  }
}

base::Result<void> ResponseBody::append(std::string_view bytes) {
  if (gunzip_) return gunzip_->Feed(bytes, data_);
  data_.append(bytes);
  return {};
}

base::Result<void> ResponseBody::finish() const {
  if (gunzip_) return gunzip_->Finish();
  return {};
}

}  // namespace secretsclient
