#include "pkg/secretsclient/address.h"

#include <boost/url.hpp>

#include "internal/base/ascii.h"

namespace secretsclient {
namespace {

namespace urls = boost::urls;

// The resolver of this Boost release keeps ".." segments that climb above
// the root ("http://a/../g"); such segments go, as reference resolution asks.
void dropSegmentsAboveRoot(urls::url& url) {
  std::string path(url.encoded_path());
  bool changed = false;
  while (path == "/.." || path.starts_with("/../")) {
    path = path.size() == 3 ? "/" : path.substr(3);
    changed = true;
  }
  if (changed) url.set_encoded_path(path);
}

// A path that starts with "//" reads as an authority unless an authority
// comes before it, so an address without one keeps such a path behind "/.".
// This Boost release leaves that guard out after a reference with a scheme
// ("https:.///h/x" would print as "https://h/x", a host never contacted) and
// adds it where an authority makes it needless ("https://a/.//x" for "/..//x"),
// also when the path is set anew; so the address is put together as text.
void guardDoubleSlashPath(urls::url& url) {
  std::string path(url.encoded_path());
  if (url.has_authority() && path.starts_with("/.//")) {
    path.erase(0, 2);
  } else if (!url.has_authority() && path.starts_with("//")) {
    path.insert(0, "/.");
  } else {
    return;
  }
  std::string text = std::string(url.scheme()) + ":";
  if (url.has_authority()) text += "//" + std::string(url.encoded_authority());
  text += path;
  if (url.has_query()) text += "?" + std::string(url.encoded_query());
  if (url.has_fragment()) text += "#" + std::string(url.encoded_fragment());
  url = urls::url(text);
}

base::Result<Address> describe(const urls::url_view& url) {
  // The parser takes "host:port/x" with a non-numeric port as an empty port
  // followed by a relative path; after an authority the path must be empty
  // or absolute.
  if (url.has_authority() && !url.encoded_path().empty() && !url.encoded_path().starts_with('/')) {
    return base::Fail("invalid port or path after host");
  }
  Address address;
  address.text = std::string(url.buffer());
  urls::url redacted(url);
  if (redacted.has_password()) redacted.set_password("***");
  address.redacted = std::string(redacted.buffer());
  urls::url referer(url);
  referer.remove_userinfo();
  address.referer = std::string(referer.buffer());
  address.scheme = base::AsciiLower(url.scheme());
  if (url.host_type() == urls::host_type::ipv6) {
    address.host = url.host_ipv6_address().to_string();
    address.hostIsIp = true;
  } else {
    address.host = url.host();
    address.hostIsIp = url.host_type() == urls::host_type::ipv4;
  }
  address.port = url.has_port() && !url.port().empty() ? std::string(url.port()) : "443";
  address.hostHeader = std::string(url.encoded_host_and_port());
  if (address.hostHeader.ends_with(':')) address.hostHeader.pop_back();
  address.target = url.encoded_path().empty() ? "/" : std::string(url.encoded_path());
  if (url.has_query()) address.target += "?" + std::string(url.encoded_query());
  if (url.has_userinfo()) address.userInfo = url.user() + ":" + url.password();
  return address;
}

std::string reason(const boost::system::error_code& error) {
  return "invalid URL syntax (" + error.message() + ")";
}

}  // namespace

base::Result<Address> parseAddress(std::string_view text) {
  auto parsed = urls::parse_uri_reference(urls::string_view(text.data(), text.size()));
  if (!parsed) return base::Fail(reason(parsed.error()));
  return describe(*parsed);
}

std::string maskPasswordLexically(std::string_view text) {
  std::string masked(text);
  auto schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) return masked;
  const std::size_t start = schemeEnd + 3;
  std::string_view authority = text.substr(start);
  authority = authority.substr(0, authority.find('/'));
  auto at = authority.rfind('@');
  auto colon = authority.find(':');
  if (at == std::string_view::npos || colon == std::string_view::npos || colon > at) return masked;
  return masked.replace(start + colon + 1, at - colon - 1, "***");
}

base::Result<Address> resolveLocation(const Address& base, std::string_view location) {
  auto reference = urls::parse_uri_reference(urls::string_view(location.data(), location.size()));
  if (!reference) return base::Fail(reason(reference.error()));
  auto baseUrl = urls::parse_uri_reference(base.text);
  urls::url resolved;
  if (!baseUrl) return base::Fail(reason(baseUrl.error()));
  auto status = urls::resolve(*baseUrl, *reference, resolved);
  if (!status) return base::Fail(reason(status.error()));
  dropSegmentsAboveRoot(resolved);
  guardDoubleSlashPath(resolved);
  return describe(resolved);
}

}  // namespace secretsclient
