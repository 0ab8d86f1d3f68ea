#include "pkg/pki/cert.h"

#include <openssl/asn1t.h>
#include <openssl/core_names.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <array>
#include <memory>
#include <string_view>

#include "internal/base/file.h"
#include "pkg/pki/ec_curve.h"
#include "pkg/pki/key.h"
#include "pkg/pki/openssl_der.h"
#include "pkg/pki/openssl_error.h"
#include "pkg/pki/openssl_handles.h"
#include "pkg/pki/pem.h"

namespace pki {
namespace {

constexpr std::string_view kLabel = "CERTIFICATE";
constexpr std::uint64_t kSerialLimit = 0x7fffffffffffffffULL;  // 2^63 - 1, never drawn

// The certificate as OpenSSL's parser reads it, element for element with the
// library's own element types, but with the subject public key info as a
// plain algorithm and bit string. The library's certificate type decodes the
// key as it reads, through the provider decoder, whose first use costs more
// than all the rest of making a leaf; and that decoding never refuses a
// certificate (a key it cannot decode is left undecoded), so both readers
// take the same certificates.
struct PublicKeyInfo {
  X509_ALGOR* algorithm;
  ASN1_BIT_STRING* bits;
};

struct TbsCertificate {
  ASN1_INTEGER* version;
  ASN1_INTEGER* serialNumber;
  X509_ALGOR* signature;
  X509_NAME* issuer;
  X509_VAL* validity;
  X509_NAME* subject;
  PublicKeyInfo* key;
  ASN1_BIT_STRING* issuerUid;
  ASN1_BIT_STRING* subjectUid;
  STACK_OF(X509_EXTENSION) * extensions;
};

struct SignedCertificate {
  TbsCertificate* tbs;
  X509_ALGOR* signatureAlgorithm;
  ASN1_BIT_STRING* signature;
};

ASN1_SEQUENCE(PublicKeyInfo) = {
    ASN1_SIMPLE(PublicKeyInfo, algorithm, X509_ALGOR),
    ASN1_SIMPLE(PublicKeyInfo, bits, ASN1_BIT_STRING),
} static_ASN1_SEQUENCE_END(PublicKeyInfo);

ASN1_SEQUENCE(TbsCertificate) = {
    ASN1_EXP_OPT(TbsCertificate, version, ASN1_INTEGER, 0),
    ASN1_SIMPLE(TbsCertificate, serialNumber, ASN1_INTEGER),
    ASN1_SIMPLE(TbsCertificate, signature, X509_ALGOR),
    ASN1_SIMPLE(TbsCertificate, issuer, X509_NAME),
    ASN1_SIMPLE(TbsCertificate, validity, X509_VAL),
    ASN1_SIMPLE(TbsCertificate, subject, X509_NAME),
    ASN1_SIMPLE(TbsCertificate, key, PublicKeyInfo),
    ASN1_IMP_OPT(TbsCertificate, issuerUid, ASN1_BIT_STRING, 1),
    ASN1_IMP_OPT(TbsCertificate, subjectUid, ASN1_BIT_STRING, 2),
    ASN1_EXP_SEQUENCE_OF_OPT(TbsCertificate, extensions, X509_EXTENSION, 3),
} static_ASN1_SEQUENCE_END(TbsCertificate);

ASN1_SEQUENCE(SignedCertificate) = {
    ASN1_SIMPLE(SignedCertificate, tbs, TbsCertificate),
    ASN1_SIMPLE(SignedCertificate, signatureAlgorithm, X509_ALGOR),
    ASN1_SIMPLE(SignedCertificate, signature, ASN1_BIT_STRING),
} static_ASN1_SEQUENCE_END(SignedCertificate);

void freeSignedCertificate(SignedCertificate* certificate) {
  ASN1_item_free(reinterpret_cast<ASN1_VALUE*>(certificate), SignedCertificate_it());
}
using SignedCertificatePtr =
    std::unique_ptr<SignedCertificate, OpenSslDeleter<freeSignedCertificate>>;

SignedCertificate* decodeSignedCertificate(std::nullptr_t, const unsigned char** at, long length) {
  return reinterpret_cast<SignedCertificate*>(
      ASN1_item_d2i(nullptr, at, length, SignedCertificate_it()));
}

std::string_view text(const ASN1_STRING* string) {
  return {reinterpret_cast<const char*>(ASN1_STRING_get0_data(string)),
          static_cast<std::size_t>(ASN1_STRING_length(string))};
}

// As OpenSSL's extension lookup has it: absent when the extension is not
// there, occurs twice, or does not decode.
std::optional<std::string> subjectKeyId(const STACK_OF(X509_EXTENSION) * extensions) {
  Asn1OctetStringPtr id(static_cast<ASN1_OCTET_STRING*>(
      X509V3_get_d2i(extensions, NID_subject_key_identifier, nullptr, nullptr)));
  if (!id || ASN1_STRING_length(id.get()) == 0) return std::nullopt;
  return std::string(text(id.get()));
}

base::Result<Certificate> readCertificate(std::string_view der) {
  auto [decoded, trailing] = DecodeWhole<SignedCertificatePtr>(der, decodeSignedCertificate);
  if (trailing) return base::Fail("malformed certificate: trailing data");
  if (!decoded) return base::Fail(OpensslError("malformed certificate"));
  const TbsCertificate& tbs = *decoded->tbs;
  Certificate certificate;
  const unsigned char* subject = nullptr;
  std::size_t subjectSize = 0;
  if (X509_NAME_get0_der(tbs.subject, &subject, &subjectSize) != 1) {
    return base::Fail(OpensslError("malformed certificate"));
  }
  certificate.subject.assign(reinterpret_cast<const char*>(subject), subjectSize);
  certificate.subjectKeyId = subjectKeyId(tbs.extensions);
  const ASN1_OBJECT* algorithm = nullptr;
  int parameterType = 0;
  const void* parameter = nullptr;
  X509_ALGOR_get0(&algorithm, &parameterType, &parameter, tbs.key->algorithm);
  if (OBJ_obj2nid(algorithm) == NID_X9_62_id_ecPublicKey) {
    if (parameterType == V_ASN1_SEQUENCE) {
      return base::Fail("malformed certificate: unsupported elliptic curve");
    }
    if (parameterType == V_ASN1_OBJECT) {
      certificate.curve = OBJ_obj2nid(static_cast<const ASN1_OBJECT*>(parameter));
    }
  }
  certificate.publicKey = text(tbs.key->bits);
  return certificate;
}

// The coordinate `name` of the public point of `key`, as `size` big-endian bytes.
std::string coordinate(const EVP_PKEY& key, const char* name, std::size_t size) {
  BIGNUM* value = nullptr;
  if (EVP_PKEY_get_bn_param(&key, name, &value) != 1) return {};
  BignumPtr owned(value);
  std::string bytes(size, '\0');
  if (BN_bn2binpad(value, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(size)) <
      0) {
    return {};
  }
  return bytes;
}

}  // namespace

std::uint64_t NewCertSerialNumber() {
  for (;;) {
    std::array<unsigned char, 8> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
      throw base::Stop("Could not generate a serial number");
    }
    bytes[0] &= 0x7f;
    std::uint64_t value = 0;
    for (unsigned char b : bytes) value = (value << 8) | b;
    if (value < kSerialLimit) return value;
  }
}

