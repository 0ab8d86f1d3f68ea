/*
 * Turns a PKCS #8 structure into a key, first by reading the usual EC form directly and, if that
 * gives nothing, through OpenSSL's general decoder. The direct path checks algorithm and curve,
 * picks scalar and point out of the inner DER and has the library build a key from them. Null from
 * that path means "not this form" rather than "bad key", so its checks can be strict without
 * losing a key that the decoder would take.
 */
#include "pkg/pki/ec_private_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/param_build.h>

#include <algorithm>
#include <cstddef>
#include <optional>

#include "pkg/pki/der.h"
#include "pkg/pki/ec_curve.h"

namespace pki {
namespace {

using der::Bytes;

constexpr der::Tag kParameters = der::ContextConstructed(0);
constexpr der::Tag kPublicKey = der::ContextConstructed(1);

// Views into the PKCS #8 structure's own bytes, not copies, so that structure must outlive them.
struct EcPrivateKey {
  Bytes scalar;
  Bytes point;
};

// ECPrivateKey: version 1, the scalar, the curve (absent, or the one of
// the PKCS #8 algorithm) and the public point, with nothing after it. Only
// minimal definite lengths count: whatever this refuses goes to the general
// decoder, which accepts more.
std::optional<EcPrivateKey> readEcPrivateKey(Bytes der, const ASN1_OBJECT* curve) {
  der::Reader in(der);
  auto body = in.Enter(der::kSequence);
  if (!body || !in.AtEnd()) return std::nullopt;
  auto version = body->Take(der::kInteger);
  if (!version || version->size() != 1 || (*version)[0] != 1) return std::nullopt;
  auto scalar = body->Take(der::kOctetString);
  if (!scalar) return std::nullopt;
  // An absent field is fine and consumes nothing; a present one must hold exactly the outer
  // curve's OID.
  if (body->NextIs(kParameters)) {
    auto parameters = body->Enter(kParameters);
    auto oid = parameters ? parameters->Take(der::kOid) : std::nullopt;
    if (!oid || !parameters->AtEnd()) return std::nullopt;
    Bytes wanted(OBJ_get0_data(curve), OBJ_length(curve));
    // Given both ends, std::equal treats different lengths as unequal instead of reading past the
    // shorter one.
    if (!std::equal(oid->begin(), oid->end(), wanted.begin(), wanted.end())) return std::nullopt;
  }
  auto publicKey = body->Enter(kPublicKey);
  if (!publicKey || !body->AtEnd()) return std::nullopt;
  auto bits = publicKey->Take(der::kBitString);
  // The first byte of a bit string counts its unused bits and must be 0 for whole bytes. An
  // uncompressed P-256 point gives 66 bytes here, of which 65 are kept.
  if (!bits || !publicKey->AtEnd() || bits->size() < 2 || (*bits)[0] != 0) return std::nullopt;
  return EcPrivateKey{*scalar, bits->subspan(1)};
}

EvpPkeyPtr fromParts(int curve, const EcPrivateKey& parts) {
  // A secure BIGNUM makes the parameter builder put its copy of the scalar in secure memory as
  // well.
  BignumPtr scalar(BN_secure_new());
  ParamBuildPtr build(OSSL_PARAM_BLD_new());
  if (!scalar || !build ||
      !BN_bin2bn(parts.scalar.data(), static_cast<int>(parts.scalar.size()), scalar.get()) ||
      OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, OBJ_nid2sn(curve),
                                      0) != 1 ||
      OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get()) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, parts.point.data(),
                                       parts.point.size()) != 1) {
    return nullptr;
  }
  // The builder has only kept pointers so far; the values are copied here, so scalar and point
  // must live until this call.
  ParamsPtr params(OSSL_PARAM_BLD_to_param(build.get()));
  EvpPkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1) {
    return nullptr;
  }
  return EvpPkeyPtr(key);
}

}  // namespace

EvpPkeyPtr EcKeyFromPkcs8(const PKCS8_PRIV_KEY_INFO* info) {
  const ASN1_OBJECT* algorithm = nullptr;
  const unsigned char* data = nullptr;
  int length = 0;
  const X509_ALGOR* algorithmInfo = nullptr;
  if (PKCS8_pkey_get0(&algorithm, &data, &length, &algorithmInfo, info) != 1 ||
      OBJ_obj2nid(algorithm) != NID_X9_62_id_ecPublicKey || length <= 0) {
    return nullptr;
  }
  int parameterType = 0;
  const void* parameter = nullptr;
  X509_ALGOR_get0(nullptr, &parameterType, &parameter, algorithmInfo);
  // Explicit parameters come as a sequence, not an object. The cast below is valid only after this
  // check.
  if (parameterType != V_ASN1_OBJECT) return nullptr;
  const auto* curveObject = static_cast<const ASN1_OBJECT*>(parameter);
  int curve = OBJ_obj2nid(curveObject);
  const NistCurve* nist = FindNistCurve(curve);
  auto parts = readEcPrivateKey(Bytes(data, static_cast<std::size_t>(length)), curveObject);
  // The scalar must have the full width of the group order, 66 bytes on P-521, leading zeros
  // included.
  if (nist == nullptr || !parts || parts->scalar.size() != nist->scalarSize) return nullptr;
  return fromParts(curve, *parts);
}

EvpPkeyPtr KeyFromPkcs8(const PKCS8_PRIV_KEY_INFO& info) {
  // Whatever the direct reading queued stays out of the general decoder's reasons.
  ERR_set_mark();
  EvpPkeyPtr key = EcKeyFromPkcs8(&info);
  // Drops only the errors queued since the mark; older ones stay. It runs before the general
  // decoder, so that decoder's reasons remain for the caller.
  ERR_pop_to_mark();
  if (key) return key;
  return EvpPkeyPtr(EVP_PKCS82PKEY(&info));
}

}  // namespace pki
