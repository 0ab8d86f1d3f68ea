// PEM blocks: every block the reader yields is written again and read back
// the same; and on the first block the reader agrees with OpenSSL's PEM
// reader, both ways, where the two are meant to agree (below).
#include "pkg/pki/pem.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "fuzz/check.h"

namespace {

struct OpensslBlock {
  std::string label;
  bool hasHeaders;
  std::string bytes;
};

std::optional<OpensslBlock> opensslFirst(std::string_view input) {
  BIO* bio = BIO_new_mem_buf(input.data(), static_cast<int>(input.size()));
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* bytes = nullptr;
  long length = 0;
  std::optional<OpensslBlock> block;
  if (PEM_read_bio_ex(bio, &name, &header, &bytes, &length, PEM_FLAG_ONLY_B64) == 1) {
    block =
        OpensslBlock{name, header[0] != '\0',
                     std::string(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(length))};
  }
  OPENSSL_free(name);
  OPENSSL_free(header);
  OPENSSL_free(bytes);
  BIO_free(bio);
  ERR_clear_error();
  return block;
}

// The input from its first begin line to the end of the end line after it,
// when its body is laid out in the plain way on which both readers are meant
// to agree: lines of base64 text alone, all as long as the first but the last
// (which may be shorter), with padding only at the end of the text. The two
// differ on purpose elsewhere. This reader is more lenient in passing over a
// block that fails and reading the next, in taking an empty body, and in
// ignoring white space and the layout of the lines within the base64 text.
// OpenSSL's reader is more lenient where its base64 decoder is (a hyphen
// ends the text and what follows is ignored; padding may stand inside the
// text; a last group may lack its padding), and it takes the lines up to a
// blank line as header lines whatever they hold, where this reader takes
// only lines with a colon. OpenSSL turns control characters of the begin and
// end lines into spaces, where this reader keeps the label as it stands, and
// it refuses white space at the end of those lines, which this reader
// ignores, but takes a carriage return that ends the input as a line end,
// which this reader takes only before a line feed. And OpenSSL reads lines
// as C strings, which a NUL byte cuts.
std::optional<std::string_view> comparableFirstBlock(std::string_view input) {
  std::size_t begin = input.starts_with("-----BEGIN ") ? 0 : input.find("\n-----BEGIN ");
  if (begin == std::string_view::npos) return std::nullopt;
  if (input[begin] == '\n') ++begin;
  std::size_t bodyStart = input.find('\n', begin + 1);
  std::size_t endLine = input.find("\n-----END ", bodyStart);
  if (bodyStart == std::string_view::npos || endLine == std::string_view::npos ||
      endLine == bodyStart) {
    return std::nullopt;
  }
  std::size_t regionEnd = std::min(input.find('\n', endLine + 1), input.size() - 1) + 1;
  std::string_view region = input.substr(begin, regionEnd - begin);
  auto unlike = [](std::string_view line) {
    if (line.ends_with('\n')) {
      line.remove_suffix(line.ends_with("\r\n") ? 2 : 1);
    } else if (line.ends_with('\r')) {
      return true;
    }
    return line.ends_with(' ') || line.ends_with('\t') ||
           std::ranges::any_of(line, [](char c) { return c == 0x7f || (c >= 0 && c < 0x20); });
  };
  std::string_view beginLine = input.substr(begin, bodyStart + 1 - begin);
  std::string_view endText = input.substr(endLine + 1, regionEnd - endLine - 1);
  if (unlike(beginLine) || unlike(endText)) return std::nullopt;
  std::vector<std::string_view> lines =
      fuzz::split(input.substr(bodyStart + 1, endLine - bodyStart - 1), '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.ends_with('\r')) line.remove_suffix(1);
    bool last = i + 1 == lines.size();
    std::size_t text =
        line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    bool padding = text != std::string_view::npos &&
                   line.substr(text) == (line.size() - text == 1 ? "=" : "==");
    if (line.empty() || (text != std::string_view::npos && (!last || !padding)))
      return std::nullopt;
    std::size_t firstLength = lines[0].size() - (lines[0].ends_with('\r') ? 1 : 0);
    if (last ? line.size() > firstLength : line.size() != firstLength) return std::nullopt;
  }
  return region;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  pki::PemReader reader(input);
  while (auto block = reader.Next()) {
    auto again = pki::FirstPemBlock(pki::EncodePem(block->label, block->bytes));
    FUZZ_CHECK(again && again->label == block->label && again->bytes == block->bytes);
  }
  auto region = comparableFirstBlock(input);
  if (!region) return 0;
  auto theirs = opensslFirst(*region);
  auto first = pki::FirstPemBlock(*region);
  bool agree = first.has_value() == theirs.has_value() &&
               (!first || (first->label == theirs->label && first->bytes == theirs->bytes &&
                           !first->hasHeaders && !theirs->hasHeaders));
  if (!agree) {
    auto show = [](const auto& block) {
      return block ? "[" + block->label + "] " + std::to_string(block->bytes.size()) + " bytes"
                   : std::string("no block");
    };
    std::fprintf(stderr, "OpenSSL: %s; this reader: %s\n", show(theirs).c_str(),
                 show(first).c_str());
  }
  FUZZ_CHECK(agree);
  return 0;
}
