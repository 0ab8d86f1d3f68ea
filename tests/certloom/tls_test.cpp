// A real TLS 1.3 handshake with mutual authentication between OpenSSL's
// server and client, using certloom's CA and leaves.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "tests/certloom/run.h"

namespace certloomtest {
namespace {

int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST(TlsTest, MutualTls13HandshakeWithCertloomCertificates) {
  Folder folder;
  MakeCa(folder);
  ASSERT_EQ(folder.certloom({"generate", "server-cert", "-n", "server", "--ca", "ca.crt",
                             "--ca-key", "ca.key", "--common-name", "server", "--dns-names",
                             "localhost", "--ips", "127.0.0.1"})
                .status,
            0);
  ASSERT_EQ(folder.certloom({"generate", "client-cert", "-n", "client", "--ca", "ca.crt",
                             "--ca-key", "ca.key", "--common-name", "client"})
                .status,
            0);

  std::string port = std::to_string(freePort());
  testsupport::RunResult server;
  std::thread serverThread([&] {
    server = testsupport::Run(
        "/usr/bin/timeout",
        {"20", "openssl", "s_server", "-accept", "127.0.0.1:" + port, "-naccept", "1", "-tls1_3",
         "-cert", "server.crt", "-key", "server.key", "-CAfile", "ca.crt", "-Verify", "1",
         "-verify_return_error", "-www"},
        In(folder.dir.path()));
  });

  testsupport::RunResult client;
  for (int attempt = 0; attempt < 100; ++attempt) {
    client = testsupport::Run(
        "/usr/bin/openssl",
        {"s_client", "-connect", "127.0.0.1:" + port, "-tls1_3", "-CAfile", "ca.crt", "-cert",
         "client.crt", "-key", "client.key", "-verify_return_error", "-verify_hostname",
         "localhost", "-verify_ip", "127.0.0.1"},
        In(folder.dir.path(), "GET / HTTP/1.0\r\n\r\n"));
    if (client.err.find("Connection refused") == std::string::npos) break;
    ::usleep(50000);
  }
  serverThread.join();

  EXPECT_EQ(client.status, 0) << client.err;
  EXPECT_NE(client.out.find("New, TLSv1.3, Cipher is"), std::string::npos) << client.out;
  EXPECT_NE(client.out.find("Verify return code: 0 (ok)"), std::string::npos) << client.out;
  EXPECT_EQ(server.status, 0) << server.err;
  // The server checked the client's chain: the client leaf, then the CA.
  EXPECT_NE(server.err.find("depth=0 CN = client\nverify return:1"), std::string::npos)
      << server.out << server.err;
  EXPECT_NE(server.err.find("depth=1 CN = Root CA\nverify return:1"), std::string::npos);
}

}  // namespace
}  // namespace certloomtest
