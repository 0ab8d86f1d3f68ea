// What certloom writes, read back with OpenSSL: the key file, and each
// profile's fields and encodings down to the DER.
#include <gtest/gtest.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include "pkg/pki/pem.h"
#include "tests/certloom/inspect.h"
#include "tests/certloom/run.h"

namespace certloomtest {
namespace {

const std::string kSha256WithEcdsa = "300a06082a8648ce3d040302";
const std::string kSha384WithEcdsa = "300a06082a8648ce3d040303";
const std::string kP256KeyInfo = "3059301306072a8648ce3d020106082a8648ce3d030107034200";
const std::string kRootCaName = "30123110300e06035504031307526f6f74204341";  // CN=Root CA, PrintableString


std::string pointSki(const std::string& pointHex) {
  std::string bytes;
  for (std::size_t i = 0; i < pointHex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(pointHex.substr(i, 2), nullptr, 16)));
  }
  return Sha256Hex(bytes).substr(0, 40);
}

unsigned modeOf(const std::filesystem::path& path) {
  struct stat s {};
  ::stat(path.c_str(), &s);
  return s.st_mode & 07777;
}

// The checks every certificate file of certloom passes.
void expectCommonForm(const Folder& folder, const std::string& name, const Fields& f) {
  SCOPED_TRACE(name);
  std::string crt = testsupport::ReadFile(folder / (name + ".crt"));
  auto block = pki::FirstPemBlock(crt);
  ASSERT_TRUE(block);
  EXPECT_EQ(crt, pki::EncodePem("CERTIFICATE", block->bytes));
  EXPECT_EQ(modeOf(folder / (name + ".crt")), 0644u);
  EXPECT_EQ(modeOf(folder / (name + ".key")), 0600u);

  std::string key = testsupport::ReadFile(folder / (name + ".key"));
  ASSERT_EQ(key.size(), 241u);
  auto keyBlock = pki::FirstPemBlock(key);
  ASSERT_TRUE(keyBlock);
  EXPECT_EQ(key, pki::EncodePem("PRIVATE KEY", keyBlock->bytes));
  EXPECT_EQ(Hex(keyBlock->bytes).substr(0, 72),
            "308187020100301306072a8648ce3d020106082a8648ce3d030107046d306b0201010420");
  // The key file holds the private half of the certificate's public key.
  EXPECT_EQ(Hex(keyBlock->bytes).substr(136, 12), "a14403420004");
  EXPECT_EQ("04" + Hex(keyBlock->bytes).substr(148), f.publicPoint);

  EXPECT_EQ(f.version, 2);
  EXPECT_EQ(f.publicKeyInfoPrefix, kP256KeyInfo);
  EXPECT_EQ(f.publicPoint.substr(0, 2), "04");
  ASSERT_GE(f.serial.size(), 6u);
  EXPECT_LE(f.serial.size(), 20u);
  EXPECT_LT(std::stoi(f.serial.substr(4, 1), nullptr, 16), 8) << "negative serial";
  EXPECT_EQ(f.tbsSignatureAlgorithm, f.outerSignatureAlgorithm);
}

std::string yearOf(const std::string& time) { return time.substr(8, 2); }

