// The body of a response as it arrives, gathered in one text and inflated
// when its Content-Encoding is gzip.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "pkg/secretsclient/gunzip.h"

namespace secretsclient {

class ResponseBody {
 public:
  /// Starts the body of a response whose Content-Encoding header is
  /// `contentEncoding` and whose announced length, if any, is `length`.
  void begin(std::string_view contentEncoding, std::optional<std::uint64_t> length);

  /// Adds the next bytes as they came; the error is the decoder's reason.
  base::Result<void> append(std::string_view bytes);

  /// Fails when a gzip body ended inside a member.
  base::Result<void> finish() const;

  /// The decoded body; the text is moved out.
  std::string take() { return std::move(data_); }

 private:
  // Reserves the room of a body of unknown size once it would pass a small
  // size with `more` bytes.
  void reserveBeforeGrowing(std::size_t more);

  std::string data_;
  bool sized_ = false;  // the room was reserved, for the length or at once
  std::unique_ptr<Gunzip> gunzip_;
};

}  // namespace secretsclient
