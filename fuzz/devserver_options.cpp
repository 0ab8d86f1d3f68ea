// The dev server's command line; the input's NUL bytes separate the words.
// Options that parse are written again as "--name=value" words and parse
// back the same.
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "tools/devserver/options.h"

namespace {

bool same(const devserver::Options& a, const devserver::Options& b) {
  return a.caFile == b.caFile && a.certFile == b.certFile && a.keyFile == b.keyFile &&
         a.address == b.address && a.port == b.port && a.dataDir == b.dataDir && a.help == b.help &&
         a.version == b.version;
}

std::vector<std::string> written(const devserver::Options& options) {
  std::vector<std::string> words = {"--ca=" + options.caFile, "--cert=" + options.certFile,
                                    "--key=" + options.keyFile, "--address=" + options.address,
                                    "--port=" + std::to_string(options.port)};
  if (options.dataDir) words.push_back("--data-dir=" + *options.dataDir);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words;
  if (size > 0) {
    for (std::string_view word : fuzz::split(fuzz::text(data, size), '\0')) {
      words.emplace_back(word);
    }
  }
  auto options = devserver::ParseOptions(words);
  if (!options || options->help || options->version) return 0;
  auto again = devserver::ParseOptions(written(*options));
  FUZZ_CHECK(again && same(*again, *options));
  return 0;
}
