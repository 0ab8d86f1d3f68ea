#include "pkg/secretsclient/response_body.h"

#include <algorithm>
#include <new>

namespace secretsclient {
namespace {

// A body announced as larger is still read whole; only the advance
// reservation stops here, so that a false length costs no memory.
constexpr std::uint64_t kReserveLimit = std::uint64_t{256} << 20;
// A body of unknown size grows as usual up to here, and then gets the most
// that is reserved for any body at once.
constexpr std::size_t kGrowUpTo = std::size_t{64} << 10;

bool isGzip(std::string_view contentEncoding) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(contentEncoding, std::string_view("gzip"),
                            [&](char a, char b) { return lower(a) == b; });
}

}  // namespace

// A body with a length gets its room at the start. One whose size is not
// known (chunked, or to be inflated) gets, once it passes a small size, the
// most that is reserved for any body. Room that is reserved but not yet
// written takes no resident memory, whereas growing by doubling holds the old
// text and its copy at once: so a big body is held once, whether it came with
// a length or not, and a small one (most secrets, an error page) reserves
// nothing ahead.
void ResponseBody::begin(std::string_view contentEncoding, std::optional<std::uint64_t> length) {
  if (isGzip(contentEncoding)) {
    gunzip_ = std::make_unique<Gunzip>();
  } else if (length) {
    sized_ = true;
    data_.reserve(static_cast<std::size_t>(std::min(*length, kReserveLimit)));
  }
}

void ResponseBody::reserveBeforeGrowing(std::size_t more) {
  if (sized_ || data_.size() + more <= kGrowUpTo) return;
  sized_ = true;
  try {
    data_.reserve(static_cast<std::size_t>(kReserveLimit));
  } catch (const std::bad_alloc&) {
    // Where the system grants no such room ahead, the text grows as it comes.
  }
}

base::Result<void> ResponseBody::append(std::string_view bytes) {
  reserveBeforeGrowing(bytes.size());
  if (gunzip_) return gunzip_->Feed(bytes, data_);
  data_.append(bytes);
  return {};
}

base::Result<void> ResponseBody::finish() const {
  if (gunzip_) return gunzip_->Finish();
  return {};
}

}  // namespace secretsclient