TEST(ProfilesTest, CaClientAndServer) {
  Folder folder;
  MakeCa(folder);
  ASSERT_EQ(folder.certloom({"generate", "client-cert", "--name", "client", "--ca", "ca.crt",
                             "--ca-key", "ca.key", "--common-name", "client one"})
                .status,
            0);
  auto server = folder.certloom({"generate", "server-cert", "--name", "server", "--ca", "ca.crt",
                                 "--ca-key", "ca.key", "--common-name", "*.example.com", "--ips",
                                 "127.0.0.1", "--dns-names", "localhost", "--ips",
                                 "::ffff:192.0.2.1", "--dns-names", "", "--ips", "2001:db8::1"});
  ASSERT_EQ(server.status, 0) << server.err;
  EXPECT_EQ(server.out + server.err, "");

  auto ca = LoadCert(folder / "ca.crt");
  auto client = LoadCert(folder / "client.crt");
  auto leaf = LoadCert(folder / "server.crt");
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
  std::vector<Row> caRows = {
      {"signature", c.tbsSignatureAlgorithm, kSha256WithEcdsa},
      {"subject", c.subject, kRootCaName},
      {"issuer", c.issuer, kRootCaName},
      {"notBefore type", c.notBefore.substr(0, 8), "UTCTime "},
      {"notAfter", c.notAfter.substr(0, 8) + std::to_string(std::stoi(yearOf(c.notAfter)) - 10) +
                       c.notAfter.substr(10),
       c.notBefore},
      {"extensions", testing::PrintToString(c.extensions),
       testing::PrintToString(std::vector<std::string>{
           "keyUsage! 03020106", "basicConstraints! 30060101ff020100",
           "subjectKeyIdentifier 0414" + ski})},
  };
  std::vector<Row> clientRows = {
      {"signature", l.tbsSignatureAlgorithm, kSha256WithEcdsa},
      {"subject", l.subject, "30153113301106035504031" "30a636c69656e74206f6e65"},
      {"issuer", l.issuer, c.subject},
      {"notAfter", l.notAfter.substr(0, 8) + std::to_string(std::stoi(yearOf(l.notAfter)) - 1) +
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
           "subjectAltName 302b82096c6f63616c686f737482008704" "7f000001" "8704c0000201"
           "871020010db8000000000000000000000001"})},
  };
  for (const auto& [profile, rows] : {std::pair{"ca", caRows}, {"client", clientRows}, {"server", serverRows}}) {
    for (const auto& row : rows) EXPECT_EQ(row.got, row.want) << profile << " " << row.field;
  }
}

TEST(ProfilesTest, CommonNameEncodingAndEmptySubject) {
  Folder folder;
  MakeCa(folder);
  struct {
    std::string commonName;
    std::vector<std::string> extra;
    std::string subject;
    std::string lastExtension;
  } cases[] = {
      {"A-z 0 '()+,-./:=?", {"--dns-names", "a"},
       "301c311a30180603550403131" "1" + Hex("A-z 0 '()+,-./:=?"), "subjectAltName 3003820161"},
      {"R&D", {"--dns-names", "a"}, "300e310c300a06035504030c03" + Hex("R&D"), "subjectAltName 3003820161"},
      {"J\xc3\xa9r\xc3\xb4me", {"--dns-names", "a"}, "30133111300f06035504030c08" + Hex("J\xc3\xa9r\xc3\xb4me"),
       "subjectAltName 3003820161"},
      // An empty subject makes the subjectAltName critical.
      {"", {"--ips", "10.1.2.3"}, "3000", "subjectAltName! 300687040a010203"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commonName);
    std::string name = "leaf" + std::to_string(n++);
    std::vector<std::string> args = {"generate", "server-cert", "--name", name, "--ca", "ca.crt",
                                     "--ca-key", "ca.key", "--common-name=" + c.commonName};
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
  ASSERT_EQ(folder.certloom({"generate", "client-cert", "-n", "same", "--ca", "ca.crt", "--ca-key",
                             "ca.key", "--common-name", "Root CA"})
                .status,
            0);
  auto cert = LoadCert(folder / "same.crt");
  ASSERT_TRUE(cert);
  Fields f = Inspect(cert.get());
  EXPECT_EQ(f.subject, f.issuer);
  EXPECT_EQ(f.extensions.size(), 3u);
  EXPECT_EQ(f.extensions.back(), "basicConstraints! 3000");
}

TEST(ProfilesTest, ForeignCaOnP384WithoutSubjectKeyId) {
  Folder folder;
  // A CA of openssl's making: P-384, two attributes in UTF8String, no key identifiers.
  folder.openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-384", "-nodes",
                  "-keyout", "big.key", "-out", "big.crt", "-subj", "/CN=Big CA/O=Example",
                  "-days", "1", "-addext", "subjectKeyIdentifier=none", "-addext",
                  "authorityKeyIdentifier=none"});
  auto result = folder.certloom({"generate", "server-cert", "--name", "s", "--ca", "big.crt",
                                 "--ca-key", "big.key", "--common-name", "s", "--ips", "::1"});
  ASSERT_EQ(result.status, 0) << result.err;
  auto ca = LoadCert(folder / "big.crt");
  auto leaf = LoadCert(folder / "s.crt");
  ASSERT_TRUE(ca && leaf);
  Fields f = Inspect(leaf.get());
  EXPECT_EQ(f.tbsSignatureAlgorithm, kSha384WithEcdsa);
  EXPECT_EQ(f.outerSignatureAlgorithm, kSha384WithEcdsa);
  EXPECT_EQ(f.publicKeyInfoPrefix, kP256KeyInfo);
  EXPECT_EQ(f.issuer, Inspect(ca.get()).subject);
  EXPECT_EQ(testing::PrintToString(f.extensions),
            testing::PrintToString(std::vector<std::string>{
                "keyUsage! 03020780", "extendedKeyUsage 300a06082b06010505070301",
                "basicConstraints! 3000",
                "subjectAltName 30128710" "00000000000000000000000000000001"}));
  folder.openssl({"verify", "-CAfile", "big.crt", "-purpose", "sslserver", "s.crt"});
}

