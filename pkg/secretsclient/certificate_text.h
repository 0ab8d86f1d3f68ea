// Certificates as failure messages name them: subject and issuer, validity,
// the names a server certificate holds and the purposes it allows.
#pragma once

#include <openssl/x509.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace secretsclient {

/// A distinguished name in double quotes, in the one-line form of RFC 2253
/// ("CN=keyvane test CA,O=Example"): characters outside ASCII as they are,
/// control characters escaped.
std::string quotedName(const X509_NAME* name);

/// `"CN=me" (issued by "CN=My CA")`, or `"CN=My CA" (self-signed)` for a
/// certificate signed by its own key.
std::string subjectAndIssuer(X509* cert);

/// "2026-12-30 18:01:20 UTC".
std::string timeText(const ASN1_TIME* time);
std::string timeText(std::time_t time);

/// "it is valid from A until B, and the local clock reads C".
std::string validityAgainstClock(X509* cert);

/// Whether the certificate's validity has begun, and not ended, at `now`.
enum class Validity { current, notYetValid, expired };
Validity validityAt(X509* cert, std::time_t now);

/// The DNS and IP entries of the subject alternative names, as
/// "DNS:localhost" and "IP:127.0.0.1", in the certificate's order.
std::vector<std::string> hostNames(X509* cert);

/// The purposes of the extended key usage, by their long names ("TLS Web
/// Client Authentication"); empty when the certificate has no such extension.
std::vector<std::string> extendedKeyUsages(X509* cert);

/// Whether the certificate is signed by its own key.
bool selfSigned(X509* cert);

/// "a", "a and b", "a, b and c" (or another conjunction).
std::string spokenList(const std::vector<std::string>& items, std::string_view conjunction = "and");

}  // namespace secretsclient
