#include "pkg/pki/cert.h"

#include <openssl/rand.h>
#include <openssl/x509.h>

#include <array>
#include <string_view>

#include "internal/base/file.h"
#include "pkg/pki/ec_curve.h"
#include "pkg/pki/openssl_error.h"
#include "pkg/pki/pem.h"

namespace pki {
namespace {

constexpr std::string_view kLabel = "CERTIFICATE";
constexpr std::uint64_t kSerialLimit = 0x7fffffffffffffffULL;  // 2^63 - 1, never drawn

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

base::Result<X509Ptr> ParseCertFromFile(const std::string& path) {
  auto data = base::ReadWholeFile(path);
  RETURN_IF_ERROR(data);
  return ParseCertFromPem(*data);
}

base::Result<X509Ptr> ParseCertFromPem(std::string_view pem) {
  auto block = FirstPemBlock(pem);
  if (!block || block->label != kLabel) {
    return base::Fail("file was not PEM or first block wasn't " + std::string(kLabel));
  }
  const auto* at = reinterpret_cast<const unsigned char*>(block->bytes.data());
  const unsigned char* end = at + block->bytes.size();
  X509Ptr certificate(d2i_X509(nullptr, &at, static_cast<long>(block->bytes.size())));
  if (!certificate) return base::Fail(OpensslError("malformed certificate"));
  if (at != end) return base::Fail("malformed certificate: trailing data");
  if (EVP_PKEY* key = X509_get0_pubkey(certificate.get()); key && HasExplicitCurve(*key)) {
    return base::Fail("malformed certificate: unsupported elliptic curve");
  }
  return certificate;
}

}  // namespace pki
