#include "pkg/pki/cert.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

#include "pkg/pki/key.h"
#include "pkg/pki/pem.h"
#include "tests/support/process.h"
#include "tests/support/system_messages.h"

namespace pki {
namespace {

// With `explicitCurve`, the key spells out the curve's parameters.
std::string selfSignedDer(bool explicitCurve = false) {
  EvpPkeyPtr key = NewKey();
  if (explicitCurve) {
    EVP_PKEY_set_utf8_string_param(key.get(), OSSL_PKEY_PARAM_EC_ENCODING,
                                   OSSL_PKEY_EC_ENCODING_EXPLICIT);
  }
  X509Ptr cert(X509_new());
  X509_set_version(cert.get(), X509_VERSION_3);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_sign(cert.get(), key.get(), EVP_sha256());
  unsigned char* der = nullptr;
  int length = i2d_X509(cert.get(), &der);
  std::string out(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return out;
}

TEST(CertTest, ReaderTable) {
  std::string der = selfSignedDer();
  std::string pem = EncodePem("CERTIFICATE", der);
  std::string notPem = "file was not PEM or first block wasn't CERTIFICATE";
  struct {
    const char* name;
    std::string content;
    std::string message;  // empty: accepted; else the message or its prefix
  } cases[] = {
      {"plain", pem, ""},
      {"comment before, second block after", "issued by me\n" + pem + EncodePem("CERTIFICATE", "x"),
       ""},
      {"empty file", "", notPem},
      {"key block first", MarshalKeyToPEM(*NewKey()) + pem, notPem},
      {"empty body", "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n",
       "malformed certificate"},
      {"not DER", EncodePem("CERTIFICATE", "hello"), "malformed certificate"},
      {"trailing data", EncodePem("CERTIFICATE", der + "\x05"),
       "malformed certificate: trailing data"},
      {"P-256 by its parameters", EncodePem("CERTIFICATE", selfSignedDer(true)),
       "malformed certificate: unsupported elliptic curve"},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = dir.path() / c.name;
    testsupport::WriteFile(path, c.content);
    auto cert = ParseCertFromFile(path.string());
    if (c.message.empty()) {
      ASSERT_TRUE(cert) << cert.error().message();
      unsigned char* back = nullptr;
      int length = i2d_X509(cert->get(), &back);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(back), static_cast<std::size_t>(length)), der);
      OPENSSL_free(back);
    } else {
      ASSERT_FALSE(cert);
      EXPECT_TRUE(cert.error().message().starts_with(c.message)) << cert.error().message();
    }
  }
}

TEST(CertTest, MissingFileGivesTheSystemFailure) {
  testsupport::TempDir dir;
  auto cert = ParseCertFromFile(dir.path().string());
  ASSERT_FALSE(cert);
  EXPECT_EQ(cert.error().message(), testsupport::FolderAsFileMessage(dir.path().string()));
}

TEST(CertTest, SerialNumbersStayBelowTheLimitAndUseAll63Bits) {
  std::uint64_t seenBits = 0;
  for (int i = 0; i < 2000; ++i) {
    std::uint64_t serial = NewCertSerialNumber();
    ASSERT_LT(serial, 0x7fffffffffffffffULL);
    seenBits |= serial;
  }
  EXPECT_EQ(seenBits, 0x7fffffffffffffffULL);
}

}  // namespace
}  // namespace pki
