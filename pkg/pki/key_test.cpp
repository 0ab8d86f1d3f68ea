#include "pkg/pki/key.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>
#include <vector>

#include "pkg/pki/pem.h"
#include "tests/support/process.h"
#include "tests/support/system_messages.h"

namespace pki {
namespace {

std::string unhex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// PKCS #8 for P-256 up to the private scalar, and between the scalar and the point.
const std::string kHead =
    unhex("308187020100301306072a8648ce3d020106082a8648ce3d030107046d306b0201010420");
const std::string kMiddle = unhex("a14403420004");

std::string pkcs8Pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PKCS8PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(length));
  BIO_free(bio);
  return text;
}

// A P-256 key that spells out the curve's parameters instead of naming it.
std::string explicitCurveKeyPem() {
  EvpPkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  EVP_PKEY_set_utf8_string_param(key.get(), OSSL_PKEY_PARAM_EC_ENCODING,
                                 OSSL_PKEY_EC_ENCODING_EXPLICIT);
  return pkcs8Pem(key.get());
}

std::string generatedKeyPem(const char* algorithm, const char* curve) {
  std::string_view name = algorithm;
  EvpPkeyPtr key(name == "EC"    ? EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm, curve)
                 : name == "RSA" ? EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm, std::size_t{2048})
                                 : EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm));
  return pkcs8Pem(key.get());
}

TEST(KeyTest, KeyFileHasTheExactPkcs8FormAndReadsBack) {
  testsupport::TempDir dir;
  EvpPkeyPtr key = NewKey();
  std::string pem = MarshalKeyToPEM(*key);
  ASSERT_EQ(pem.size(), 241u);
  EXPECT_TRUE(pem.starts_with("-----BEGIN PRIVATE KEY-----\n"));
  EXPECT_TRUE(pem.ends_with("\n-----END PRIVATE KEY-----\n"));
  EXPECT_EQ(pem[28 + 64], '\n');
  EXPECT_EQ(pem[28 + 65 + 64], '\n');
  EXPECT_EQ(pem[28 + 130 + 56], '\n');

  auto block = FirstPemBlock(pem);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->bytes.size(), 138u);
  EXPECT_EQ(block->bytes.substr(0, kHead.size()), kHead);
  EXPECT_EQ(block->bytes.substr(68, kMiddle.size()), kMiddle);

  testsupport::WriteFile(dir.path() / "k.key", pem);
  auto parsed = ParseKeyFromFile((dir.path() / "k.key").string());
  ASSERT_TRUE(parsed) << parsed.error().message();
  EXPECT_EQ(EVP_PKEY_eq(parsed->get(), key.get()), 1);
}

TEST(KeyTest, SmallScalarIsPaddedToTheCurveSize) {
  // Private scalar 1; its public point is the generator of P-256.
  std::string der = kHead + std::string(31, '\0') + "\x01" + kMiddle +
                    unhex(
                        "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296"
                        "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5");
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "one.key", EncodePem("PRIVATE KEY", der));
  auto key = ParseKeyFromFile((dir.path() / "one.key").string());
  ASSERT_TRUE(key) << key.error().message();
  EXPECT_EQ(MarshalKeyToPEM(**key), EncodePem("PRIVATE KEY", der));
}

TEST(KeyTest, KeyFileMatchesTheLibraryEncodingOnEveryNistCurve) {
  // P-521 needs long-form DER lengths; P-224 and P-521 have scalars of odd length.
  for (const char* curve : {"P-224", "P-256", "P-384", "P-521"}) {
    SCOPED_TRACE(curve);
    EvpPkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve));
    ASSERT_TRUE(key);
    EXPECT_EQ(MarshalKeyToPEM(*key), pkcs8Pem(key.get()));
  }
}

// A new P-256 key file whose private scalar is replaced by `scalar`, its
// public point kept.
std::string withScalar(const std::string& scalar) {
  std::string der = FirstPemBlock(MarshalKeyToPEM(*NewKey()))->bytes;
  return EncodePem("PRIVATE KEY", der.replace(kHead.size(), scalar.size(), scalar));
}

TEST(KeyTest, ReaderAcceptsTheNistCurvesOnly) {
  struct {
    const char* name;
    std::string content;
    std::string message;  // empty: accepted; else the message or its prefix
  } cases[] = {
      {"P-224", generatedKeyPem("EC", "P-224"), ""},
      {"P-384", generatedKeyPem("EC", "P-384"), ""},
      {"P-521", "# a comment\n" + generatedKeyPem("EC", "P-521") + generatedKeyPem("RSA", nullptr),
       ""},
      {"RSA", generatedKeyPem("RSA", nullptr), "key was not ecdsa"},
      {"Ed25519", generatedKeyPem("ED25519", nullptr), "key was not ecdsa"},
      {"X25519", generatedKeyPem("X25519", nullptr), "key was not ecdsa"},
      {"secp256k1", generatedKeyPem("EC", "secp256k1"), "malformed PKCS #8 private key"},
      {"SM2", generatedKeyPem("SM2", nullptr),
       "malformed PKCS #8 private key: unsupported elliptic curve"},
      {"another key's scalar", withScalar(std::string(32, '\x5a')),
       "malformed PKCS #8 private key: public key does not match private key"},
      {"zero scalar", withScalar(std::string(32, '\0')),
       "malformed PKCS #8 private key: public key does not match private key"},
      {"P-256 by its parameters", explicitCurveKeyPem(),
       "malformed PKCS #8 private key: unsupported elliptic curve"},
      {"empty body", "-----BEGIN PRIVATE KEY-----\n-----END PRIVATE KEY-----\n",
       "malformed PKCS #8 private key"},
      {"trailing data",
       EncodePem("PRIVATE KEY", FirstPemBlock(MarshalKeyToPEM(*NewKey()))->bytes + "x"),
       "malformed PKCS #8 private key: trailing data"},
      {"empty file", "", "file was not PEM or first block wasn't PRIVATE KEY"},
      {"text only", "no key here\n", "file was not PEM or first block wasn't PRIVATE KEY"},
      {"SEC 1 block first",
       "-----BEGIN EC PRIVATE KEY-----\nQUJD\n-----END EC PRIVATE KEY-----\n" +
           MarshalKeyToPEM(*NewKey()),
       "file was not PEM or first block wasn't PRIVATE KEY"},
      {"certificate label", "-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n",
       "file was not PEM or first block wasn't PRIVATE KEY"},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = dir.path() / c.name;
    testsupport::WriteFile(path, c.content);
    auto key = ParseKeyFromFile(path.string());
    if (c.message.empty()) {
      EXPECT_TRUE(key) << key.error().message();
    } else {
      ASSERT_FALSE(key);
      EXPECT_TRUE(key.error().message().starts_with(c.message)) << key.error().message();
    }
  }
}

TEST(KeyTest, MissingFileGivesTheSystemFailure) {
  testsupport::TempDir dir;
  std::string path = (dir.path() / "absent.key").string();
  auto key = ParseKeyFromFile(path);
  ASSERT_FALSE(key);
  EXPECT_EQ(key.error().message(), testsupport::MissingFileMessage(path));
}

}  // namespace
}  // namespace pki
