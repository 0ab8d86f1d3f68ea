#include "pkg/secretsclient/address.h"

#include <algorithm>
#include <boost/url.hpp>

#include "internal/base/ascii.h"
#include "internal/base/quote.h"

namespace secretsclient {
namespace {

namespace urls = boost::urls;

// Boost.URL parses every address here; only the resolution of a redirect's
// Location (RFC 3986, 5.2) is written out below, because this Boost
// release's resolver gets it wrong in ways a server can steer: it keeps a
// leading ".." above the root ("../../../g" against "http://a/b/c/d;p?q"
// gives "http://a/../g") and decodes the path before removing dot segments,
// so that "%2E%2E" climbs and "%2F" splits a segment. The steps below work
// on the encoded parts that the parser gives.

// RFC 3986, 5.2.4: the path without its "." and ".." segments. It works on
// the encoded text, so that "%2F" and "%2E" stay what they are.
std::string removeDotSegments(std::string_view input) {
  std::string output;
  auto dropLastSegment = [&output] {
    std::size_t slash = output.rfind('/');
    output.erase(slash == std::string::npos ? 0 : slash);
  };
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../")) {
      input.remove_prefix(3);
      dropLastSegment();
    } else if (input == "/..") {
      input = "/";
      dropLastSegment();
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      std::size_t end = input.find('/', 1);
      if (end == std::string_view::npos) end = input.size();
      output += input.substr(0, end);
      input.remove_prefix(end);
    }
  }
  return output;
}

// RFC 3986, 5.2.3: a relative path put after the base's last segment.
std::string mergePaths(const urls::url_view& base, std::string_view path) {
  if (base.has_authority() && base.encoded_path().empty()) return "/" + std::string(path);
  std::string_view basePath = base.encoded_path();
  std::size_t slash = basePath.rfind('/');
  std::string merged(slash == std::string_view::npos ? "" : basePath.substr(0, slash + 1));
  return merged + std::string(path);
}

// The parts of an address reference, encoded, as resolution puts them together.
struct Parts {
  std::string scheme;
  std::optional<std::string> authority;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

std::optional<std::string> authorityOf(const urls::url_view& url) {
  if (!url.has_authority()) return std::nullopt;
  return std::string(url.encoded_authority());
}

std::optional<std::string> queryOf(const urls::url_view& url) {
  if (!url.has_query()) return std::nullopt;
  return std::string(url.encoded_query());
}

// RFC 3986, 5.2.2, on the encoded parts: this Boost release's resolver
// decodes percent-encoded characters of the path ("/a%2Fb" becomes "/a/b",
// another resource).
Parts resolveReference(const urls::url_view& base, const urls::url_view& reference) {
  Parts target;
  target.scheme = reference.has_scheme() ? reference.scheme() : base.scheme();
  if (reference.has_fragment()) target.fragment = reference.encoded_fragment();
  std::string_view path = reference.encoded_path();
  if (reference.has_scheme() || reference.has_authority()) {
    target.authority = authorityOf(reference);
    target.path = removeDotSegments(path);
    target.query = queryOf(reference);
  } else if (path.empty()) {
    target.authority = authorityOf(base);
    target.path = base.encoded_path();
    target.query = reference.has_query() ? queryOf(reference) : queryOf(base);
  } else {
    target.authority = authorityOf(base);
    target.path =
        removeDotSegments(path.starts_with('/') ? std::string(path) : mergePaths(base, path));
    target.query = queryOf(reference);
  }
  return target;
}

// The address as text. A path that starts with "//" would read as an
// authority where none comes before it, so it is kept behind "/.".
std::string composed(const Parts& parts) {
  std::string text = parts.scheme + ":";
  if (parts.authority) text += "//" + *parts.authority;
  if (!parts.authority && parts.path.starts_with("//")) text += "/.";
  text += parts.path;
  if (parts.query) text += "?" + *parts.query;
  if (parts.fragment) text += "#" + *parts.fragment;
  return text;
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

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":".
bool startsWithScheme(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || !isLetter(text[0])) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

// The first character that may stand nowhere in an address, in words. The
// message shows the address with its password masked, so it gives no offset.
std::optional<std::string> forbiddenCharacter(std::string_view text) {
  constexpr std::string_view kNever = "\"<>\\^`{|}";
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '%' && (at + 2 >= text.size() || base::HexValue(text[at + 1]) < 0 ||
                     base::HexValue(text[at + 2]) < 0)) {
      return "a \"%\" is not followed by two hexadecimal digits (a percent-encoded byte)";
    }
    std::size_t length = c < 0x80 ? 1 : base::DecodeRune(text.substr(at)).length;
    if (c <= 0x20 || c >= 0x7f || kNever.find(static_cast<char>(c)) != std::string_view::npos) {
      // Upper-case digits, as RFC 3986 recommends.
      constexpr std::string_view kHex = "0123456789ABCDEF";
      std::string encoded;
      for (char byte : text.substr(at, length)) {
        const auto value = static_cast<unsigned char>(byte);
        encoded += {'%', kHex[value >> 4], kHex[value & 15]};
      }
      return "the character " + base::Quote(text.substr(at, length)) +
             " may not stand in an address; percent-encode it as " + encoded;
    }
    at += length;
  }
  return std::nullopt;
}

// Why `text` does not parse, in words where they can be found.
std::string parseFailure(std::string_view text, const boost::system::error_code& error) {
  if (!startsWithScheme(text) && urls::parse_uri("https://" + std::string(text))) {
    return "no scheme: the address needs \"https://\" in front";
  }
  // A character of the password stays unnamed.
  return forbiddenCharacter(maskPasswordLexically(text)).value_or(reason(error));
}

}  // namespace

base::Result<Address> parseAddress(std::string_view text) {
  auto parsed = urls::parse_uri_reference(urls::string_view(text.data(), text.size()));
  if (!parsed) return base::Fail(parseFailure(text, parsed.error()));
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
  if (!baseUrl) return base::Fail(reason(baseUrl.error()));
  std::string text = composed(resolveReference(*baseUrl, *reference));
  auto resolved = urls::parse_uri_reference(text);
  if (!resolved) return base::Fail(reason(resolved.error()));
  return describe(*resolved);
}

}  // namespace secretsclient
