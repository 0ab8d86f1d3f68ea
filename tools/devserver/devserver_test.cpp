// The dev server run as a subprocess, spoken to over real mutual TLS on
// loopback with PKI made by certloom.
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#ifndef _WIN32
#include <csignal>
#endif

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pkg/pki/openssl_handles.h"
#include "tests/support/devserver.h"
#include "tests/support/process.h"
#include "tools/devserver/config_hint.h"
#include "tools/devserver/options.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DevServer;

using testsupport::RunResult;
using testsupport::TempDir;

const fs::path kServer = DEVSERVER_BIN;
const fs::path kCertloom = CERTLOOM_BIN;

// A CA with a server and a client certificate, plus a client certificate
// from a second CA that the server does not trust.
class Pki {
 public:
  Pki() {
    certloom({"generate", "ca", "--name", "ca", "--common-name", "ca"});
    certloom({"generate", "server-cert", "--name", "server", "--common-name", "server",
              "--dns-names", "localhost", "--ips", "127.0.0.1", "--ca", file("ca.crt").string(),
              "--ca-key", file("ca.key").string()});
    certloom({"generate", "client-cert", "--name", "client", "--common-name", "client", "--ca",
              file("ca.crt").string(), "--ca-key", file("ca.key").string()});
    certloom({"generate", "ca", "--name", "other-ca", "--common-name", "other-ca"});
    certloom({"generate", "client-cert", "--name", "stranger", "--common-name", "stranger", "--ca",
              file("other-ca.crt").string(), "--ca-key", file("other-ca.key").string()});
  }
  fs::path file(const std::string& name) const { return dir_.path() / name; }

 private:
  void certloom(std::vector<std::string> args) {
    args.insert(args.end(), {"--output-dir", dir_.path().string()});
    RunResult result = testsupport::Run(kCertloom, args);
    ASSERT_EQ(result.status, 0) << result.err;
  }
  TempDir dir_;
};

// One TLS connection to 127.0.0.1:port whose server must show a certificate
// for that address from ca.crt; the client shows the pair `client`.crt/.key,
// none when `client` is empty. Sends `bytes` and gives what came back until
// the server closed the connection, nothing when the handshake failed. With
// `untilServerCloses` false the client closes as soon as it has sent all.
std::string tlsExchange(const Pki& pki, int port, const std::string& client,
                        const std::string& bytes, bool untilServerCloses) {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);  // a server that hangs up fails the write instead
#endif
  pki::SslCtxPtr context(SSL_CTX_new(TLS_client_method()));
  SSL_CTX* ctx = context.get();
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
  pki::SslPtr connection(SSL_new(ctx));
  SSL* ssl = connection.get();
  X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
  BIO* socket = BIO_new_connect(("127.0.0.1:" + std::to_string(port)).c_str());
  SSL_set_bio(ssl, socket, socket);
  if (SSL_connect(ssl) != 1) return "";
  std::size_t written = 0;
  if (!bytes.empty() && SSL_write_ex(ssl, bytes.data(), bytes.size(), &written) != 1) return "";
  if (!untilServerCloses) {
    SSL_shutdown(ssl);
    return "";
  }
  std::string answer;
  char buffer[16384];
  std::size_t n = 0;
  while (SSL_read_ex(ssl, buffer, sizeof buffer, &n) == 1) answer.append(buffer, n);
  return answer;
}

struct Reply {
  std::string code;  // the HTTP status, "000" when there was no answer
  std::string body;
};

class DevServerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { pki_ = std::make_unique<Pki>(); }
  static void TearDownTestSuite() { pki_.reset(); }

  std::unique_ptr<DevServer> start(std::optional<fs::path> dataDir = std::nullopt) {
    return std::make_unique<DevServer>(
        testsupport::DevServerOptions{kServer, pki_->file("ca.crt"), pki_->file("server.crt"),
                                      pki_->file("server.key"), dataDir});
  }

  // One request on a connection of its own; `client` names the certificate
  // pair, empty for none.
  Reply request(const DevServer& server, const std::string& method, const std::string& query,
                const std::optional<std::string>& body = std::nullopt,
                const std::string& client = "client") {
    std::string message = method + " /" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (body) message += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    message += "Connection: close\r\n\r\n" + body.value_or("");
    std::string answer = tlsExchange(*pki_, server.port(), client, message, true);
    const std::string statusLine = "HTTP/1.1 ";
    auto headersEnd = answer.find("\r\n\r\n");
    if (!answer.starts_with(statusLine) || headersEnd == std::string::npos) return {"000", ""};
    return {answer.substr(statusLine.size(), 3), answer.substr(headersEnd + 4)};
  }

  // Sends raw bytes over one mutual-TLS connection and gives what came back.
  // With `untilServerCloses` false the client closes the connection as soon as
  // it has sent everything.
  std::string rawExchange(const DevServer& server, const std::string& bytes,
                          bool untilServerCloses = true) {
    return tlsExchange(*pki_, server.port(), "client", bytes, untilServerCloses);
  }

  static std::unique_ptr<Pki> pki_;
  TempDir tmp_;
};
std::unique_ptr<Pki> DevServerTest::pki_;

