/*
 * Builds an X.509 v3 certificate from a profile, signs it and returns its DER. buildCertificate
 * drives the steps: it checks the signing key, makes the subject and issuer names, fills the fixed
 * fields, adds the extensions and signs. The fields come before the extensions because the subject
 * key identifier is hashed from the public key already stored in the certificate, and signing
 * comes last because the signature covers everything before it. Extension values are encoded by
 * hand with the der helpers, while OpenSSL assembles the certificate around them.
 */
#include "internal/clis/certloom/certificate_builder.h"

#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "internal/base/quote.h"
#include "pkg/pki/cert.h"
#include "pkg/pki/der.h"
#include "pkg/pki/ec_curve.h"
#include "pkg/pki/key.h"
#include "pkg/pki/openssl_der.h"
#include "pkg/pki/openssl_error.h"
#include "pkg/pki/openssl_handles.h"

namespace certloom {
namespace {

namespace der = pki::der;

// The fields of a KeyIdentifier and a GeneralName that are written here.
constexpr der::Tag kKeyId = der::ContextPrimitive(0);
constexpr der::Tag kDnsName = der::ContextPrimitive(2);
constexpr der::Tag kIpAddress = der::ContextPrimitive(7);

// Tells whether the text fits ASN.1 PrintableString, whose set lacks characters such as "_", "*"
// and "@". commonNameOnly falls back to UTF8String for the rest, so "a_b" is written as UTF-8 and
// "a-b" is not.
bool printable(std::string_view text) {
  constexpr std::string_view kExtra = " '()+,-./:=?";
  for (char c : text) {
    bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum && kExtra.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// One RDN with one commonName, or the empty name when the text is empty.
base::Result<pki::X509NamePtr> commonNameOnly(const std::string& commonName) {
  if (!base::ValidUtf8(commonName)) {
    return base::Fail("common name " + base::Quote(commonName) + " is not valid UTF-8");
  }
  pki::X509NamePtr name(X509_NAME_new());
  if (!name) return base::Fail(pki::OpensslError("building the subject"));
  // A name without entries is a valid, empty subject. buildCertificate later counts the entries,
  // and a server certificate then marks its subjectAltName critical.
  if (commonName.empty()) return name;
  int type = printable(commonName) ? V_ASN1_PRINTABLESTRING : V_ASN1_UTF8STRING;
  pki::X509NameEntryPtr entry(X509_NAME_ENTRY_create_by_NID(
      nullptr, NID_commonName, type, reinterpret_cast<const unsigned char*>(commonName.data()),
      static_cast<int>(commonName.size())));
  // Position -1 appends and set 0 starts a new RDN. OpenSSL stores a copy of the entry, so `entry`
  // still frees its own.
  if (!entry || X509_NAME_add_entry(name.get(), entry.get(), -1, 0) != 1) {
    return base::Fail(pki::OpensslError("building the subject"));
  }
  return name;
}

// OpenSSL holds only the content bytes of an object identifier, so the tag and length are added
// here. `nid` must be one that OpenSSL knows with an OID.
std::string oidDer(int nid) {
  const ASN1_OBJECT* object = OBJ_nid2obj(nid);
  return der::Element(der::kOid, der::Bytes(OBJ_get0_data(object), OBJ_length(object)));
}

struct Extension {
  int nid;
  bool critical;
  std::string value;  // the DER inside the extnValue OCTET STRING
};

// The first content byte is the number of unused bits and the second holds the flags, with bit 0
// at the top. Bits 5 and 6 are 0x04 and 0x02, together 0x06; bit 0 alone is 0x80.
std::string keyUsage(Role role) {
  // Named bits with trailing zero bits removed: keyCertSign (5) and cRLSign (6)
  // leave one unused bit; digitalSignature (0) leaves seven.
  return role == Role::CA ? der::Element(der::kBitString, "\x01\x06")
                          : der::Element(der::kBitString, "\x07\x80");
}

std::string basicConstraints(Role role) {
  // DER leaves out a field that has its default value, so a certificate that is not a CA gets an
  // empty sequence (30 00) instead of an explicit FALSE.
  if (role != Role::CA) return der::Element(der::kSequence, "");
  std::string isCa = der::Element(der::kBoolean, "\xff");
  // A path length of 0 lets this CA issue leaves but no further CAs. The one-byte string is built
  // by count because a "\0" literal converted as a C string would be empty. The whole value is 30
  // 06 01 01 FF 02 01 00.
  std::string pathLength = der::Element(der::kInteger, std::string(1, '\0'));
  return der::Element(der::kSequence, isCa + pathLength);
}

// Method 1 of RFC 7093: the leftmost 160 bits of the SHA-256 of the subjectPublicKey bits.
base::Result<std::string> subjectKeyId(X509* certificate) {
  // The returned pointer belongs to the certificate, and the key must already have been set by
  // setFields. The string's data is the encoded point without the unused-bits byte of the BIT
  // STRING.
  const ASN1_BIT_STRING* key = X509_get0_pubkey_bitstr(certificate);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (key == nullptr ||
      EVP_Digest(ASN1_STRING_get0_data(key), static_cast<std::size_t>(ASN1_STRING_length(key)),
                 digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    return base::Fail(pki::OpensslError("computing the subject key identifier"));
  }
  // SHA-256 gives 32 bytes; the first 20 are the 160 bits wanted.
  return std::string(reinterpret_cast<char*>(digest.data()), 20);
}

base::Result<std::string> subjectAltName(const CertificateProfile& profile) {
  std::string names;
  for (const auto& dns : profile.dnsNames) {
    // IA5String is limited to ASCII, so an internationalized name has to arrive in its ASCII form.
    // The first byte of 0x80 or above fails the whole build.
    for (char c : dns) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        return base::Fail("DNS name " + base::Quote(dns) + " cannot be encoded as an IA5String");
      }
    }
    names += der::Element(kDnsName, dns);
  }
  for (const auto& ip : profile.ips) {
    auto bytes = reinterpret_cast<const char*>(ip.data());
    names += isIpv4(ip) ? der::Element(kIpAddress, std::string_view(bytes + 12, 4))
                        : der::Element(kIpAddress, std::string_view(bytes, 16));
  }
  return der::Element(der::kSequence, names);
}

// The extensions of the profile in the order in which they are written.
base::Result<std::vector<Extension>> extensions(const CertificateProfile& profile,
                                                X509* certificate, const pki::Certificate* parent,
                                                bool emptySubject, bool subjectIsIssuer) {
  std::vector<Extension> list;
  list.push_back({NID_key_usage, true, keyUsage(profile.role)});
  if (profile.role != Role::CA) {
    int purpose = profile.role == Role::Client ? NID_client_auth : NID_server_auth;
    list.push_back({NID_ext_key_usage, false, der::Element(der::kSequence, oidDer(purpose))});
  }
  list.push_back({NID_basic_constraints, true, basicConstraints(profile.role)});
  // A CA carries an identifier computed from its own key. A leaf instead points at its issuer by
  // copying the parent's stored identifier, not recomputing it, so the two match however the
  // parent's was derived. The leaf goes without when the parent has none or when both subjects are
  // the same.
  if (profile.role == Role::CA) {
    auto id = subjectKeyId(certificate);
    RETURN_IF_ERROR(id);
    list.push_back({NID_subject_key_identifier, false, der::Element(der::kOctetString, *id)});
  } else if (parent != nullptr && parent->subjectKeyId && !subjectIsIssuer) {
    list.push_back({NID_authority_key_identifier, false,
                    der::Element(der::kSequence, der::Element(kKeyId, *parent->subjectKeyId))});
  }
  if (profile.role == Role::Server) {
    auto names = subjectAltName(profile);
    RETURN_IF_ERROR(names);
    // With an empty subject the alternative names are the only identity in the certificate, so the
    // extension becomes critical.
    list.push_back({NID_subject_alt_name, emptySubject, *names});
  }
  return list;
}

// Wraps the DER value in the extnValue OCTET STRING and appends the extension, so the order of the
// list is the order in the certificate. OpenSSL copies at both steps, which leaves `value` and
// `ext` to free their own objects.
base::Result<void> addExtension(X509* certificate, const Extension& extension) {
  pki::Asn1OctetStringPtr value(ASN1_OCTET_STRING_new());
  if (!value || ASN1_OCTET_STRING_set(
                    value.get(), reinterpret_cast<const unsigned char*>(extension.value.data()),
                    static_cast<int>(extension.value.size())) != 1) {
    return base::Fail(pki::OpensslError("building an extension"));
  }
  pki::X509ExtensionPtr ext(X509_EXTENSION_create_by_NID(nullptr, extension.nid,
                                                         extension.critical ? 1 : 0, value.get()));
  if (!ext || X509_add_ext(certificate, ext.get(), -1) != 1) {
    return base::Fail(pki::OpensslError("building an extension"));
  }
  return {};
}

// The digest follows the curve of the signing key, not that of the key being certified. Null means
// the curve is not in the table, and buildCertificate turns that into an error.
const EVP_MD* digestFor(const EVP_PKEY& signingKey) {
  const pki::NistCurve* curve = pki::FindNistCurve(pki::CurveOf(signingKey));
  return curve != nullptr ? curve->digest() : nullptr;
}

// Writes the subjectPublicKeyInfo of an EC key from its curve and encoded
// point. X509_set_pubkey would get the same bytes by running the key through
// the provider encoder and decoder, whose first use costs more than the whole
// certificate.
bool setPublicKey(X509* certificate, EVP_PKEY& publicKey) {
  int curve = pki::CurveOf(publicKey);
  if (curve == NID_undef) return false;
  unsigned char* point = nullptr;
  std::size_t length = EVP_PKEY_get1_encoded_public_key(&publicKey, &point);
  if (length == 0) return false;
  // On success the certificate takes over `point`, so it must not be freed here. On failure it
  // still belongs to this function, which has to release it.
  if (X509_PUBKEY_set0_param(X509_get_X509_PUBKEY(certificate),
                             OBJ_nid2obj(NID_X9_62_id_ecPublicKey), V_ASN1_OBJECT,
                             OBJ_nid2obj(curve), point, static_cast<int>(length)) != 1) {
    OPENSSL_free(point);
    return false;
  }
  return true;
}

// ASN1_TIME_adj writes UTCTime for the years 1950 to 2049 and GeneralizedTime
// otherwise. The time goes in as days and seconds after 1970, so that OpenSSL's
// own calendar arithmetic covers the times before 1970 too, which the C
// library's gmtime does not on every system.
bool setTime(ASN1_TIME* field, std::time_t time) {
  std::time_t days = time / 86400, seconds = time % 86400;
  // Division truncates towards zero, so a time before 1970 can leave negative seconds. For
  // -631152001 it gives -7305 days and -1 second, which becomes -7306 days and 86399 seconds, the
  // last second of 1949.
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  if (days < std::numeric_limits<int>::min() || days > std::numeric_limits<int>::max())
    return false;
  return ASN1_TIME_adj(field, 0, static_cast<int>(days), static_cast<long>(seconds)) != nullptr;
}

base::Result<void> setFields(X509* certificate, const CertificateProfile& profile,
                             X509_NAME* subject, X509_NAME* issuer, EVP_PKEY& publicKey) {
  pki::Asn1IntegerPtr serial(ASN1_INTEGER_new());
  // The chain stops at the first failing step, and all failures share one message. The setters
  // copy the serial and both names, so the caller keeps ownership of its own; the two time fields
  // are written in place inside the certificate.
  if (!serial || ASN1_INTEGER_set_uint64(serial.get(), profile.serial) != 1 ||
      X509_set_version(certificate, X509_VERSION_3) != 1 ||
      X509_set_serialNumber(certificate, serial.get()) != 1 ||
      X509_set_subject_name(certificate, subject) != 1 ||
      X509_set_issuer_name(certificate, issuer) != 1 ||
      !setTime(X509_getm_notBefore(certificate), profile.notBefore) ||
      !setTime(X509_getm_notAfter(certificate), profile.notAfter) ||
      !setPublicKey(certificate, publicKey)) {
    return base::Fail(pki::OpensslError("building the certificate"));
  }
  return {};
}

}  // namespace

base::Result<std::string> buildCertificate(const CertificateProfile& profile,
                                           const pki::Certificate* parent, EVP_PKEY& publicKey,
                                           EVP_PKEY& signingKey) {
  // Signing with an unrelated key would still succeed and yield a certificate that does not verify
  // against its issuer, so the mismatch is caught before anything is built.
  if (parent != nullptr && !pki::HasPublicKeyOf(*parent, signingKey)) {
    return base::Fail("the CA private key does not match the public key of the CA certificate");
  }
  const EVP_MD* digest = digestFor(signingKey);
  if (digest == nullptr) return base::Fail("the signing key is not on a supported curve");

  auto subject = commonNameOnly(profile.commonName);
  RETURN_IF_ERROR(subject);
  pki::X509NamePtr parentSubject;
  if (parent != nullptr) {
    parentSubject = pki::DecodeWhole<pki::X509NamePtr>(parent->subject, d2i_X509_NAME).value;
    if (!parentSubject) return base::Fail(pki::OpensslError("reading the CA subject"));
  }
  // Without a parent the certificate names itself as issuer. This pointer borrows from
  // `parentSubject` or `subject`, which both live until the function returns.
  X509_NAME* issuer = parent != nullptr ? parentSubject.get() : subject->get();

  pki::X509Ptr certificate(X509_new());
  if (!certificate) return base::Fail(pki::OpensslError("building the certificate"));
  RETURN_IF_ERROR(setFields(certificate.get(), profile, subject->get(), issuer, publicKey));
  bool emptySubject = X509_NAME_entry_count(subject->get()) == 0;
  // Compares the encoded names byte for byte, so the same text in a different string type counts
  // as a different name.
  bool subjectIsIssuer =
      parent != nullptr && pki::EncodeToString(*subject->get(), i2d_X509_NAME) == parent->subject;
  auto list = extensions(profile, certificate.get(), parent, emptySubject, subjectIsIssuer);
  RETURN_IF_ERROR(list);
  for (const auto& extension : *list) {
    RETURN_IF_ERROR(addExtension(certificate.get(), extension));
  }

  // X509_sign returns the signature size on success, so zero or less is the failure.
  if (X509_sign(certificate.get(), &signingKey, digest) <= 0) {
    return base::Fail(pki::OpensslError("signing the certificate"));
  }
  std::string der = pki::EncodeToString(*certificate, i2d_X509);
  if (der.empty()) return base::Fail(pki::OpensslError("encoding the certificate"));
  return der;
}

}  // namespace certloom
