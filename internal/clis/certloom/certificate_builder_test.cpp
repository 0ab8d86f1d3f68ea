/*
 * Builds real certificates, parses them back with OpenSSL and compares the validity times as they
 * were encoded. One test calls buildCertificate directly, the other runs the whole command with a
 * fixed clock and reads the file it wrote.
 */
#include "internal/clis/certloom/certificate_builder.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "internal/clis/certloom/generate.h"
#include "internal/clis/certloom/rootcmd.h"
#include "pkg/pki/key.h"
#include "pkg/pki/pem.h"
#include "tests/support/process.h"

namespace certloom {
namespace {

// Puts the ASN.1 type in front of the raw digits, so a test fails on the wrong encoding even when
// the instant is right.
std::string timeText(const ASN1_TIME* t) {
  std::string type = ASN1_STRING_type(t) == V_ASN1_UTCTIME ? "UTCTime " : "GeneralizedTime ";
  return type + std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(t)),
                            static_cast<std::size_t>(ASN1_STRING_length(t)));
}

// d2i_X509 advances the pointer it is given, so it works on a local copy. A parse failure gives an
// empty handle, which the tests assert on.
pki::X509Ptr parse(const std::string& der) {
  const auto* at = reinterpret_cast<const unsigned char*>(der.data());
  return pki::X509Ptr(d2i_X509(nullptr, &at, static_cast<long>(der.size())));
}

// The rows sit on both sides of each boundary, one second apart. The negative times also exercise
// the split into days and seconds before 1970. Passing no parent and the same key twice makes each
// certificate self-signed.
TEST(CertificateBuilderTest, TimesSwitchToGeneralizedTimeOutside1950To2049) {
  struct {
    std::time_t time;
    std::string text;
  } cases[] = {
      {2524607999, "UTCTime 491231235959Z"},            // 2049-12-31 23:59:59
      {2524608000, "GeneralizedTime 20500101000000Z"},  // 2050-01-01
      {-631152000, "UTCTime 500101000000Z"},            // 1950-01-01
      {-631152001, "GeneralizedTime 19491231235959Z"},
  };
  pki::EvpPkeyPtr key = pki::NewKey();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CertificateProfile profile;
    profile.commonName = "t";
    profile.notBefore = c.time;
    profile.notAfter = c.time;
    auto der = buildCertificate(profile, nullptr, *key, *key);
    ASSERT_TRUE(der) << der.error().message();
    auto cert = parse(*der);
    ASSERT_TRUE(cert);
    EXPECT_EQ(timeText(X509_get0_notBefore(cert.get())), c.text);
    EXPECT_EQ(timeText(X509_get0_notAfter(cert.get())), c.text);
  }
}

// The whole `generate ca` action with a fixed clock in a zone with summer time.
TEST(CertificateBuilderTest, CaActionUsesTheLocalCalendarAndTheInjectedClock) {
  testsupport::UseTimeZone(testsupport::kBerlinTimeZone);
  testsupport::TempDir dir;
  struct {
    std::string name;
    std::time_t now;  // local 10:00
    std::string notBefore, notAfter;
  } cases[] = {
      {"leap", 1835427600, "UTCTime 280229090000Z", "UTCTime 380301090000Z"},
      {"late", 2224742400, "UTCTime 400701080000Z", "GeneralizedTime 20500701080000Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out, err;
    int status = run(
        {"generate", "ca", "--name", c.name, "--common-name", "x", "--output-dir",
         dir.path().string()},
        out, err, [](std::string_view) { return std::nullopt; }, [&] { return c.now; });
    ASSERT_EQ(status, 0) << err.str();
    auto block = pki::FirstPemBlock(testsupport::ReadFile(dir.path() / (c.name + ".crt")));
    ASSERT_TRUE(block);
    auto cert = parse(block->bytes);
    ASSERT_TRUE(cert);
    EXPECT_EQ(timeText(X509_get0_notBefore(cert.get())), c.notBefore);
    EXPECT_EQ(timeText(X509_get0_notAfter(cert.get())), c.notAfter);
  }
  testsupport::UseTimeZone(std::nullopt);
}

}  // namespace
}  // namespace certloom
