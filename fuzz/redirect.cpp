// A chain of redirects: the first line is the address of a PUT with a body,
// each further line one response, whose first byte picks its status and whose
// rest is its Location. The chain follows at most the allowed number of
// redirects, turns into a GET without a body or keeps the method and body
// as the status says, and no Location puts a line break into a header line.
#include "pkg/secretsclient/redirect.h"

#include "fuzz/check.h"

namespace {

constexpr unsigned kStatuses[] = {301, 302, 303, 307, 308, 200};

bool holdsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> lines = fuzz::split(fuzz::text(data, size), '\n');
  auto address = secretsclient::parseAddress(lines.front());
  if (!address) return 0;
  secretsclient::RedirectChain chain("PUT", *address, "body");
  int followed = 0;
  for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
    unsigned status = kStatuses[static_cast<unsigned char>(lines[i][0]) % std::size(kStatuses)];
    secretsclient::Request before = chain.request();
    auto step = chain.next(status, lines[i].substr(1));
    if (!step || *step == secretsclient::RedirectChain::Step::respond) break;
    ++followed;
    FUZZ_CHECK(followed < secretsclient::kMaxRequests);
    const secretsclient::Request& request = chain.request();
    if (status == 307 || status == 308) {
      FUZZ_CHECK(request.method == before.method && request.body == before.body);
    } else {
      FUZZ_CHECK(request.method == "GET" && !request.body);
    }
    FUZZ_CHECK(request.referer == before.address.referer);
    for (const auto& line : secretsclient::headerLines(request)) {
      FUZZ_CHECK(!holdsLineBreak(line.name) && !holdsLineBreak(line.value));
    }
  }
  return 0;
}