base::Result<Certificate> ParseCertFromFile(const std::string& path) {
  auto data = base::ReadWholeFile(path);
  RETURN_IF_ERROR(data);
  return ParseCertFromPem(*data);
}

base::Result<Certificate> ParseCertFromPem(std::string_view pem) {
  auto block = FirstPemBlock(pem);
  if (!block || block->label != kLabel) {
    return base::Fail("file was not PEM or first block wasn't " + std::string(kLabel));
  }
  return readCertificate(block->bytes);
}

// The point may stand in the certificate uncompressed (0x04, X, Y),
// compressed (0x02 or 0x03 for the parity of Y, then X) or in the hybrid form
// (0x06 or 0x07, X, Y); OpenSSL's comparison of the decoded keys takes all three.
bool HasPublicKeyOf(const Certificate& certificate, const EVP_PKEY& key) {
  const NistCurve* curve = FindNistCurve(certificate.curve);
  if (curve == nullptr || CurveOf(key) != certificate.curve) return false;
  std::string x = coordinate(key, OSSL_PKEY_PARAM_EC_PUB_X, curve->scalarSize);
  std::string y = coordinate(key, OSSL_PKEY_PARAM_EC_PUB_Y, curve->scalarSize);
  std::string_view point = certificate.publicKey;
  if (x.empty() || y.empty() || point.empty()) return false;
  char form = point.front();
  point.remove_prefix(1);
  bool oddY = (y.back() & 1) != 0;
  switch (form) {
    case 0x04:
      return point == x + y;
    case 0x02:
    case 0x03:
      return point == x && oddY == (form == 0x03);
    case 0x06:
    case 0x07:
      return point == x + y && oddY == (form == 0x07);
    default:
      return false;
  }
}

}  // namespace pki
