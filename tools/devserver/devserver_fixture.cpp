/*
 * Makes a set of certificates by running certloom and speaks HTTP/1.1 over TLS to a server on
 * loopback. Pki fills a temporary folder with .crt/.key pairs, and a TlsConnection picks its pair
 * there by name and does the whole handshake in its constructor. The request helpers open a new
 * connection for each call and read until the server closes it. A refused connection throws
 * nothing: open_ stays false or the read comes back empty, and the caller sees code "000" or an
 * empty string.
 */
#include "tools/devserver/devserver_fixture.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN  // leaves out wincrypt.h, whose names clash with OpenSSL's
#include <winsock2.h>
#else
#include <sys/socket.h>

#include <csignal>
#endif
#include <openssl/pem.h>

#include <filesystem>

namespace devservertest {

const fs::path kServer = DEVSERVER_BIN;

namespace {

const fs::path kCertloom = CERTLOOM_BIN;
constexpr int kIoTimeoutSeconds = 20;

// Serves certificates and keys alike, because OpenSSL's PEM readers share one parameter list; the
// null arguments mean no object to reuse and no password callback.
template <class T, class Read>
T readPem(const fs::path& path, Read read) {
  pki::BioPtr bio(BIO_new_file(path.string().c_str(), "r"));
  EXPECT_TRUE(bio) << path;
  return T(read(bio.get(), nullptr, nullptr, nullptr));
}

void limitWaits(BIO* socket) {
  int fd = -1;
  BIO_get_fd(socket, &fd);
#ifdef _WIN32
  // Winsock takes the timeout as a count of milliseconds, here 20000, where POSIX takes a timeval.
  DWORD timeout = kIoTimeoutSeconds * 1000;
  const char* value = reinterpret_cast<const char*>(&timeout);
  auto handle = static_cast<SOCKET>(fd);
#else
  timeval timeout{kIoTimeoutSeconds, 0};
  const void* value = &timeout;
  int handle = fd;
#endif
  setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, value, sizeof timeout);
  setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, value, sizeof timeout);
}

pki::BioPtr connectTo(int port) {
  pki::BioPtr socket(BIO_new_connect(("127.0.0.1:" + std::to_string(port)).c_str()));
  if (BIO_do_connect(socket.get()) != 1) return nullptr;
  // The descriptor exists only after the connect, so the limit covers the handshake and later
  // traffic, not the connect itself.
  limitWaits(socket.get());
  return socket;
}

}  // namespace

// The order matters: each CA must exist before the certificates it signs, and the expired pair is
// made from the finished client pair.
Pki::Pki() {
  certloom({"generate", "ca", "--name", "ca", "--common-name", "ca"});
  certloom({"generate", "server-cert", "--name", "server", "--common-name", "server", "--dns-names",
            "localhost", "--ips", "127.0.0.1", "--ca", file("ca.crt").string(), "--ca-key",
            file("ca.key").string()});
  certloom({"generate", "client-cert", "--name", "client", "--common-name", "client", "--ca",
            file("ca.crt").string(), "--ca-key", file("ca.key").string()});
  certloom({"generate", "ca", "--name", "other-ca", "--common-name", "other-ca"});
  certloom({"generate", "client-cert", "--name", "stranger", "--common-name", "stranger", "--ca",
            file("other-ca.crt").string(), "--ca-key", file("other-ca.key").string()});
  writeExpiredClient();
}

void Pki::certloom(std::vector<std::string> args) {
  args.insert(args.end(), {"--output-dir", dir_.path().string()});
  testsupport::RunResult result = testsupport::Run(kCertloom, args);
  // A failed ASSERT leaves only this function; the constructor still goes on to its next step.
  ASSERT_EQ(result.status, 0) << result.err;
}

// client.crt again, valid for one day that has passed.
void Pki::writeExpiredClient() {
  auto client = readPem<pki::X509Ptr>(file("client.crt"), PEM_read_bio_X509);
  auto caKey = readPem<pki::EvpPkeyPtr>(file("ca.key"), PEM_read_bio_PrivateKey);
  ASSERT_TRUE(client && caKey);
  // Offsets count in seconds from now: valid from 172800 seconds ago until 86400 seconds ago.
  X509_gmtime_adj(X509_getm_notBefore(client.get()), -2 * 86400);
  X509_gmtime_adj(X509_getm_notAfter(client.get()), -86400);
  // New dates break the old signature. Signing again with the CA's key leaves expiry as the only
  // ground for refusal.
  ASSERT_GT(X509_sign(client.get(), caKey.get(), EVP_sha256()), 0);
  pki::BioPtr out(BIO_new_file(file("expired.crt").string().c_str(), "w"));
  ASSERT_EQ(PEM_write_bio_X509(out.get(), client.get()), 1);
  // The certificate still holds the same public key, so the client's key fits it; the copy lets
  // "expired" name a pair.
  fs::copy_file(file("client.key"), file("expired.key"));
}

