/*
 * Checks through New which CA, certificate and key files make a client, and the exact message for
 * each refusal. The fixture makes a CA and a client identity issued by it; the tests swap, damage
 * or replace their PEM texts one at a time. failure() writes the three texts to a temporary
 * directory, calls New on them and returns the error, or an empty text on success. The last test
 * also covers the order in which the files are judged, and paths that cannot be read.
 */
#include "pkg/secretsclient/key_pair.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include "pkg/pki/pem.h"
#include "pkg/secretsclient/cli.h"
#include "pkg/secretsclient/test_pki.h"
#include "tests/support/process.h"
#include "tests/support/system_messages.h"

namespace secretsclient {
namespace {

using testing::Identity;
using testing::KeyKind;

// googletest builds a new fixture for each test, so identities and files are not shared between
// tests.
class KeyPairFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    auto path = dir_.path() / name;
    testsupport::WriteFile(path, text);
    return path.string();
  }

  // The error of New with these three file contents.
  std::string failure(const std::string& ca, const std::string& cert, const std::string& key) {
    // The three writes may run in any order, as each has a file name of its own.
    auto client = New("https://127.0.0.1", write("ca.crt", ca), write("client.crt", cert),
                      write("client.key", key));
    return client ? "" : client.error().message();
  }

  // The one-letter body will do for blocks that are judged by their label and never decoded.
  static std::string block(const std::string& label, const std::string& der = "x") {
    return pki::EncodePem(label, der);
  }

  // Must stay declared before client_, whose initialiser uses it as issuer; members are
  // initialised in order of declaration.
  Identity ca_ = testing::makeCa("ca");
  Identity client_ = testing::makeClient(ca_);
  testsupport::TempDir dir_;
};

// The PKCS #8 form of the identity's EC key without its public point.
std::string keyPemWithoutPublicPoint(const Identity& identity) {
  // Works on a duplicate, because the setting belongs to the key object and would otherwise change
  // what the shared identity writes from then on.
  EvpPkeyPtr key(EVP_PKEY_dup(identity.key.get()));
  EVP_PKEY_set_int_param(key.get(), OSSL_PKEY_PARAM_EC_INCLUDE_PUBLIC, 0);
  // Serves only to reach keyPem(); it gets no certificate.
  Identity copy;
  copy.key = std::move(key);
  return copy.keyPem();
}

// An identity issued by the given CA that differs from the default profile only in its kind of
// key.
Identity clientWith(const Identity& ca, KeyKind kind) {
  testing::CertProfile profile;
  profile.keyKind = kind;
  return testing::makeIdentity(profile, &ca);
}

TEST_F(KeyPairFiles, LoaderMessages) {
  // New puts this in front of errors from the key pair, so the table holds the loader's own
  // messages.
  const std::string prefix = "could not load client cert/key: ";
  const std::string cert = client_.certPem();
  const std::string key = client_.keyPem();
  Identity rsa = clientWith(ca_, KeyKind::rsa2048);
  Identity ed448 = clientWith(ca_, KeyKind::ed448);
  Identity explicitCurve = clientWith(ca_, KeyKind::p256Explicit);
  // The public point of the client's certificate in a form that no encoding has.
  std::string badPoint = pki::FirstPemBlock(cert)->bytes;
  // The search text has a NUL in it, hence the explicit length of 4. Adding 3 to the match lands
  // on its last byte, which turns from 04 to 05. No length changes, so the certificate still
  // parses and only its public key fails; that is why the expected message is about the algorithm
  // and not a malformed certificate.
  badPoint[badPoint.find(std::string("\x03\x42\x00\x04", 4)) + 3] = '\x05';
  // Needs no certificate: the key is refused by its algorithm before any comparison with one.
  Identity x25519Holder;
  x25519Holder.key = testing::newKey(KeyKind::x25519);
  struct Case {
    std::string cert, key, message;
  } cases[] = {
      {"", key, "tls: failed to find any PEM data in certificate input"},
      {"no pem here\n", key, "tls: failed to find any PEM data in certificate input"},
      {key, cert,
       "tls: failed to find certificate PEM data in certificate input, but did find a private "
       "key; PEM inputs may have been switched"},
      {block("EC PARAMETERS") + block("EC PRIVATE KEY"), key,
       "tls: failed to find \"CERTIFICATE\" PEM block in certificate input after skipping PEM "
       "blocks of the following types: [EC PARAMETERS EC PRIVATE KEY]"},
      {cert, "", "tls: failed to find any PEM data in key input"},
      {cert, cert, "tls: found a certificate rather than a key in the PEM for the private key"},
      {cert, block("EC PARAMETERS") + cert,
       "tls: failed to find PEM block with type ending in \"PRIVATE KEY\" in key input after "
       "skipping PEM blocks of the following types: [EC PARAMETERS CERTIFICATE]"},
      {block("CERTIFICATE", "not der"), key, "x509: malformed certificate"},
      {cert, x25519Holder.keyPem(), "tls: found unknown private key type in PKCS#8 wrapping"},
      {cert, block("PRIVATE KEY", "not der"), "tls: failed to parse private key"},
      {cert, rsa.keyPem(), "tls: private key type does not match public key type"},
      {cert, testing::makeClient(ca_).keyPem(), "tls: private key does not match public key"},
      {ed448.certPem(), key, "tls: unknown public key algorithm"},
      {pki::EncodePem("CERTIFICATE", badPoint), key, "tls: unknown public key algorithm"},
      {ed448.certPem(), ed448.keyPem(), "tls: found unknown private key type in PKCS#8 wrapping"},
      // A key that spells out its curve's parameters names no curve.
      {explicitCurve.certPem(), key, "x509: malformed certificate"},
      {cert, explicitCurve.keyPem(), "tls: failed to parse private key"},
      {cert, explicitCurve.legacyKeyPem(), "tls: failed to parse private key"},
  };
  // The CA is good in each case, so what New reports comes from the key pair.
  for (const auto& c : cases) {
    EXPECT_EQ(failure(ca_.certPem(), c.cert, c.key), prefix + c.message) << c.message;
  }
}

