/*
 * Turns parts of an X.509 certificate into short texts for messages, and judges its validity at a
 * given time. Names, dates and extension entries are read through OpenSSL and copied into strings,
 * so no result points into the certificate. Both timeText overloads reduce their input to a
 * std::tm and share one format, which lets validityAgainstClock show the certificate's dates and
 * the local clock side by side in UTC. Values that cannot be read become placeholder text instead
 * of an error.
 */
#include "pkg/secretsclient/certificate_text.h"

#include <openssl/asn1.h>
#include <openssl/x509v3.h>

#include <array>
#include <cstdio>

#include "pkg/secretsclient/openssl_handles.h"

namespace secretsclient {
namespace {

std::string formatted(const std::tm& t) {
  std::array<char, 96> text{};
  // std::tm counts years from 1900 and months from 0, hence the two additions.
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d:%02d UTC", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return text.data();
}

std::string ipText(const ASN1_OCTET_STRING* ip) {
  const unsigned char* bytes = ASN1_STRING_get0_data(ip);
  int length = ASN1_STRING_length(ip);
  std::array<char, 48> text{};
  if (length == 4) {
    std::snprintf(text.data(), text.size(), "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text.data();
  }
  // An address entry is a bare octet string, so its length alone tells IPv4 from IPv6; other
  // lengths are reported, not read.
  if (length != 16) return "(an address of " + std::to_string(length) + " bytes)";
  std::string groups;
  // Pairs of bytes become hexadecimal groups without "::" shortening: the loopback address reads
  // "0:0:0:0:0:0:0:1".
  for (int i = 0; i < 16; i += 2) {
    std::snprintf(text.data(), text.size(), "%s%x", i == 0 ? "" : ":",
                  static_cast<unsigned>(bytes[i] << 8 | bytes[i + 1]));
    groups += text.data();
  }
  return groups;
}

// Text from a certificate goes into one line of a message: control
// characters and bytes that are not printable ASCII stay out of it.
std::string printable(const ASN1_STRING* text) {
  std::string out;
  const unsigned char* bytes = ASN1_STRING_get0_data(text);
  for (int i = 0; i < ASN1_STRING_length(text); ++i) {
    unsigned char c = bytes[i];
    out += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  }
  return out;
}

}  // namespace

std::string quotedName(const X509_NAME* name) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // Clearing ESC_MSB keeps UTF-8 letters readable; the other RFC 2253 escapes stay on.
  constexpr unsigned long kFlags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
  if (!bio || X509_NAME_print_ex(bio.get(), name, 0, kFlags) < 0) return "\"?\"";
  char* data = nullptr;
  // The data belongs to the BIO and has no terminating zero, so it is copied by length before the
  // BIO is freed.
  long length = BIO_get_mem_data(bio.get(), &data);
  return "\"" + std::string(data, static_cast<std::size_t>(length)) + "\"";
}

// The argument 1 makes OpenSSL verify the signature as well as compare names; an error (-1) counts
// as not self-signed.
bool selfSigned(X509* cert) { return X509_self_signed(cert, 1) == 1; }

// A leaf that bears its CA's name is not self-signed, which is why the
// signature decides, not the names.
std::string subjectAndIssuer(X509* cert) {
  std::string subject = quotedName(X509_get_subject_name(cert));
  if (selfSigned(cert)) return subject + " (self-signed)";
  return subject + " (issued by " + quotedName(X509_get_issuer_name(cert)) + ")";
}

std::string timeText(const ASN1_TIME* time) {
  std::tm t{};
  // ASN1_TIME_to_tm takes null to mean the current time, so without the null check an absent date
  // would read as now.
  if (time == nullptr || ASN1_TIME_to_tm(time, &t) != 1) return "(an unreadable time)";
  return formatted(t);
}

std::string timeText(std::time_t time) {
  std::tm t{};
  if (!OPENSSL_gmtime(&time, &t)) return "(an unreadable time)";
  return formatted(t);
}

std::string validityAgainstClock(X509* cert) {
  return "it is valid from " + timeText(X509_get0_notBefore(cert)) + " until " +
         timeText(X509_get0_notAfter(cert)) + ", and the local clock reads " +
         timeText(std::time(nullptr));
}

Validity validityAt(X509* cert, std::time_t now) {
  // X509_cmp_time never reports equality: a time equal to `now` gives -1. A certificate is
  // therefore current at the very second of notBefore and expired at that of notAfter.
  if (X509_cmp_time(X509_get0_notBefore(cert), &now) > 0) return Validity::notYetValid;
  if (X509_cmp_time(X509_get0_notAfter(cert), &now) < 0) return Validity::expired;
  return Validity::current;
}

std::vector<std::string> hostNames(X509* cert) {
  std::vector<std::string> names;
  // Gives a decoded copy that this function must free, or null without a usable extension; the
  // loop and the free both accept null.
  auto* entries =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  for (int i = 0; entries && i < sk_GENERAL_NAME_num(entries); ++i) {
    const GENERAL_NAME* entry = sk_GENERAL_NAME_value(entries, i);
    if (entry->type == GEN_DNS) names.push_back("DNS:" + printable(entry->d.dNSName));
    if (entry->type == GEN_IPADD) names.push_back("IP:" + ipText(entry->d.iPAddress));
  }
  GENERAL_NAMES_free(entries);
  return names;
}

std::vector<std::string> extendedKeyUsages(X509* cert) {
  std::vector<std::string> purposes;
  auto* usages =
      static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
  for (int i = 0; usages && i < sk_ASN1_OBJECT_num(usages); ++i) {
    std::array<char, 128> name{};
    // The final 0 asks for the long name where OpenSSL knows one; an unknown purpose appears as
    // its dotted number.
    OBJ_obj2txt(name.data(), static_cast<int>(name.size()), sk_ASN1_OBJECT_value(usages, i), 0);
    purposes.emplace_back(name.data());
  }
  EXTENDED_KEY_USAGE_free(usages);
  return purposes;
}

std::string spokenList(const std::vector<std::string>& items, std::string_view conjunction) {
  std::string list;
  const std::string last = " " + std::string(conjunction) + " ";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The first item is tested before the last, so a single item gets no conjunction.
    list += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
  }
  return list;
}

}  // namespace secretsclient
