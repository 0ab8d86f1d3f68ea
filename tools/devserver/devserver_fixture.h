// What the end-to-end tests of the dev server share: PKI made by certloom,
// TLS clients on loopback and the server run as a subprocess.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pkg/pki/openssl_handles.h"
#include "tests/support/devserver.h"
#include "tests/support/process.h"

namespace devservertest {

namespace fs = std::filesystem;

extern const fs::path kServer;

// A CA with a server and a client certificate, a client certificate of the
// same CA that has expired, and one from a second CA that the server does not
// trust.
class Pki {
 public:
  Pki();
  fs::path file(const std::string& name) const { return dir_.path() / name; }

 private:
  void certloom(std::vector<std::string> args);
  void writeExpiredClient();
  testsupport::TempDir dir_;
};

// One TLS connection to 127.0.0.1:port whose server must show a certificate
// for that address from ca.crt; the client shows the pair `client`.crt/.key,
// none when `client` is empty. Every read and write gives up after 20
// seconds, so that a server that hangs fails the test instead of holding it.
class TlsConnection {
 public:
  TlsConnection(const Pki& pki, int port, const std::string& client);
  /// Whether the handshake went through.
  bool open() const { return open_; }
  bool send(const std::string& bytes);
  /// What the server sends until it closes the connection.
  std::string readToEnd();
  void shutdown();

 private:
  pki::SslCtxPtr context_;
  pki::SslPtr ssl_;
  bool open_ = false;
};

/// A TCP connection to 127.0.0.1:port that sends nothing, held until it goes.
pki::BioPtr IdleConnection(int port);

struct Reply {
  std::string code;  // the HTTP status, "000" when there was no answer
  std::string body;
};

class DevServerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { pki_ = std::make_unique<Pki>(); }
  static void TearDownTestSuite() { pki_.reset(); }

  testsupport::DevServerOptions options(std::optional<fs::path> dataDir = std::nullopt) const;
  std::unique_ptr<testsupport::DevServer> start(std::optional<fs::path> dataDir = std::nullopt) {
    return std::make_unique<testsupport::DevServer>(options(dataDir));
  }
  // The server's command line without a store folder, for a run to its end.
  std::vector<std::string> arguments() const;

  // One request on a connection of its own; `client` names the certificate
  // pair, empty for none.
  Reply request(const testsupport::DevServer& server, const std::string& method,
                const std::string& query, const std::optional<std::string>& body = std::nullopt,
                const std::string& client = "client");

  // Sends raw bytes over one mutual-TLS connection and gives what came back.
  // With `untilServerCloses` false the client closes the connection as soon as
  // it has sent everything.
  std::string rawExchange(const testsupport::DevServer& server, const std::string& bytes,
                          bool untilServerCloses = true);

  static std::unique_ptr<Pki> pki_;
  testsupport::TempDir tmp_;
};

}  // namespace devservertest
