// keyvane's bounds where the system would let a run hang or fail blindly:
// a nameserver that never answers, and a value file without end under a
// memory limit. POSIX only: the runs need unshare, mount and prlimit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/keyvane/fixture.h"

namespace keyvanetest {
namespace {

using namespace std::chrono_literals;

// A UDP socket on port 53 of a loopback address that takes queries and never
// answers them: it is bound and never read.
class SilentNameserver {
 public:
  SilentNameserver() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
    // An address of its own per process, so that runs in parallel do not meet.
    unsigned salt = static_cast<unsigned>(getpid());
    for (unsigned attempt = 0; attempt < 64 && fd_ >= 0 && address_.empty(); ++attempt) {
      std::string candidate = "127.53." + std::to_string((salt + attempt) / 250 % 250 + 1) + "." +
                              std::to_string((salt + attempt) % 250 + 1);
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_port = htons(53);
      inet_pton(AF_INET, candidate.c_str(), &at.sin_addr);
      if (bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) address_ = candidate;
    }
  }
  ~SilentNameserver() {
    if (fd_ >= 0) close(fd_);
  }
  SilentNameserver(const SilentNameserver&) = delete;
  SilentNameserver& operator=(const SilentNameserver&) = delete;

  /// Empty when no address could be had (port 53 needs root).
  const std::string& address() const { return address_; }

 private:
  int fd_;
  std::string address_;
};

class Limits : public KeyvaneTest {};

// The system's lookup would wait 30 s for the silent nameserver; the
// exchange's 10-second limit ends the run first, with its own cause.
TEST_F(Limits, TimeLimitHoldsWhileTheNameserverIsSilent) {
  SilentNameserver nameserver;
  if (nameserver.address().empty()) GTEST_SKIP() << "no UDP port 53 on loopback (needs root)";
  testsupport::WriteFile(work() / "resolv.conf", "options timeout:30 attempts:1\nnameserver " +
                                                     nameserver.address() + "\n");
  testsupport::WriteFile(work() / "nsswitch.conf", "hosts: files dns\n");
  // A private mount namespace in which the system's resolver reads these two files.
  const std::vector<std::string> privateResolver = {
      "/usr/bin/unshare", "--mount", "/bin/sh", "-c",
      "mount --bind resolv.conf /etc/resolv.conf && "
      "mount --bind nsswitch.conf /etc/nsswitch.conf && exec \"$0\" \"$@\""};
  auto probe = runUnder(privateResolver, {"--help"});
  if (probe.status != 0) {
    GTEST_SKIP() << "a private mount namespace is not permitted here: " << probe.err << probe.out;
  }

  const std::string base = "https://secrets.never-answers.test:18443/v1/secret";
  writeConfig("api-base: " + base + "\n");
  auto start = std::chrono::steady_clock::now();
  auto result = runUnder(privateResolver, {"get", "k"});
  auto took = std::chrono::steady_clock::now() - start;
  const std::string message =
      "Get \"" + base + "?key=aw\": client time limit exceeded while awaiting response headers";
  EXPECT_EQ(result.err, errorReport("get", message));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_LT(took, 20s) << "the run waited for the resolver";
}

// An endless value file exhausts the memory that the run may have; the run
// says which file it could not read, as for any file that cannot be read.
TEST_F(Limits, EndlessValueFileUnderAMemoryLimit) {
#ifdef SANITIZED_BINARIES
  GTEST_SKIP() << "a sanitizer's runtime reserves more address space than the limit allows";
#endif
  const std::vector<std::string> limited = {"/usr/bin/prlimit", "--as=" + std::to_string(512 << 20),
                                            "--"};
  for (const char* command : {"set-array", "set-map"}) {
    auto result = runUnder(limited, {command, "k", "-f", "/dev/zero"});
    std::string prefix = std::string("reading ") +
                         (command == std::string("set-array") ? "array" : "map") +
                         " value file: read /dev/zero: out of memory after reading {any}";
    EXPECT_PRED3(matchesIn, this, result.err, errorReport(command, prefix)) << command;
    EXPECT_EQ(result.out, "") << command;
    EXPECT_EQ(result.status, 1) << command;
  }
}

}  // namespace
}  // namespace keyvanetest
