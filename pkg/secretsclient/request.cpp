#include "pkg/secretsclient/request.h"

#include <algorithm>

#include "internal/base/base64.h"
#include "internal/base/quote.h"

namespace secretsclient {
namespace {

constexpr char kUserAgent[] = "secretsclient/1.0";

bool validPort(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  return std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         std::stoul(port) <= 65535;
}

}  // namespace

base::Result<void> checkSendable(const Address& address) {
  if (address.scheme != "https") {
    return base::Fail("unsupported protocol scheme " + base::Quote(address.scheme));
  }
  if (address.host.empty()) return base::Fail("no host in request URL");
  if (!validPort(address.port)) return base::Fail("invalid port " + base::Quote(address.port));
  return {};
}

std::vector<HeaderLine> headerLines(const Request& request) {
  const Address& address = request.address;
  std::vector<HeaderLine> lines{{"Host", address.hostHeader}, {"User-Agent", kUserAgent}};
  if (request.body) lines.push_back({"Content-Length", std::to_string(request.body->size())});
  if (address.userInfo) {
    lines.push_back({"Authorization", "Basic " + base::Base64StdEncode(*address.userInfo)});
  }
  if (request.referer) lines.push_back({"Referer", *request.referer});
  lines.push_back({"Accept-Encoding", "gzip"});
  return lines;
}

}  // namespace secretsclient
