// What certloom writes, read back with the OpenSSL library: the key file, and
// each profile's fields and encodings down to the DER.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "pkg/pki/pem.h"
#include "tests/certloom/inspect.h"
#include "tests/certloom/run.h"

namespace certloomtest {
namespace {

// Each is a SEQUENCE of 10 bytes (0a) that the 8-byte identifier and its own 2-byte header fill,
// so the algorithm carries no parameters, not even a NULL; comparing the whole hex checks that
// too.
const std::string kSha256WithEcdsa = "300a06082a8648ce3d040302";
const std::string kSha384WithEcdsa = "300a06082a8648ce3d040303";
// Ends in 034200: a BIT STRING of 66 bytes, one for the count of unused bits and 65 for the point
// that Fields::publicPoint holds.
const std::string kP256KeyInfo = "3059301306072a8648ce3d020106082a8648ce3d030107034200";
const std::string kRootCaName =
    "30123110300e06035504031307526f6f74204341";  // CN=Root CA, PrintableString

// Computes the key identifier that the tests expect: SHA-256 over the raw point bytes, not over
// the whole key info, cut to the first 20 bytes (40 hex digits). Those 20 bytes are the 14 in the
// 0414 of the expected extension.
std::string pointSki(const std::string& pointHex) {
  std::string bytes;
  for (std::size_t i = 0; i < pointHex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(pointHex.substr(i, 2), nullptr, 16)));
  }
  return Sha256Hex(bytes).substr(0, 40);
}

// The key is its owner's alone and the certificate for all to read. Windows
// has no permission bits: there both files are only not read-only.
void expectAccess(const std::filesystem::path& path, unsigned posixMode) {
  auto perms = std::filesystem::status(path).permissions();
#ifdef _WIN32
  (void)posixMode;
  EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none)
      << path << " is read-only";
#else
  EXPECT_EQ(static_cast<unsigned>(perms), posixMode) << path;
#endif
}

// Either argument may be null and is then left out. The null cipher leaves the key unencrypted, in
// the PRIVATE KEY form that certloom asks of its first block.
std::string pemOf(X509* cert, EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (cert != nullptr) PEM_write_bio_X509(bio, cert);
  if (key != nullptr) PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio, &data);
  // Copied before BIO_free, since `data` points into the BIO's own buffer.
  std::string pem(data, static_cast<std::size_t>(length));
  BIO_free(bio);
  return pem;
}

