// A real TLS 1.3 handshake with mutual authentication between OpenSSL's
// server and client on loopback, using certloom's CA and leaves.
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pkg/pki/openssl_handles.h"
#include "tests/certloom/run.h"

namespace certloomtest {
namespace {

// TLS 1.3 only, with the certificate pair NAME.crt/NAME.key; the peer must
// show a certificate that chains to ca.crt.
pki::SslCtxPtr tlsContext(const Folder& folder, const SSL_METHOD* method, const std::string& name) {
  pki::SslCtxPtr context(SSL_CTX_new(method));
  SSL_CTX* ctx = context.get();
  SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
  bool loaded =
      SSL_CTX_use_certificate_chain_file(ctx, (folder / (name + ".crt")).string().c_str()) == 1 &&
      SSL_CTX_use_PrivateKey_file(ctx, (folder / (name + ".key")).string().c_str(),
                                  SSL_FILETYPE_PEM) == 1 &&
      SSL_CTX_check_private_key(ctx) == 1 &&
      SSL_CTX_load_verify_file(ctx, (folder / "ca.crt").string().c_str()) == 1;
  EXPECT_TRUE(loaded) << name;
  return context;
}

// The port that the listening socket of an accept BIO is bound to.
std::string boundPort(BIO* acceptor) {
  int fd = -1;
  BIO_get_fd(acceptor, &fd);
  pki::BioAddrPtr address(BIO_ADDR_new());
  BIO_sock_info_u info;
  info.addr = address.get();
  if (BIO_sock_info(fd, BIO_SOCK_INFO_ADDRESS, &info) != 1) return "";
  char* text = BIO_ADDR_service_string(address.get(), 1);
  std::string port = text;
  OPENSSL_free(text);
  return port;
}

std::vector<std::string> commonNames(STACK_OF(X509) * chain) {
  std::vector<std::string> names;
  for (int i = 0; chain != nullptr && i < sk_X509_num(chain); ++i) {
    char name[256] = "";
    X509_NAME_get_text_by_NID(X509_get_subject_name(sk_X509_value(chain, i)), NID_commonName, name,
                              sizeof name);
    names.push_back(name);
  }
  return names;
}

// What one side saw of the connection.
struct Side {
  bool handshake = false;
  int version = 0;
  long verifyResult = -1;
  std::vector<std::string> peerChain;  // common names, from the peer's leaf up
  std::string received;
};

Side record(SSL* ssl, int handshake) {
  Side side;
  side.handshake = handshake == 1;
  side.version = SSL_version(ssl);
  side.verifyResult = SSL_get_verify_result(ssl);
  side.peerChain = commonNames(SSL_get0_verified_chain(ssl));
  return side;
}

std::string readSome(SSL* ssl) {
  char buffer[64];
  int n = SSL_read(ssl, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

TEST(TlsTest, MutualTls13HandshakeWithCertloomCertificates) {
  Folder folder;
  MakeCa(folder);
  ASSERT_EQ(folder
                .certloom({"generate", "server-cert", "-n", "server", "--ca", "ca.crt", "--ca-key",
                           "ca.key", "--common-name", "server", "--dns-names", "localhost", "--ips",
                           "127.0.0.1"})
                .status,
            0);
  ASSERT_EQ(folder
                .certloom({"generate", "client-cert", "-n", "client", "--ca", "ca.crt", "--ca-key",
                           "ca.key", "--common-name", "client"})
                .status,
            0);
  pki::SslCtxPtr serverContext = tlsContext(folder, TLS_server_method(), "server");
  pki::SslCtxPtr clientContext = tlsContext(folder, TLS_client_method(), "client");

  // The first BIO_do_accept binds and listens; the second waits for a client.
  pki::BioPtr acceptor(BIO_new_accept("127.0.0.1:0"));
  ASSERT_EQ(BIO_do_accept(acceptor.get()), 1);
  std::string port = boundPort(acceptor.get());
  ASSERT_NE(port, "");

  Side server;
  std::thread serverThread([&] {
    if (BIO_do_accept(acceptor.get()) != 1) return;
    pki::SslPtr ssl(SSL_new(serverContext.get()));
    BIO* socket = BIO_pop(acceptor.get());
    SSL_set_bio(ssl.get(), socket, socket);
    server = record(ssl.get(), SSL_accept(ssl.get()));
    if (!server.handshake) return;
    server.received = readSome(ssl.get());
    SSL_write(ssl.get(), "pong", 4);
    SSL_shutdown(ssl.get());
  });

  pki::SslPtr ssl(SSL_new(clientContext.get()));
  SSL_set1_host(ssl.get(), "localhost");
  X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl.get()), "127.0.0.1");
  BIO* socket = BIO_new_connect(("127.0.0.1:" + port).c_str());
  SSL_set_bio(ssl.get(), socket, socket);
  Side client = record(ssl.get(), SSL_connect(ssl.get()));
  if (client.handshake) {
    SSL_write(ssl.get(), "ping", 4);
    client.received = readSome(ssl.get());
  }
  ssl.reset();
  serverThread.join();

  EXPECT_TRUE(client.handshake);
  EXPECT_EQ(client.version, TLS1_3_VERSION);
  // The client checked the server's name and address, and its chain.
  EXPECT_EQ(client.verifyResult, X509_V_OK) << X509_verify_cert_error_string(client.verifyResult);
  EXPECT_EQ(client.peerChain, (std::vector<std::string>{"server", "Root CA"}));
  EXPECT_EQ(client.received, "pong");
  // The server checked the client's chain: the client leaf, then the CA.
  EXPECT_TRUE(server.handshake);
  EXPECT_EQ(server.verifyResult, X509_V_OK) << X509_verify_cert_error_string(server.verifyResult);
  EXPECT_EQ(server.peerChain, (std::vector<std::string>{"client", "Root CA"}));
  EXPECT_EQ(server.received, "ping");
}

}  // namespace
}  // namespace certloomtest