class DevServerStoreTest : public DevServerTest, public testing::WithParamInterface<bool> {
 protected:
  std::unique_ptr<DevServer> startWithParamStore() {
    return GetParam() ? start(tmp_.path() / "data") : start();
  }
};

TEST_P(DevServerStoreTest, StoresGetsAndDeletesByKey) {
  auto server = startWithParamStore();
  struct Case {
    std::string key;
    std::string value;
  };
  const Case cases[] = {
      {"a2V5", "hello"},
      {"", "the empty key"},
      {"_-8", std::string("bin\0ary\xff\r\n", 10)},
      {"YQ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + c.key);
    std::string query = "?key=" + c.key;
    EXPECT_EQ(request(*server, "GET", query).code, "404");
    EXPECT_EQ(request(*server, "PUT", query, "old").code, "200");
    EXPECT_EQ(request(*server, "PUT", query, c.value).code, "200");
    Reply got = request(*server, "GET", query);
    EXPECT_EQ(got.code, "200");
    EXPECT_EQ(got.body, c.value);
    EXPECT_EQ(request(*server, "DELETE", query).code, "200");
    EXPECT_EQ(request(*server, "GET", query).code, "404");
    EXPECT_EQ(request(*server, "DELETE", query).code, "200");
  }
  // Keys are kept apart, also when one is a prefix of another.
  request(*server, "PUT", "?key=YQ", "one");
  request(*server, "PUT", "?key=YWI", "two");
  EXPECT_EQ(request(*server, "GET", "?key=YQ").body, "one");
  EXPECT_EQ(request(*server, "GET", "?key=YWI").body, "two");

  std::string log = server->log();
  EXPECT_NE(log.find("GET a2V5 404\nPUT a2V5 200\nPUT a2V5 200\nGET a2V5 200\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("PUT  200\n"), std::string::npos) << log;
  EXPECT_NE(log.find("DELETE _-8 200\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("hello"), std::string::npos) << "a value reached the log";
  EXPECT_EQ(server->stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFolder, DevServerStoreTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Folder" : "Memory"; });

TEST_F(DevServerTest, RefusesRequestsWithoutOneValidKey) {
  auto server = start();
  const char* queries[] = {"",          "?",          "?key=a",         "?key=YR",
                           "?key=YQ==", "?key=a%2Bb", "?key=YQ&key=Yg", "?a=b?key=YQ",
                           "?kee=YQ"};
  for (const char* query : queries) {
    EXPECT_EQ(request(*server, "GET", query).code, "400") << query;
    EXPECT_EQ(request(*server, "PUT", query, "v").code, "400") << query;
  }
  EXPECT_EQ(request(*server, "POST", "?key=YQ", "v").code, "405");
  EXPECT_EQ(request(*server, "GET", "?key=YQ").code, "404") << "the refused PUTs stored something";
  EXPECT_NE(server->log().find("GET - 400\n"), std::string::npos);
}

TEST_F(DevServerTest, RequiresAClientCertificateFromTheCa) {
  auto server = start();
  for (const char* client : {"", "stranger"}) {
    EXPECT_EQ(request(*server, "PUT", "?key=YQ", "v", client).code, "000") << client;
  }
  EXPECT_EQ(server->log(), "") << "a refused client reached the request handler";
  EXPECT_EQ(request(*server, "GET", "?key=YQ").code, "404");
}

TEST_F(DevServerTest, KeepsTheConnectionForFurtherRequests) {
  auto server = start();
  std::string out = rawExchange(*server,
                                "PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
                                "GET /?key=YQ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(out.find("HTTP/1.1 200 OK"), 0u) << out;
  EXPECT_NE(out.find("HTTP/1.1 200 OK", 1), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("\r\n\r\nabc")) << out;
}

TEST_F(DevServerTest, AnswersExpectContinueBeforeTheBody) {
  auto server = start();
  std::string out = rawExchange(*server,
                                "PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                                "Connection: close\r\nContent-Length: 3\r\n\r\nabc");
  EXPECT_EQ(out.find("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"), 0u) << out;
  EXPECT_EQ(request(*server, "GET", "?key=YQ").body, "abc");
}

TEST_F(DevServerTest, AnswersMalformedRequestsAndGoesOn) {
  auto server = start();
  const std::pair<std::string, std::string> cases[] = {
      {"NOT HTTP AT ALL\r\n\r\n", "HTTP/1.1 400"},
      {"GET /?key=YQ HTTP/1.1\r\nHost: x\r\nContent-Length: zz\r\n\r\n", "HTTP/1.1 400"},
      {"PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\n",
       "HTTP/1.1 400"},
      {"GET /?key=YQ HTTP/1.1\r\nX: " + std::string(200000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
      {"PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999999\r\n\r\n", "HTTP/1.1 413"},
  };
  for (const auto& [bytes, expected] : cases) {
    std::string out = rawExchange(*server, bytes);
    EXPECT_EQ(out.find(expected), 0u) << bytes.substr(0, 60) << "\n" << out;
  }
  // A body cut short by the client's end of stream stores nothing.
  rawExchange(*server, "PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc", false);
  EXPECT_EQ(request(*server, "GET", "?key=YQ").code, "404");
  EXPECT_EQ(server->stop(), 0);
}

// The permission bits of a file or folder, which must not be a link. Windows
// has none to check: there every file counts as private (0600), every folder
// as 0700.
unsigned modeOf(const fs::path& path) {
  fs::file_status status = fs::symlink_status(path);
  EXPECT_TRUE(fs::exists(status)) << path;
  EXPECT_FALSE(fs::is_symlink(status)) << path;
#ifdef _WIN32
  return fs::is_directory(status) ? 0700u : 0600u;
#else
  return static_cast<unsigned>(status.permissions());
#endif
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DevServerTest, KeepsOnePrivateFilePerKeyInTheDataDir) {
  fs::path data = tmp_.path() / "data";
  std::string longKey(300, 'A');
  {
    auto server = start(data);
    request(*server, "PUT", "?key=a2V5", "value one");
    request(*server, "PUT", "?key=a2V5", "value two");
    request(*server, "PUT", "?key=", "empty key");
    request(*server, "PUT", "?key=" + longKey, "long key");
    request(*server, "PUT", "?key=Zm9v", "deleted");
    request(*server, "DELETE", "?key=Zm9v");
  }
  EXPECT_EQ(modeOf(data), 0700u);
  std::vector<std::string> names = namesIn(data);
  ASSERT_EQ(names.size(), 3u) << "left-over or missing files";
  EXPECT_EQ(names[0], "=empty");
  EXPECT_EQ(names[1], "a2V5");
  EXPECT_EQ(names[2].size(), 65u);
  EXPECT_EQ(names[2][0], '~');
  for (const auto& name : names) EXPECT_EQ(modeOf(data / name), 0600u) << name;
  EXPECT_EQ(testsupport::ReadFile(data / "a2V5"), "value two");

  // A new server on the same folder finds what the first one stored.
  auto server = start(data);
  EXPECT_EQ(request(*server, "GET", "?key=a2V5").body, "value two");
  EXPECT_EQ(request(*server, "GET", "?key=").body, "empty key");
  EXPECT_EQ(request(*server, "GET", "?key=" + longKey).body, "long key");
  EXPECT_EQ(request(*server, "GET", "?key=Zm9v").code, "404");
}

TEST_F(DevServerTest, RefusesADataDirOpenToOthers) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows folders have access lists, not permission bits for others";
#endif
  fs::path data = tmp_.path() / "shared";
  fs::create_directory(data);
  fs::permissions(data, fs::perms(0755));
  RunResult result = testsupport::Run(
      kServer, {"--ca", pki_->file("ca.crt").string(), "--cert", pki_->file("server.crt").string(),
                "--key", pki_->file("server.key").string(), "--data-dir", data.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("is open to other users"), std::string::npos) << result.err;
  EXPECT_EQ(modeOf(data), 0755u) << "the server changed a folder it does not own";
}

TEST_F(DevServerTest, ReportsUnusableTlsFiles) {
  testsupport::WriteFile(tmp_.path() / "junk.pem", "not pem\n");
  const fs::path missing = tmp_.path() / "missing.pem";
  const fs::path junk = tmp_.path() / "junk.pem";
  struct Case {
    fs::path ca, cert, key;
    std::string message;
  };
  const Case cases[] = {
      {missing, pki_->file("server.crt"), pki_->file("server.key"), "--ca: open "},
      {junk, pki_->file("server.crt"), pki_->file("server.key"), "no certificate found"},
      {pki_->file("ca.crt"), missing, pki_->file("server.key"), "--cert: open "},
      {pki_->file("ca.crt"), pki_->file("server.crt"), junk, "--key " + junk.string()},
      {pki_->file("ca.crt"), pki_->file("server.crt"), pki_->file("client.key"),
       "--key " + pki_->file("client.key").string() + ": "},
  };
  for (const auto& c : cases) {
    RunResult result = testsupport::Run(
        kServer, {"--ca", c.ca.string(), "--cert", c.cert.string(), "--key", c.key.string()});
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

// The hint after its first line, which names the file's place on this system.
std::string hintBody(const std::string& hint) {
  EXPECT_NE(hint.find("config.yaml for keyvane:\n"), std::string::npos) << hint;
  return hint.substr(hint.find('\n') + 1);
}

TEST_F(DevServerTest, PrintsAConfigForKeyvaneBeforeTheReadyLine) {
  auto quoted = [](const fs::path& path) { return devserver::YamlQuoted(path.string()); };
  auto server = start();
  std::string api =
      "api-base: https://127.0.0.1:" + std::to_string(server->port()) + "/v1/secret\n";
  EXPECT_EQ(hintBody(server->configHint()),
            api + "ca: " + quoted(pki_->file("ca.crt")) +
                "\nclient-cert: " + quoted(pki_->file("client.crt")) +
                "\nclient-key: " + quoted(pki_->file("client.key")) + "\n");

  // The other CA issued neither the server's certificate nor client.crt.
  DevServer stranger(testsupport::DevServerOptions{kServer, pki_->file("other-ca.crt"),
                                                   pki_->file("server.crt"),
                                                   pki_->file("server.key"), std::nullopt});
  EXPECT_EQ(hintBody(stranger.configHint()),
            "api-base: https://127.0.0.1:" + std::to_string(stranger.port()) +
                "/v1/secret\n# ca: \"/path/to/ca.crt\"  (the CA that issued " +
                pki_->file("server.crt").string() +
                ")\n# client-cert: \"/path/to/client.crt\"  "
                "(issued by " +
                pki_->file("other-ca.crt").string() + ")\n# client-key: \"/path/to/client.key\"\n");
}

TEST_F(DevServerTest, ConfigHintAsksForAnAddressTheCertificateNames) {
  devserver::Options options;
  options.caFile = pki_->file("ca.crt").string();
  options.certFile = pki_->file("server.crt").string();
  // The certificate names localhost and 127.0.0.1.
  const std::pair<std::string, std::string> cases[] = {
      {"127.0.0.1", "https://127.0.0.1:8443/"}, {"0.0.0.0", "https://127.0.0.1:8443/"},
      {"[::]", "https://localhost:8443/"},      {"[::1]", "https://localhost:8443/"},
      {"192.0.2.7", "https://192.0.2.7:8443/"},
  };
  for (const auto& [host, expected] : cases) {
    std::string hint = devserver::ConfigHint(
        options, host, 8443, [](std::string_view) { return std::optional<std::string>(); });
    EXPECT_NE(hint.find("\napi-base: " + expected), std::string::npos) << host << "\n" << hint;
  }
}

TEST(DevServerUsage, RejectsBadCommandLinesWithStatusTwo) {
  const std::vector<std::string> good = {"--ca", "a", "--cert", "b", "--key", "c"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = good;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "--ca is required"},
      {{"--ca", "a", "--cert", "b"}, "--key is required"},
      {{"--ca"}, "option --ca needs a value"},
      {with({"--bogus", "x"}), "unknown option --bogus"},
      {with({"--port", "70000"}), "invalid port \"70000\""},
      {with({"--port=8x"}), "invalid port \"8x\""},
      {with({"extra"}), "unexpected argument \"extra\""},
  };
  for (const auto& [args, message] : cases) {
    RunResult result = testsupport::Run(kServer, args);
    EXPECT_EQ(result.status, 2) << message;
    EXPECT_EQ(result.err.find("keyvane-devserver: " + message + "\nusage: "), 0u) << result.err;
    EXPECT_EQ(result.out, "");
  }
  RunResult help = testsupport::Run(kServer, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.find("usage: keyvane-devserver"), 0u);
  // Before the required options are looked at, as --help.
  RunResult version = testsupport::Run(kServer, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, devserver::kVersionLine);
  EXPECT_TRUE(version.out.starts_with("keyvane-devserver ")) << version.out;
  EXPECT_EQ(version.err, "");
}

}  // namespace
