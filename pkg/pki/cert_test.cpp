/*
 * Checks the certificate reader, the public key comparison and the serial number source. A helper
 * builds real certificates with OpenSSL under fresh P-256 keys, and the tests wrap the DER in PEM
 * and pass it to the reader as a file or as text. What comes back is compared with OpenSSL's own
 * view of the same bytes, or with an expected error message.
 */
#include "pkg/pki/cert.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <string>

#include "pkg/pki/key.h"
#include "pkg/pki/openssl_der.h"
#include "pkg/pki/pem.h"
#include "tests/support/process.h"
#include "tests/support/system_messages.h"

namespace pki {
namespace {

// The DER carries only the public half, so the private key stays beside it for signing and for the
// later comparisons.
struct SelfSigned {
  EvpPkeyPtr key;
  std::string der;
};

// A self-signed certificate of a new P-256 key, with its point encoded in
// `pointForm`, or its curve spelled out by its parameters; with a subject key
// identifier when `keyId` is not empty.
SelfSigned selfSigned(const char* pointForm = OSSL_PKEY_EC_POINT_CONVERSION_FORMAT_UNCOMPRESSED,
                      bool explicitCurve = false, std::string keyId = "") {
  SelfSigned made{NewKey(), ""};
  // Changes how the point is written, not the key itself. It must come before X509_set_pubkey,
  // which encodes the key with the settings it has at that moment.
  EVP_PKEY_set_utf8_string_param(made.key.get(), OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT,
                                 pointForm);
  if (explicitCurve) {
    EVP_PKEY_set_utf8_string_param(made.key.get(), OSSL_PKEY_PARAM_EC_ENCODING,
                                   OSSL_PKEY_EC_ENCODING_EXPLICIT);
  }
  X509Ptr cert(X509_new());
  X509_set_version(cert.get(), X509_VERSION_3);
  // The bytes c3 a9 are one character in UTF-8, so the subject is not plain ASCII. Length -1 takes
  // the text up to its NUL; position -1 appends the entry at the end of the name.
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("T\xc3\xa9st"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Example"), -1, -1, 0);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), made.key.get());
  if (!keyId.empty()) {
    Asn1OctetStringPtr id(ASN1_OCTET_STRING_new());
    ASN1_OCTET_STRING_set(id.get(), reinterpret_cast<const unsigned char*>(keyId.data()),
                          static_cast<int>(keyId.size()));
    // The octet string is DER-encoded again as the value of the extension, so the identifier ends
    // up inside two nested OCTET STRINGs.
    X509_add1_ext_i2d(cert.get(), NID_subject_key_identifier, id.get(), 0, X509V3_ADD_DEFAULT);
  }
  // The signature covers all the fields set above, so signing comes last.
  X509_sign(cert.get(), made.key.get(), EVP_sha256());
  made.der = EncodeToString(*cert, i2d_X509);
  return made;
}

TEST(CertTest, ReaderTable) {
  std::string der = selfSigned().der;
  std::string pem = EncodePem("CERTIFICATE", der);
  std::string notPem = "file was not PEM or first block wasn't CERTIFICATE";
  // In the second row the later block holds only "x", which is no certificate: the row passes only
  // if reading stops after the first block. Cutting 20 bytes off the DER leaves its outer length
  // pointing past the end.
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
      {"signature missing", EncodePem("CERTIFICATE", der.substr(0, der.size() - 20)),
       "malformed certificate"},
      {"trailing data", EncodePem("CERTIFICATE", der + "\x05"),
       "malformed certificate: trailing data"},
      {"P-256 by its parameters",
       EncodePem("CERTIFICATE",
                 selfSigned(OSSL_PKEY_EC_POINT_CONVERSION_FORMAT_UNCOMPRESSED, true).der),
       "malformed certificate: unsupported elliptic curve"},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's name is also its file name, so it must not contain a slash.
    auto path = dir.path() / c.name;
    testsupport::WriteFile(path, c.content);
    auto cert = ParseCertFromFile(path.string());
    // An empty message would be a prefix of any text, so acceptance needs its own branch.
    if (c.message.empty()) {
      EXPECT_TRUE(cert) << cert.error().message();
    } else {
      ASSERT_FALSE(cert);
      EXPECT_TRUE(cert.error().message().starts_with(c.message)) << cert.error().message();
    }
  }
}

// The fields are those that OpenSSL's own certificate type gives.
TEST(CertTest, FieldsAreThoseOfTheLibrarysCertificate) {
  // The empty identifier makes selfSigned leave the extension out; the other one has 20 bytes.
  for (const char* keyId : {"", "0123456789abcdefghij"}) {
    SCOPED_TRACE(keyId);
    SelfSigned made = selfSigned(OSSL_PKEY_EC_POINT_CONVERSION_FORMAT_UNCOMPRESSED, false, keyId);
    auto cert = ParseCertFromPem(EncodePem("CERTIFICATE", made.der));
    ASSERT_TRUE(cert) << cert.error().message();
    X509Ptr library = DecodeWhole<X509Ptr>(made.der, d2i_X509).value;
    ASSERT_TRUE(library);
    EXPECT_EQ(cert->subject, EncodeToString(*X509_get_subject_name(library.get()), i2d_X509_NAME));
    // An absent identifier becomes "", so one comparison serves both rounds.
    EXPECT_EQ(cert->subjectKeyId.value_or(""), keyId);
    EXPECT_EQ(cert->curve, NID_X9_62_prime256v1);
    // OpenSSL keeps the bits without the leading unused-bits byte. Here that leaves 65 bytes: 04,
    // then 32 each for X and Y.
    const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(library.get());
    EXPECT_EQ(cert->publicKey, std::string(reinterpret_cast<const char*>(bits->data),
                                           static_cast<std::size_t>(bits->length)));
    EXPECT_TRUE(HasPublicKeyOf(*cert, *made.key));
    EXPECT_FALSE(HasPublicKeyOf(*cert, *NewKey()));
  }
}

TEST(CertTest, PublicKeyMatchesInEveryPointForm) {
  // The compressed form is 33 bytes starting with 02 or 03; the hybrid form is 65 bytes starting
  // with 06 or 07.
  for (const char* form : {OSSL_PKEY_EC_POINT_CONVERSION_FORMAT_COMPRESSED,
                           OSSL_PKEY_EC_POINT_CONVERSION_FORMAT_HYBRID}) {
    SCOPED_TRACE(form);
    SelfSigned made = selfSigned(form);
    auto cert = ParseCertFromPem(EncodePem("CERTIFICATE", made.der));
    ASSERT_TRUE(cert) << cert.error().message();
    EXPECT_TRUE(HasPublicKeyOf(*cert, *made.key));
    EXPECT_FALSE(HasPublicKeyOf(*cert, *NewKey()));
    // The other parity names the other point with the same X.
    Certificate flipped = *cert;
    // Bit 0 of the first byte is the parity of Y, so 02 becomes 03 and 06 becomes 07. In the
    // hybrid form Y follows in full, and the changed byte contradicts it.
    flipped.publicKey[0] = static_cast<char>(flipped.publicKey[0] ^ 1);
    EXPECT_FALSE(HasPublicKeyOf(flipped, *made.key));
    Certificate otherCurve = *cert;
    // The point bytes stay the same, so only a comparison that includes the curve can refuse this
    // one.
    otherCurve.curve = NID_secp384r1;
    EXPECT_FALSE(HasPublicKeyOf(otherCurve, *made.key));
  }
}

TEST(CertTest, MissingFileGivesTheSystemFailure) {
  testsupport::TempDir dir;
  // The path is the folder itself, which exists but cannot be read as a file.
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
  // The limit is exclusive, so no single draw has all 63 bits set; only the union of several can.
  // The chance that some bit stays clear in 2000 uniform draws is about 63 in 2^2000.
  EXPECT_EQ(seenBits, 0x7fffffffffffffffULL);
}

}  // namespace
}  // namespace pki
