#include "pkg/secretsclient/response_body.h"

#include <algorithm>
#include <new>

namespace secretsclient {
namespace {

// A body announced as larger is still read whole; only the advance
// reservation stops here, so that a false length costs no memory.
constexpr std::uint64_t kReserveLimit = std::uint64_t{256} << 20;
// A body of unknown size doubles its room up to here; past it the room
// grows to kReserveLimit at once.
constexpr std::size_t kDoublingLimit = std::size_t{1} << 20;

bool isGzip(std::string_view contentEncoding) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(contentEncoding, std::string_view("gzip"),
                            [&](char a, char b) { return lower(a) == b; });
}

}  // namespace

void ResponseBody::begin(std::string_view contentEncoding, std::optional<std::uint64_t> length) {
  if (isGzip(contentEncoding)) {
    gunzip_ = std::make_unique<Gunzip>();
  } else if (length) {
    sizeKnown_ = true;
    reserve(static_cast<std::size_t>(std::min(*length, kReserveLimit)));
  }
}

// Room that is reserved but not yet written takes no resident memory, while
// each doubling holds the old text and its copy at once: so a big body of
// unknown size is held once, as one with a length is.
void ResponseBody::reserve(std::size_t capacity) {
  try {
    data_.reserve(capacity);
  } catch (const std::bad_alloc&) {
    // Where the system grants no such room ahead, the text grows as it comes.
  }
}

base::Result<void> ResponseBody::append(std::string_view bytes) {
  if (!sizeKnown_ && data_.size() + bytes.size() > kDoublingLimit &&
      data_.capacity() < kReserveLimit) {
    reserve(kReserveLimit);
  }
  if (gunzip_) return gunzip_->Feed(bytes, data_);
  data_.append(bytes);
  return {};
}

base::Result<void> ResponseBody::finish() const {
  if (gunzip_) return gunzip_->Finish();
  return {};
}

}  // namespace secretsclient
