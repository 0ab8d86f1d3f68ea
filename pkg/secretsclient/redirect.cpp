#include "pkg/secretsclient/redirect.h"

#include "internal/base/quote.h"

namespace secretsclient {
namespace {

// "DELETE" and "delete" both read "Delete" in messages.
std::string methodWord(std::string_view method) {
  std::string word(method);
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (i == 0 && c >= 'a' && c <= 'z') word[i] = static_cast<char>(c - 'a' + 'A');
    if (i > 0 && c >= 'A' && c <= 'Z') word[i] = static_cast<char>(c - 'A' + 'a');
  }
  return word;
}

bool isRedirect(unsigned status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

RedirectChain::RedirectChain(std::string_view method, Address address,
                             std::optional<std::string_view> body)
    : methodWord_(methodWord(method)),
      request_{std::string(method), std::move(address), body, std::nullopt} {}

std::string RedirectChain::errorPrefix() const {
  return methodWord_ + " " + base::Quote(request_.address.redacted) + ": ";
}

base::Result<RedirectChain::Step> RedirectChain::next(unsigned status, std::string_view location) {
  if (!isRedirect(status) || location.empty()) return Step::respond;
  auto target = resolveLocation(request_.address, location);
  if (!target) {
    return base::Fail(errorPrefix() + "failed to parse Location header " + base::Quote(location) +
                      ": " + target.error().message());
  }
  if (sent_ == kMaxRequests) {
    return base::Fail(methodWord_ + " " + base::Quote(location) + ": stopped after 10 redirects");
  }
  // 301, 302 and 303 turn into a GET without a body; 307 and 308 repeat both.
  // The method is compared as the caller wrote it.
  if (status <= 303 && request_.method != "GET" && request_.method != "HEAD") {
    request_.method = "GET";
    request_.body.reset();
  }
  request_.referer = request_.address.referer;
  request_.address = std::move(*target);
  ++sent_;
  return Step::follow;
}

}  // namespace secretsclient
