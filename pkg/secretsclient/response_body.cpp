#include "pkg/secretsclient/response_body.h"

#include <algorithm>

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

void ResponseBody::begin(std::string_view contentEncoding, std::optional<std::uint64_t> length) {
  if (isGzip(contentEncoding)) {
    gunzip_ = std::make_unique<Gunzip>();
  } else if (length) {
    data_.reserve(static_cast<std::size_t>(std::min(*length, kReserveLimit)));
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
