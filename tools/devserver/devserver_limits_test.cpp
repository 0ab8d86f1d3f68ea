// The dev server against clients that try to take it down: bodies announced
// past its memory, and connections that never finish their TLS handshake
// while descriptors run short (POSIX systems, where the tests can lower the
// server's limits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/devserver.h"
#include "tools/devserver/devserver_fixture.h"

namespace devservertest {
namespace {

using testsupport::DevServer;

// A server with its address space limited cannot run under AddressSanitizer,
// whose shadow memory alone is larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceCanBeLimited = false;
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

class DevServerLimitsTest : public DevServerTest {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the server's limits are set with prlimit";
#endif
  }

  // The server answers a certified client with all it asks, and stops
  // cleanly afterwards: it was not brought down.
  void expectServing(DevServer& server) {
    EXPECT_EQ(request(server, "PUT", "?key=b2s", "still here").code, "200");
    EXPECT_EQ(request(server, "GET", "?key=b2s").body, "still here");
  }
  void expectCleanStop(DevServer& server) {
    EXPECT_EQ(server.stop(), 0) << server.log();
    EXPECT_EQ(server.log().find("terminate"), std::string::npos) << server.log();
  }
};

// Each request announces a body of 256 MiB and sends three bytes of it;
// sixteen of them announce more than the server's whole address space.
TEST_F(DevServerLimitsTest, SurvivesBodiesAnnouncedPastItsMemory) {
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "built with AddressSanitizer";
  auto settings = options();
  settings.addressSpaceLimit = 1500000ull * 1024;
  DevServer server(settings);
  std::vector<std::unique_ptr<TlsConnection>> held;
  for (int i = 0; i < 16; ++i) {
    held.push_back(std::make_unique<TlsConnection>(*pki_, server.port(), "client"));
    EXPECT_TRUE(held.back()->send(
        "PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nContent-Length: 268435456\r\n\r\nabc"))
        << i;
  }
  expectServing(server);
  held.clear();
  EXPECT_EQ(request(server, "GET", "?key=YQ").code, "404");
  expectCleanStop(server);
}

// A body that the server runs out of memory for ends that request with 500,
// and the server goes on.
TEST_F(DevServerLimitsTest, AnswersABodyItHasNoMemoryForWith500) {
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "built with AddressSanitizer";
  auto settings = options();
  settings.addressSpaceLimit = 200ull << 20;
  DevServer server(settings);
  TlsConnection connection(*pki_, server.port(), "client");
  ASSERT_TRUE(connection.send(
      "PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(250 << 20) +
      "\r\n\r\n" + std::string(160 << 20, 'v')));
  EXPECT_EQ(connection.readToEnd().substr(0, 12), "HTTP/1.1 500");
  expectServing(server);
  EXPECT_EQ(request(server, "GET", "?key=YQ").code, "404");
  EXPECT_NE(server.log().find("PUT \"a\" 500\n"), std::string::npos) << server.log();
  expectCleanStop(server);
}

// More connections than the server has descriptors for, each sending
// nothing: the oldest of them make room, and a client with a certificate
// gets in while the others still sit there (and not only once the server
// gave up on them, which the client would not wait for).
TEST_F(DevServerLimitsTest, LetsACertifiedClientInPastIdleConnections) {
  auto settings = options();
  settings.openFileLimit = 256;
  DevServer server(settings);
  std::vector<pki::BioPtr> idle;
  for (int i = 0; i < 300; ++i) {
    idle.push_back(IdleConnection(server.port()));
    ASSERT_TRUE(idle.back()) << i;
  }
  expectServing(server);
  idle.clear();
  expectCleanStop(server);
}

}  // namespace
}  // namespace devservertest
