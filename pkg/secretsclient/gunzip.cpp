/*
 * Decompresses a gzip stream fed in pieces of any size, appending the output to the caller's
 * string. The zlib state and the member flags carry over between Feed calls, and Finish, called
 * after the last piece, tells whether the data stopped inside a member.
 */
#include "pkg/secretsclient/gunzip.h"

#include <zlib.h>

#include <algorithm>

namespace secretsclient {

struct Gunzip::Stream {
  z_stream z{};
  bool ready = false;
  ~Stream() {
    if (ready) inflateEnd(&z);
  }
};

Gunzip::Gunzip() : stream_(std::make_unique<Stream>()) {
  // 16 + window bits: a gzip wrapper, not zlib's own.
  stream_->ready = inflateInit2(&stream_->z, 16 + MAX_WBITS) == Z_OK;
}

Gunzip::~Gunzip() = default;

base::Result<void> Gunzip::Feed(std::string_view input, std::string& out) {
  if (!stream_->ready) return base::Fail("gzip: could not start decompression");
  z_stream& z = stream_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = static_cast<uInt>(input.size());
  while (z.avail_in > 0) {
    if (memberEnded_) {
      // Input after a member's end must start another one, as gzip files may be concatenated.
      inflateReset(&z);
      memberEnded_ = false;
    }
    started_ = true;
    std::size_t before = out.size();
    // 100 input bytes get 65536 bytes of room, 40000 get 80000; higher ratios take further rounds.
    std::size_t room = std::max<std::size_t>(65536, std::size_t{z.avail_in} * 2);
    out.resize(before + room);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    z.avail_out = static_cast<uInt>(room);
    int status = inflate(&z, Z_NO_FLUSH);
    out.resize(before + room - z.avail_out);
    if (status == Z_STREAM_END) {
      memberEnded_ = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      return base::Fail(std::string("gzip: invalid compressed data: ") +
                        (z.msg ? z.msg : "unknown error"));
    }
  }
  return {};
}

base::Result<void> Gunzip::Finish() const {
  // Input that never held a byte passes as empty output.
  if (started_ && !memberEnded_) return base::Fail("gzip: unexpected end of compressed data");
  return {};
}

}  // namespace secretsclient