TEST(ProfilesTest, SignatureAlgorithmFollowsTheCurveOfTheCaKey) {
  Folder folder;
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
    folder.openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt",
                    std::string("ec_paramgen_curve:") + c.curve, "-nodes", "-keyout", name + ".key",
                    "-out", name + ".crt", "-subj", "/CN=" + name, "-days", "1"});
    auto result = folder.certloom({"generate", "client-cert", "--name", "leaf" + name, "--ca",
                                   name + ".crt", "--ca-key", name + ".key", "--common-name", "c"});
    ASSERT_EQ(result.status, 0) << result.err;
    auto leaf = LoadCert(folder / ("leaf" + name + ".crt"));
    ASSERT_TRUE(leaf);
    Fields f = Inspect(leaf.get());
    EXPECT_EQ(f.tbsSignatureAlgorithm, c.algorithm);
    EXPECT_EQ(f.outerSignatureAlgorithm, c.algorithm);
    EXPECT_EQ(f.publicKeyInfoPrefix, kP256KeyInfo);
    folder.openssl({"verify", "-CAfile", name + ".crt", "-purpose", "sslclient", "leaf" + name + ".crt"});
  }
}

TEST(ProfilesTest, SerialDrawOfTheLimitIsRejectedAndZeroIsKept) {
  Folder folder;
  // The first draw reads all one bits, which is 2^63 - 1 once the top bit is
  // cleared; the draw after it reads zeros.
  auto result = folder.certloom({"generate", "ca", "--name", "ca", "--common-name", "x"},
                                FaultEnv("serial-limit"));
  ASSERT_EQ(result.status, 0) << result.err;
  auto cert = LoadCert(folder / "ca.crt");
  ASSERT_TRUE(cert);
  EXPECT_EQ(Inspect(cert.get()).serial, "020100");
  folder.openssl({"verify", "-CAfile", "ca.crt", "ca.crt"});
}

TEST(ProfilesTest, LeavesVerifyAgainstTheCaForTheirPurpose) {
  Folder folder;
  MakeCa(folder);
  ASSERT_EQ(folder.certloom({"generate", "client-cert", "-n", "client", "--ca", "ca.crt",
                             "--ca-key", "ca.key", "--common-name", "client"})
                .status,
            0);
  ASSERT_EQ(folder.certloom({"generate", "server-cert", "-n", "server", "--ca", "ca.crt",
                             "--ca-key", "ca.key", "--common-name", "server", "--dns-names",
                             "localhost"})
                .status,
            0);
  folder.openssl({"verify", "-x509_strict", "-CAfile", "ca.crt", "-purpose", "sslclient", "client.crt"});
  folder.openssl({"verify", "-x509_strict", "-CAfile", "ca.crt", "-purpose", "sslserver", "server.crt"});
  // Each leaf is refused for the other purpose.
  auto wrong = testsupport::Run("/usr/bin/openssl",
                                {"verify", "-CAfile", "ca.crt", "-purpose", "sslserver", "client.crt"},
                                In(folder.dir.path()));
  EXPECT_NE(wrong.status, 0);
}

}  // namespace
}  // namespace certloomtest
