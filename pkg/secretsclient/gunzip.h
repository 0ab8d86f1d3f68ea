// Incremental gzip decompression of a response body as it arrives.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace secretsclient {

class Gunzip {
 public:
  Gunzip();
  ~Gunzip();
  Gunzip(const Gunzip&) = delete;
  Gunzip& operator=(const Gunzip&) = delete;

  /// Inflates `input` and appends the result to `out`. Members that follow
  /// one another are read one after another.
  base::Result<void> Feed(std::string_view input, std::string& out);

  /// Fails when the data ended inside a member. No data at all is an empty body.
  base::Result<void> Finish() const;

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  bool started_ = false;
  bool memberEnded_ = false;
};

}  // namespace secretsclient