// Call it once the public key is set and before signing: "hash" is worked out from the key of
// `cert`, and the signature has to cover the extension. X509_add_ext stores a copy, so the
// extension made here is freed here.
void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// A CA of another tool's making, self-signed with SHA-256 by a key on
// `curve`: its subject's attributes in UTF8String, a subject key identifier
// only when `withKeyId`; written as NAME.crt and an unencrypted NAME.key.
void makeForeignCa(const Folder& folder, const std::string& name, const char* curve,
                   const std::vector<std::pair<const char*, std::string>>& subject,
                   bool withKeyId) {
  EVP_PKEY* key = EVP_EC_gen(curve);
  ASSERT_NE(key, nullptr) << curve;
  X509* cert = X509_new();
  X509_set_version(cert, X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_NAME* names = X509_get_subject_name(cert);
  for (const auto& [field, value] : subject) {
    X509_NAME_add_entry_by_txt(names, field, V_ASN1_UTF8STRING,
                               reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0);
  }
  X509_set_issuer_name(cert, names);
  X509_set_pubkey(cert, key);
  addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  if (withKeyId) addExtension(cert, NID_subject_key_identifier, "hash");
  // Signed last, and with SHA-256 whatever the curve, so a leaf with another hash cannot have
  // taken it from the CA's own signature.
  X509_sign(cert, key, EVP_sha256());
  testsupport::WriteFile(folder / (name + ".crt"), pemOf(cert, nullptr));
  testsupport::WriteFile(folder / (name + ".key"), pemOf(nullptr, key));
  X509_free(cert);
  EVP_PKEY_free(key);
}

// The checks every certificate file of certloom passes.
void expectCommonForm(const Folder& folder, const std::string& name, const Fields& f) {
  SCOPED_TRACE(name);
  std::string crt = testsupport::ReadFile(folder / (name + ".crt"));
  auto block = pki::FirstPemBlock(crt);
  ASSERT_TRUE(block);
  // Encoding the first block again must give the whole file, which rules out text around the
  // block, a second block and other line lengths.
  EXPECT_EQ(crt, pki::EncodePem("CERTIFICATE", block->bytes));
  expectAccess(folder / (name + ".crt"), 0644);
  expectAccess(folder / (name + ".key"), 0600);

  std::string key = testsupport::ReadFile(folder / (name + ".key"));
  ASSERT_EQ(key.size(), 241u);
  auto keyBlock = pki::FirstPemBlock(key);
  ASSERT_TRUE(keyBlock);
  EXPECT_EQ(key, pki::EncodePem("PRIVATE KEY", keyBlock->bytes));
  // These fixed 36 bytes end in 0420, the header of the 32-byte private value. That value fills
  // hex digits 72 to 135, so the next field starts at 136 and the point's coordinates at 148.
  EXPECT_EQ(Hex(keyBlock->bytes).substr(0, 72),
            "308187020100301306072a8648ce3d020106082a8648ce3d030107046d306b0201010420");
  // The key file holds the private half of the certificate's public key.
  EXPECT_EQ(Hex(keyBlock->bytes).substr(136, 12), "a14403420004");
  EXPECT_EQ("04" + Hex(keyBlock->bytes).substr(148), f.publicPoint);

  // The stored version counts from 0: 2 stands for X.509 v3.
  EXPECT_EQ(f.version, 2);
  EXPECT_EQ(f.publicKeyInfoPrefix, kP256KeyInfo);
  EXPECT_EQ(f.publicPoint.substr(0, 2), "04");
  // In hex the serial is tag and length (4 digits) and then its value: at least one byte, so 6
  // digits, and at most 8 bytes, so 20. Digit 4 is the top of the value; 8 or more there would set
  // the sign bit.
  ASSERT_GE(f.serial.size(), 6u);
  EXPECT_LE(f.serial.size(), 20u);
  EXPECT_LT(std::stoi(f.serial.substr(4, 1), nullptr, 16), 8) << "negative serial";
  EXPECT_EQ(f.tbsSignatureAlgorithm, f.outerSignatureAlgorithm);
}

// Skips the 8 characters of "UTCTime ", so that "UTCTime 380301100000Z" gives "38". It holds for
// UTCTime alone: the other label is longer.
std::string yearOf(const std::string& time) { return time.substr(8, 2); }

TEST(ProfilesTest, CaClientAndServer) {
  Folder folder;
  MakeCa(folder);
  ASSERT_EQ(folder
                .certloom({"generate", "client-cert", "--name", "client", "--ca", "ca.crt",
                           "--ca-key", "ca.key", "--common-name", "client one"})
                .status,
            0);
  auto server = folder.certloom({"generate",      "server-cert",
                                 "--name",        "server",
                                 "--ca",          "ca.crt",
                                 "--ca-key",      "ca.key",
                                 "--common-name", "*.example.com",
                                 "--ips",         "127.0.0.1",
                                 "--dns-names",   "localhost",
                                 "--ips",         "::ffff:192.0.2.1",
                                 "--dns-names",   "",
                                 "--ips",         "2001:db8::1"});
  ASSERT_EQ(server.status, 0) << server.err;
  EXPECT_EQ(server.out + server.err, "");

  auto ca = LoadCert(folder / "ca.crt");
  auto client = LoadCert(folder / "client.crt");
  auto leaf = LoadCert(folder / "server.crt");
  // Inspect uses its certificate without a null check, hence ASSERT and not EXPECT.
  ASSERT_TRUE(ca && client && leaf);
  Fields c = Inspect(ca.get()), l = Inspect(client.get()), s = Inspect(leaf.get());
  expectCommonForm(folder, "ca", c);
  expectCommonForm(folder, "client", l);
  expectCommonForm(folder, "server", s);
  std::string ski = pointSki(c.publicPoint);

  struct Row {
    const char* field;
    std::string got, want;
  };
  // The validity is checked by setting the year back and leaving the rest unchanged: a notAfter of
  // 380301100000Z becomes 280301100000Z, which has to equal notBefore to the second. Extensions
  // are compared as one printed list, so their order and critical marks count as well.
  std::vector<Row> caRows = {
      {"signature", c.tbsSignatureAlgorithm, kSha256WithEcdsa},
      {"subject", c.subject, kRootCaName},
      {"issuer", c.issuer, kRootCaName},
      {"notBefore type", c.notBefore.substr(0, 8), "UTCTime "},
      {"notAfter",
       c.notAfter.substr(0, 8) + std::to_string(std::stoi(yearOf(c.notAfter)) - 10) +
           c.notAfter.substr(10),
       c.notBefore},
      {"extensions", testing::PrintToString(c.extensions),
       testing::PrintToString(std::vector<std::string>{"keyUsage! 03020106",
                                                       "basicConstraints! 30060101ff020100",
                                                       "subjectKeyIdentifier 0414" + ski})},
  };
  // The same sum with one year in place of ten. The issuer is compared with the CA's subject as
  // DER, so a change of string type would show.
  std::vector<Row> clientRows = {
      {"signature", l.tbsSignatureAlgorithm, kSha256WithEcdsa},
      {"subject", l.subject,
       "30153113301106035504031"
       "30a636c69656e74206f6e65"},
      {"issuer", l.issuer, c.subject},
      {"notAfter",
       l.notAfter.substr(0, 8) + std::to_string(std::stoi(yearOf(l.notAfter)) - 1) +
           l.notAfter.substr(10),
       l.notBefore},
      {"extensions", testing::PrintToString(l.extensions),
       testing::PrintToString(std::vector<std::string>{
           "keyUsage! 03020780", "extendedKeyUsage 300a06082b06010505070302",
           "basicConstraints! 3000", "authorityKeyIdentifier 30168014" + ski})},
  };
  std::vector<Row> serverRows = {
      {"signature", s.tbsSignatureAlgorithm, kSha256WithEcdsa},
      // A wildcard name is no PrintableString.
      {"subject", s.subject, "30183116301406035504030c0d2a2e6578616d706c652e636f6d"},
      {"issuer", s.issuer, c.subject},
      {"extensions", testing::PrintToString(s.extensions),
       testing::PrintToString(std::vector<std::string>{
           "keyUsage! 03020780", "extendedKeyUsage 300a06082b06010505070301",
           "basicConstraints! 3000", "authorityKeyIdentifier 30168014" + ski,
           "subjectAltName 302b82096c6f63616c686f737482008704"
           "7f000001"
           "8704c0000201"
           "871020010db8000000000000000000000001"})},
  };
  for (const auto& [profile, rows] :
       {std::pair{"ca", caRows}, {"client", clientRows}, {"server", serverRows}}) {
    for (const auto& row : rows) EXPECT_EQ(row.got, row.want) << profile << " " << row.field;
  }
}

TEST(ProfilesTest, CommonNameEncodingAndEmptySubject) {
  Folder folder;
  MakeCa(folder);
  // The common name's string type depends on its characters. The first name stays within
  // PrintableString (tag 13) and has 17 characters, hence 11; "&" or an accented letter moves the
  // name to UTF8String (tag 0c), where the length counts bytes, 8 for the six letters of the third
  // name.
  struct {
    std::string commonName;
    std::vector<std::string> extra;
    std::string subject;
    std::string lastExtension;
  } cases[] = {
      {"A-z 0 '()+,-./:=?",
       {"--dns-names", "a"},
       "301c311a30180603550403131"
       "1" +
           Hex("A-z 0 '()+,-./:=?"),
       "subjectAltName 3003820161"},
      {"R&D",
       {"--dns-names", "a"},
       "300e310c300a06035504030c03" + Hex("R&D"),
       "subjectAltName 3003820161"},
      {"J\xc3\xa9r\xc3\xb4me",
       {"--dns-names", "a"},
       "30133111300f06035504030c08" + Hex("J\xc3\xa9r\xc3\xb4me"),
       "subjectAltName 3003820161"},
      // An empty subject makes the subjectAltName critical.
      {"", {"--ips", "10.1.2.3"}, "3000", "subjectAltName! 300687040a010203"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commonName);
    // Files are created exclusively, so each case needs a name of its own.
    std::string name = "leaf" + std::to_string(n++);
    std::vector<std::string> args = {"generate", "server-cert", "--name",
                                     name,       "--ca",        "ca.crt",
                                     "--ca-key", "ca.key",      "--common-name=" + c.commonName};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto result = folder.certloom(args);
    ASSERT_EQ(result.status, 0) << result.err;
    auto cert = LoadCert(folder / (name + ".crt"));
    ASSERT_TRUE(cert);
    Fields f = Inspect(cert.get());
    EXPECT_EQ(f.subject, c.subject);
    EXPECT_EQ(f.extensions.back(), c.lastExtension);
  }
}

TEST(ProfilesTest, LeafNamedLikeItsCaHasNoAuthorityKeyId) {
  Folder folder;
  MakeCa(folder);
  ASSERT_EQ(folder
                .certloom({"generate", "client-cert", "-n", "same", "--ca", "ca.crt", "--ca-key",
                           "ca.key", "--common-name", "Root CA"})
                .status,
            0);
  auto cert = LoadCert(folder / "same.crt");
  ASSERT_TRUE(cert);
  Fields f = Inspect(cert.get());
  // The names match byte for byte, as in a self-signed certificate, and the authorityKeyIdentifier
  // that the client profile otherwise ends with is gone: three extensions are left, not four.
  EXPECT_EQ(f.subject, f.issuer);
  EXPECT_EQ(f.extensions.size(), 3u);
  EXPECT_EQ(f.extensions.back(), "basicConstraints! 3000");
}

TEST(ProfilesTest, ForeignCaOnP384WithoutSubjectKeyId) {
  Folder folder;
  makeForeignCa(folder, "big", "P-384", {{"CN", "Big CA"}, {"O", "Example"}}, false);
  auto result = folder.certloom({"generate", "server-cert", "--name", "s", "--ca", "big.crt",
                                 "--ca-key", "big.key", "--common-name", "s", "--ips", "::1"});
  ASSERT_EQ(result.status, 0) << result.err;
  auto ca = LoadCert(folder / "big.crt");
  auto leaf = LoadCert(folder / "s.crt");
  ASSERT_TRUE(ca && leaf);
  Fields f = Inspect(leaf.get());
  // SHA-384 follows from the P-384 key of the CA, which signed itself with SHA-256; the leaf's own
  // key stays on P-256.
  EXPECT_EQ(f.tbsSignatureAlgorithm, kSha384WithEcdsa);
  EXPECT_EQ(f.outerSignatureAlgorithm, kSha384WithEcdsa);
  EXPECT_EQ(f.publicKeyInfoPrefix, kP256KeyInfo);
  // The CA's UTF8String name has to be carried over as it is. Encoded anew by the rule for common
  // names, "Big CA" would become a PrintableString.
  EXPECT_EQ(f.issuer, Inspect(ca.get()).subject);
  // This CA has no key identifier for a leaf to refer to, so the list holds no
  // authorityKeyIdentifier.
  EXPECT_EQ(testing::PrintToString(f.extensions),
            testing::PrintToString(std::vector<std::string>{
                "keyUsage! 03020780", "extendedKeyUsage 300a06082b06010505070301",
                "basicConstraints! 3000",
                "subjectAltName 30128710"
                "00000000000000000000000000000001"}));
  EXPECT_EQ(Verify(folder / "big.crt", folder / "s.crt", X509_PURPOSE_SSL_SERVER), "");
}

TEST(ProfilesTest, SignatureAlgorithmFollowsTheCurveOfTheCaKey) {
  Folder folder;
  // P-224 takes SHA-256 like P-256, and the last byte 04 is SHA-512 for P-521; P-384 has a test of
  // its own above.
  struct {
    const char* curve;
    std::string algorithm;
  } cases[] = {
      {"P-224", kSha256WithEcdsa},
      {"P-521", "300a06082a8648ce3d040304"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.curve);
    std::string name = c.curve;
    makeForeignCa(folder, name, c.curve, {{"CN", name}}, true);
    auto result = folder.certloom({"generate", "client-cert", "--name", "leaf" + name, "--ca",
                                   name + ".crt", "--ca-key", name + ".key", "--common-name", "c"});
    ASSERT_EQ(result.status, 0) << result.err;
    auto leaf = LoadCert(folder / ("leaf" + name + ".crt"));
    ASSERT_TRUE(leaf);
    Fields f = Inspect(leaf.get());
    EXPECT_EQ(f.tbsSignatureAlgorithm, c.algorithm);
    EXPECT_EQ(f.outerSignatureAlgorithm, c.algorithm);
    EXPECT_EQ(f.publicKeyInfoPrefix, kP256KeyInfo);
    // Checks that the signature holds under the CA's key, which the algorithm fields alone do not
    // show.
    EXPECT_EQ(Verify(folder / (name + ".crt"), folder / ("leaf" + name + ".crt"),
                     X509_PURPOSE_SSL_CLIENT),
              "");
  }
}

TEST(ProfilesTest, SerialDrawOfTheLimitIsRejectedAndZeroIsKept) {
  SKIP_WITHOUT_FAULT_SHIM();
  Folder folder;
  // The first draw reads all one bits, which is 2^63 - 1 once the top bit is
  // cleared; the draw after it reads zeros.
  auto result = folder.certloom({"generate", "ca", "--name", "ca", "--common-name", "x"},
                                FaultEnv("serial-limit"));
  ASSERT_EQ(result.status, 0) << result.err;
  auto cert = LoadCert(folder / "ca.crt");
  ASSERT_TRUE(cert);
  // Tag 02, length 01, value 00: the zero of the second draw is accepted as a serial. Had the
  // first draw been kept, the field would read 0208 followed by 7fffffffffffffff.
  EXPECT_EQ(Inspect(cert.get()).serial, "020100");
  EXPECT_EQ(Verify(folder / "ca.crt", folder / "ca.crt"), "");
}

TEST(ProfilesTest, LeavesVerifyAgainstTheCaForTheirPurpose) {
  Folder folder;
  MakeCa(folder);
  ASSERT_EQ(folder
                .certloom({"generate", "client-cert", "-n", "client", "--ca", "ca.crt", "--ca-key",
                           "ca.key", "--common-name", "client"})
                .status,
            0);
  ASSERT_EQ(folder
                .certloom({"generate", "server-cert", "-n", "server", "--ca", "ca.crt", "--ca-key",
                           "ca.key", "--common-name", "server", "--dns-names", "localhost"})
                .status,
            0);
  const auto ca = folder / "ca.crt", client = folder / "client.crt", server = folder / "server.crt";
  // An empty text means verified, so a failure here prints OpenSSL's reason.
  EXPECT_EQ(Verify(ca, client, X509_PURPOSE_SSL_CLIENT, true), "");
  EXPECT_EQ(Verify(ca, server, X509_PURPOSE_SSL_SERVER, true), "");
  // Each leaf is refused for the other purpose.
  EXPECT_EQ(Verify(ca, client, X509_PURPOSE_SSL_SERVER), "unsuitable certificate purpose");
  EXPECT_EQ(Verify(ca, server, X509_PURPOSE_SSL_CLIENT), "unsuitable certificate purpose");
}

}  // namespace
}  // namespace certloomtest
