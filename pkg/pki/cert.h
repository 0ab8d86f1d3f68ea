// Certificate serial numbers and reading certificate files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "pkg/pki/openssl_handles.h"

namespace pki {

/// Draws a serial number uniformly from [0, 2^63 - 1) with the secure random
/// source. Throws base::Stop "Could not generate a serial number" when the
/// random source fails.
std::uint64_t NewCertSerialNumber();

/// Reads the first PEM block of the file at `path`, which must be labelled
/// "CERTIFICATE" and hold one X.509 certificate in DER.
base::Result<X509Ptr> ParseCertFromFile(const std::string& path);
/// The same for the text of such a file.
base::Result<X509Ptr> ParseCertFromPem(std::string_view pem);

}  // namespace pki