// The counterpart of the table of messages: each pair here must load, so the expected error is
// empty. The last case also has text before the first block, a second certificate, and a
// parameters block that the key search has to step over.
TEST_F(KeyPairFiles, AcceptedKeyForms) {
  Identity rsa = clientWith(ca_, KeyKind::rsa2048);
  Identity ed25519 = clientWith(ca_, KeyKind::ed25519);
  Identity p384 = clientWith(ca_, KeyKind::p384);
  // Names the form in the output when a case fails.
  struct Case {
    std::string what, cert, key;
  } cases[] = {
      {"PKCS #8 P-256", client_.certPem(), client_.keyPem()},
      {"PKCS #8 without the public point", client_.certPem(), keyPemWithoutPublicPoint(client_)},
      {"SEC 1", client_.certPem(), client_.legacyKeyPem()},
      {"PKCS #1", rsa.certPem(), rsa.legacyKeyPem()},
      {"PKCS #8 RSA", rsa.certPem(), rsa.keyPem()},
      {"Ed25519", ed25519.certPem(), ed25519.keyPem()},
      {"P-384", p384.certPem(), p384.keyPem()},
      {"chain and text around", "intro\n" + client_.certPem() + ca_.certPem(),
       "-----BEGIN EC PARAMETERS-----\nBggqhkjOPQMBBw==\n-----END EC PARAMETERS-----\n" +
           client_.legacyKeyPem()},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(ca_.certPem(), c.cert, c.key), "") << c.what;
  // failure() tells only that loading worked, so the pair is parsed directly to see the chain. Of
  // the two certificates the first becomes pair->certificate, which leaves one.
  auto pair = parseClientKeyPair(client_.certPem() + ca_.certPem(), client_.keyPem());
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->chain.size(), 1u);
}

TEST_F(KeyPairFiles, CaFileComesFirstAndAloneCounts) {
  const std::string poolMessage =
      "could not create a CA pool from the CA file " + (dir_.path() / "ca.crt").string();
  std::string withHeaders = ca_.certPem();
  // Goes in right after the BEGIN line; the blank line ends the headers. The certificate inside is
  // unchanged, so the header alone makes loadCaPool pass the block over.
  withHeaders.insert(withHeaders.find('\n') + 1, "Proc-Type: 4,ENCRYPTED\n\n");
  // The key pair is bad too: only the CA failure is reported.
  EXPECT_EQ(failure(client_.keyPem(), "", ""), poolMessage);
  // The key pair texts are empty and would fail as well, so getting the pool message shows that
  // the CA file is judged first.
  EXPECT_EQ(failure(withHeaders, "", ""), poolMessage);
  EXPECT_EQ(failure(block("CERTIFICATE", "junk"), "", ""), poolMessage);
  // A CA whose key spells out its curve's parameters does not parse either.
  testing::CertProfile explicitCa;
  explicitCa.isCa = true;
  // The same curve rule as for client certificates, since loadCaPool decodes its blocks with
  // parseCertificate.
  explicitCa.keyKind = KeyKind::p256Explicit;
  EXPECT_EQ(failure(testing::makeIdentity(explicitCa).certPem(), "", ""), poolMessage);
  // One good block among bad ones is enough.
  EXPECT_EQ(failure(block("CERTIFICATE", "junk") + withHeaders + ca_.certPem(), client_.certPem(),
                    client_.keyPem()),
            "");

  // A CA path that cannot be read gives the bare system message, without the text about creating a
  // pool.
  auto dirAsCa = New("https://h", dir_.path().string(), write("c", client_.certPem()),
                     write("k", client_.keyPem()));
  ASSERT_FALSE(dirAsCa);
  EXPECT_EQ(dirAsCa.error().message(), testsupport::FolderAsFileMessage(dir_.path().string()));
  // An unreadable key file, in contrast, gets the key pair prefix in front of the system message.
  auto missingKey = New("https://h", write("ca", ca_.certPem()), write("c", client_.certPem()),
                        (dir_.path() / "missing").string());
  ASSERT_FALSE(missingKey);
  EXPECT_EQ(missingKey.error().message(),
            "could not load client cert/key: " +
                testsupport::MissingFileMessage((dir_.path() / "missing").string()));
}

}  // namespace
}  // namespace secretsclient
