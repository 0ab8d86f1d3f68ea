// The shared OpenSSL handles under their names in this library.
#pragma once

#include "pkg/pki/openssl_handles.h"

namespace secretsclient {

using pki::BignumPtr;
using pki::BioPtr;
using pki::EvpPkeyCtxPtr;
using pki::EvpPkeyPtr;
using pki::OpenSslDeleter;
using pki::ParamBuildPtr;
using pki::ParamsPtr;
using pki::Pkcs8Ptr;
using pki::SslCtxPtr;
using pki::X509Ptr;
using pki::X509StorePtr;

}  // namespace secretsclient