TlsConnection::TlsConnection(const Pki& pki, int port, const std::string& client)
    : context_(SSL_CTX_new(TLS_client_method())) {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);  // a server that hangs up fails the write instead
#endif
  SSL_CTX* ctx = context_.get();
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  EXPECT_EQ(SSL_CTX_load_verify_file(ctx, pki.file("ca.crt").string().c_str()), 1);
  if (!client.empty()) {
    EXPECT_EQ(SSL_CTX_use_certificate_file(ctx, pki.file(client + ".crt").string().c_str(),
                                           SSL_FILETYPE_PEM),
              1);
    EXPECT_EQ(SSL_CTX_use_PrivateKey_file(ctx, pki.file(client + ".key").string().c_str(),
                                          SSL_FILETYPE_PEM),
              1);
  }
  ssl_.reset(SSL_new(ctx));
  X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_.get()), "127.0.0.1");
  pki::BioPtr socket = connectTo(port);
  if (!socket) return;
  // SSL_set_bio takes over the BIO, so the smart pointer must let go of it first.
  BIO* raw = socket.release();
  SSL_set_bio(ssl_.get(), raw, raw);
  // In TLS 1.3 the client's side finishes before the server has judged the client's certificate,
  // so open_ can be true for a client that is then refused.
  open_ = SSL_connect(ssl_.get()) == 1;
}

bool TlsConnection::send(const std::string& bytes) {
  std::size_t written = 0;
  return open_ && (bytes.empty() || SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &written));
}

// A clean close, a reset and a timeout all end the loop alike; what arrived before is returned.
std::string TlsConnection::readToEnd() {
  std::string answer;
  char buffer[16384];
  std::size_t n = 0;
  while (open_ && SSL_read_ex(ssl_.get(), buffer, sizeof buffer, &n) == 1) answer.append(buffer, n);
  return answer;
}

void TlsConnection::shutdown() {
  if (open_) SSL_shutdown(ssl_.get());
}

pki::BioPtr IdleConnection(int port) { return connectTo(port); }

std::unique_ptr<Pki> DevServerTest::pki_;

testsupport::DevServerOptions DevServerTest::options(std::optional<fs::path> dataDir) const {
  return {kServer, pki_->file("ca.crt"), pki_->file("server.crt"), pki_->file("server.key"),
          dataDir};
}

std::vector<std::string> DevServerTest::arguments() const {
  return {"--ca",  pki_->file("ca.crt").string(),    "--cert", pki_->file("server.crt").string(),
          "--key", pki_->file("server.key").string()};
}

Reply DevServerTest::request(const testsupport::DevServer& server, const std::string& method,
                             const std::string& query, const std::optional<std::string>& body,
                             const std::string& client) {
  std::string message = method + " /" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (body) message += "Content-Length: " + std::to_string(body->size()) + "\r\n";
  // Without "Connection: close" the server could keep the connection, and readToEnd would wait for
  // its timeout.
  message += "Connection: close\r\n\r\n" + body.value_or("");
  TlsConnection connection(*pki_, server.port(), client);
  std::string answer = connection.send(message) ? connection.readToEnd() : "";
  const std::string statusLine = "HTTP/1.1 ";
  auto headersEnd = answer.find("\r\n\r\n");
  if (!answer.starts_with(statusLine) || headersEnd == std::string::npos) return {"000", ""};
  // The prefix is 9 characters long, so "HTTP/1.1 200 OK" gives "200"; the body starts after the 4
  // bytes of the blank line.
  return {answer.substr(statusLine.size(), 3), answer.substr(headersEnd + 4)};
}

std::string DevServerTest::rawExchange(const testsupport::DevServer& server,
                                       const std::string& bytes, bool untilServerCloses) {
  TlsConnection connection(*pki_, server.port(), "client");
  if (!connection.send(bytes)) return "";
  if (untilServerCloses) return connection.readToEnd();
  connection.shutdown();
  return "";
}

}  // namespace devservertest
