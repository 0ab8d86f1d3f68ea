/*
 * Writes the config.yaml text that fits a running server: the address to ask for, the CA and the
 * client certificate. ConfigHint() joins the lines that the helpers make, each ending in its own
 * newline. The helpers check the certificates with OpenSSL first and write a commented placeholder
 * where a file does not fit, so only values that passed become active settings. They report
 * failures as false or an empty list and clear OpenSSL's error queue after reading and verifying,
 * so that no old error is left for later calls.
 */
#include "tools/devserver/config_hint.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "internal/base/ascii.h"
#include "internal/base/file.h"
#include "internal/base/path.h"
#include "pkg/pki/openssl_handles.h"

namespace devserver {
namespace {

namespace fs = std::filesystem;

using pki::X509Ptr;

// The certificates of a PEM file in their order; none when it cannot be read.
std::vector<X509Ptr> readCertificates(const std::string& path) {
  std::vector<X509Ptr> certs;
  auto data = base::ReadWholeFile(path);
  if (!data) return certs;
  // The BIO reads straight from data without copying it, so data must outlive it.
  pki::BioPtr bio(BIO_new_mem_buf(data->data(), static_cast<int>(data->size())));
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    certs.emplace_back(cert);
  }
  ERR_clear_error();  // the end of the data shows up as an error
  return certs;
}

// Whether the first certificate of `leafFile` chains to a certificate of
// `caFile` for `purpose`, the rest of `leafFile` serving as intermediates.
bool issuedBy(const std::string& leafFile, const std::string& caFile, int purpose) {
  std::vector<X509Ptr> leaf = readCertificates(leafFile);
  std::vector<X509Ptr> authorities = readCertificates(caFile);
  if (leaf.empty() || authorities.empty()) return false;
  pki::X509StorePtr store(X509_STORE_new());
  for (const X509Ptr& authority : authorities) X509_STORE_add_cert(store.get(), authority.get());
  pki::X509StackPtr intermediates(sk_X509_new_null());
  // Starts at 1 because certificate 0 is the one being verified. The others only help to build the
  // chain and are not trusted by themselves.
  for (std::size_t i = 1; i < leaf.size(); ++i) {
    sk_X509_push(intermediates.get(), leaf[i].release());
  }
  pki::X509StoreCtxPtr context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store.get(), leaf.front().get(),
                                      intermediates.get()) != 1) {
    return false;
  }
  // Makes the extended key usage count: a certificate issued for clients only does not pass as a
  // server's.
  X509_STORE_CTX_set_purpose(context.get(), purpose);
  // The result can be negative on an error, so only 1 counts as verified.
  bool verified = X509_verify_cert(context.get()) == 1;
  ERR_clear_error();
  return verified;
}

bool certificateNames(const std::string& certFile, const std::string& host) {
  std::vector<X509Ptr> certs = readCertificates(certFile);
  if (certs.empty()) return false;
  // An IPv6 host comes in brackets, which certificates do not use: "[::1]" has 5 characters, and
  // the 3 from position 1 are "::1".
  std::string bare = host.starts_with('[') ? host.substr(1, host.size() - 2) : host;
  // Addresses and DNS names are separate kinds of entry in a certificate. A host that is no
  // address does not give 1 here and goes on to the name check.
  if (X509_check_ip_asc(certs.front().get(), bare.c_str(), 0) == 1) return true;
  return X509_check_host(certs.front().get(), bare.data(), bare.size(), 0, nullptr) == 1;
}

// The host keyvane should ask for: a loopback address in place of "any
// address", and "localhost" when the certificate names that but not the
// loopback address.
std::string hostToAsk(std::string host, const std::string& certFile) {
  if (host == "0.0.0.0") host = "127.0.0.1";
  if (host == "[::]") host = "[::1]";
  bool loopback = host == "[::1]" || host.starts_with("127.");
  if (loopback && !certificateNames(certFile, host) && certificateNames(certFile, "localhost")) {
    return "localhost";
  }
  return host;
}

std::string absolute(const std::string& path) {
  std::error_code ec;
  fs::path full = fs::absolute(fs::path(path), ec);
  // Normalizing works on the text alone: certs/../ca.crt under /srv becomes /srv/ca.crt, and
  // symbolic links are not followed. Without a current directory the path is returned as given.
  return ec ? path : full.lexically_normal().string();
}

bool isFile(const fs::path& path) {
  std::error_code ec;
  // The error code overload turns a missing or unreachable path into false instead of an
  // exception.
  return fs::is_regular_file(path, ec);
}

std::string configFileLine(const base::Environment& env) {
  auto dir = base::UserConfigDir(env);
  // Without a known configuration directory the line describes the place in words. Either way it
  // is a YAML comment, so the output can be pasted as it is.
  if (!dir)
    return "# config.yaml for keyvane, in the folder keyvane of your configuration directory\n";
  return "# " + base::JoinSlashPath(base::JoinSlashPath(*dir, "keyvane"), "config.yaml") +
         " for keyvane:\n";
}

std::string caLine(const Options& options) {
  // The server's CA for client certificates need not be the one that issued its own certificate,
  // so it is offered as ca only when the server's chain leads to it.
  if (issuedBy(options.certFile, options.caFile, X509_PURPOSE_SSL_SERVER)) {
    return "ca: " + YamlQuoted(absolute(options.caFile)) + "\n";
  }
  return "# ca: \"/path/to/ca.crt\"  (the CA that issued " + absolute(options.certFile) + ")\n";
}

std::string clientLines(const Options& options) {
  // Looks for the client's files next to the CA file, under these two fixed names.
  fs::path folder = fs::path(absolute(options.caFile)).parent_path();
  fs::path cert = folder / "client.crt";
  fs::path key = folder / "client.key";
  // Both files have to be there: a missing certificate gives an empty list in issuedBy(), which
  // then returns false.
  if (isFile(key) && issuedBy(cert.string(), options.caFile, X509_PURPOSE_SSL_CLIENT)) {
    return "client-cert: " + YamlQuoted(cert.string()) +
           "\nclient-key: " + YamlQuoted(key.string()) + "\n";
  }
  return "# client-cert: \"/path/to/client.crt\"  (issued by " + absolute(options.caFile) +
         ")\n# client-key: \"/path/to/client.key\"\n";
}

}  // namespace

std::string YamlQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // char may be signed, and a UTF-8 byte such as 0xC3 would then be negative and pass for a
    // control character.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      // Control characters become \x and two hexadecimal digits, the high one first, so a newline
      // in a path cannot break the line. Bytes from 0x80 up are kept as they are.
      quoted += "\\x";
      quoted += base::HexDigit(byte >> 4);
      quoted += base::HexDigit(byte);
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string ConfigHint(const Options& options, std::string_view host, unsigned port,
                       const base::Environment& env) {
  std::string asked = hostToAsk(std::string(host), options.certFile);
  return configFileLine(env) + "api-base: https://" + asked + ":" + std::to_string(port) +
         "/v1/secret\n" + caLine(options) + clientLines(options);
}

}  // namespace devserver
