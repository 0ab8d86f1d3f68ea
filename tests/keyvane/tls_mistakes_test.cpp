// The usual mistakes of a mutual-TLS set-up, each a real handshake with the
// dev server on loopback, and the whole message that keyvane ends with: the
// certificate at fault, the file that it came from and the cause. The key
// material comes from certloom, and from openssl where certloom cannot make
// it (dates in the past or the future, no authority key identifier).
#include <gtest/gtest.h>

#include <functional>

#include "tests/keyvane/fixture.h"

namespace keyvanetest {
namespace {

const fs::path kOpenssl = "/usr/bin/openssl";

// openssl ca signs with the dates and extensions given; it wants a database.
constexpr const char* kOpensslCaConfig =
    "[ca]\ndefault_ca = signer\n"
    "[signer]\ndatabase = index.txt\nnew_certs_dir = .\nserial = serial\ndefault_md = sha256\n"
    "policy = anything\nunique_subject = no\n"
    "[anything]\ncommonName = supplied\n"
    "[server]\nsubjectAltName = DNS:localhost,IP:127.0.0.1\nextendedKeyUsage = serverAuth\n"
    "basicConstraints = critical,CA:FALSE\n"
    "[server_without_key_ids]\nsubjectAltName = DNS:localhost,IP:127.0.0.1\n"
    "extendedKeyUsage = serverAuth\nbasicConstraints = critical,CA:FALSE\n"
    "authorityKeyIdentifier = none\nsubjectKeyIdentifier = none\n"
    "[client]\nextendedKeyUsage = clientAuth\nbasicConstraints = critical,CA:FALSE\n";

// Makes the faulty key material below the working directory, which the test empties before each
// case, so folder names such as "anew" can be used again.
class TlsMistakes : public KeyvaneTest {
 protected:
  // A CA and a client certificate in the folder `folder` of the working directory.
  void certloomCaAndClient(const std::string& folder, const std::string& caName) {
    const std::string dir = (work() / folder).string();
    fs::create_directories(dir);
    // Each call makes a new key. Given the name "keyvane test CA", it yields a CA that shares its
    // name with the one in pki() but not its key, which the "anew" cases rely on.
    certloom({"generate", "ca", "--name", "ca", "--common-name", caName, "--output-dir", dir});
    certloom({"generate", "client-cert", "--name", "client", "--common-name", "keyvane test",
              "--ca", dir + "/ca.crt", "--ca-key", dir + "/ca.key", "--output-dir", dir});
  }

  // Hides KeyvaneTest::run within this class; expectTranscript belongs to the base and still
  // starts keyvane. A failed ASSERT returns from this function only, so opensslLeaf would go on to
  // its next step; the ASSERT_NO_FATAL_FAILURE around arrange is what ends the test.
  void run(const fs::path& program, const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    // The bare names in kOpensslCaConfig and in the arguments (index.txt, serial, ca.cnf) are
    // looked up from here, so opensslLeaf creates this folder before its first run.
    options.cwd = work() / "openssl";
    options.env = {{"PATH", "/usr/bin:/bin"}};
    auto result = testsupport::Run(program, args, options);
    ASSERT_EQ(result.status, 0) << result.err;
  }

  // A leaf made by openssl in the folder "openssl" of the working directory:
  // NAME.crt and NAME.key, signed by the CA `caFolder`/ca.crt, valid from
  // `start` until `end` (YYYYMMDDHHMMSSZ), with an extension section of
  // kOpensslCaConfig.
  void opensslLeaf(const std::string& name, const std::string& commonName,
                   const std::string& extensions, const std::string& start, const std::string& end,
                   const fs::path& caFolder) {
    fs::create_directories(work() / "openssl");
    testsupport::WriteFile(work() / "openssl" / "ca.cnf", kOpensslCaConfig);
    // The database has to exist but may be empty. Writing it and the serial number afresh makes
    // each call independent of earlier ones.
    testsupport::WriteFile(work() / "openssl" / "index.txt", "");
    testsupport::WriteFile(work() / "openssl" / "serial", "1000\n");
    // The request carries just the subject and the public key; dates and extensions are added at
    // signing. -nodes leaves the private key unencrypted, so nobody is asked for a passphrase.
    run(kOpenssl, {"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                   "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + commonName});
    // -batch signs without asking for confirmation, and -notext keeps the readable dump out of the
    // .crt file. The program runs in the "openssl" folder, so a relative `caFolder` would be
    // looked up there; the callers pass full paths.
    run(kOpenssl, {"ca",         "-batch",
                   "-config",    "ca.cnf",
                   "-cert",      (caFolder / "ca.crt").string(),
                   "-keyfile",   (caFolder / "ca.key").string(),
                   "-in",        name + ".csr",
                   "-out",       name + ".crt",
                   "-startdate", start,
                   "-enddate",   end,
                   "-notext",    "-extfile",
                   "ca.cnf",     "-extensions",
                   extensions});
  }

  fs::path inWork(const std::string& path) const { return work() / path; }
};

// One faulty set-up and the report expected for it. `config` and `message` are templates, because
// the server's address is known only once `arrange` has started it; `arrange` must therefore
// always start one, even where the mistake lies in config.yaml alone.
struct Mistake {
  const char* what;
  bool needsOpenssl;
  std::function<void()> arrange;  // makes the files and starts the server
  std::string config;             // config.yaml; "{base}" stands for the server's address
  std::string message;            // the failure; "{base}" and "{port}" as above
};

// Works like replaceAll in the fixture but returns the result, so that calls can be nested. `from`
// must not be empty here either.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Each case aims at one fault and leaves the rest of the set-up in order, so that the message can
// come from that fault alone. Relative paths in the configurations are found from the working
// directory, and the messages repeat them as they were written.
TEST_F(TlsMistakes, EachEndsInAMessageThatNamesCertificateFileAndCause) {
  // "aw" is the base64url form of "k", the key that every case asks for.
  const std::string get = "Get \"{base}?key=aw\": ";
  // Starts the messages in which keyvane itself rejects the server's certificate. Where the server
  // does the rejecting, the message continues from `get` instead.
  const std::string verify = get + "tls: failed to verify certificate: ";
  const std::string serverCert = "\"CN=localhost\" (issued by \"CN=keyvane test CA\")";
  const std::string client = "\"CN=keyvane test\" (issued by \"CN=keyvane test CA\")";
  auto standard = [this] { startServer(); };
  // The clock's reading differs from run to run, so it is the one part of the date messages left
  // to {any}.
  const std::string clock = "and the local clock reads {any} UTC";
  const Mistake mistakes[] = {
      {"ca names another CA than the server's", false,
       [&] {
         // The server keeps its usual certificate; only the CA file that keyvane is told to use is
         // foreign.
         certloomCaAndClient("other", "Other CA");
         startServer();
       },
       "api-base: {base}\nca: other/ca.crt\n",
       verify + "the server's certificate " + serverCert +
           " does not lead to a CA in the CA file 'other/ca.crt', which holds \"CN=Other CA\"; "
           "the chain that the server sent ends at \"CN=keyvane test CA\" (self-signed)"},
      {"ca names a CA made anew under the same name", false,
       [&] {
         // The names agree and the keys do not. The message would look contradictory with names
         // alone, hence its last clause about another key.
         certloomCaAndClient("anew", "keyvane test CA");
         startServer();
       },
       "api-base: {base}\nca: anew/ca.crt\n",
       verify + "the server's certificate " + serverCert +
           " does not lead to a CA in the CA file 'anew/ca.crt', which holds \"CN=keyvane test "
           "CA\"; the chain that the server sent ends at \"CN=keyvane test CA\" (self-signed); the "
           "CA file's \"CN=keyvane test CA\" bears the name of the server's CA but has another "
           "key, so it is another CA"},
      {"ca names the client certificate", false, standard,
       "api-base: {base}\nca: {cfg}/client.crt\n",
       verify + "the server's certificate " + serverCert +
           " does not lead to a CA in the CA file '{cfg}/client.crt', which holds \"CN=keyvane "
           "test\" (not a CA certificate); the chain that the server sent ends at \"CN=keyvane "
           "test CA\" (self-signed)"},
      {"client certificate from a CA that the server does not accept", false,
       [&] {
         // config.yaml has no ca line, so the ca.crt in the configuration folder applies and the
         // server's certificate passes. The server names the issuers it accepts, "Other CA" is not
         // among them, and keyvane ends without sending a certificate.
         certloomCaAndClient("other", "Other CA");
         startServer();
       },
       "api-base: {base}\nclient-cert: other/client.crt\nclient-key: other/client.key\n",
       get + "tls: no client certificate was sent: the server accepts only certificates issued "
             "by \"CN=keyvane test CA\", and the client certificate \"CN=keyvane test\" from "
             "'other/client.crt' is issued by \"CN=Other CA\""},
      {"client certificate from a CA of the same name with another key", false,
       [&] {
         // Here the issuer's name is on the server's list, so the certificate is sent, unlike in
         // the case before. The server then finds that its own CA's key did not sign it, and the
         // refusal comes from that side.
         certloomCaAndClient("anew", "keyvane test CA");
         startServer();
       },
       "api-base: {base}\nclient-cert: anew/client.crt\nclient-key: anew/client.key\n",
       get + "tls: the server refused the client certificate " + client +
           " from 'anew/client.crt': the server does not know the CA that signed it: the "
           "server's CA \"CN=keyvane test CA\" bears the same name but has another key"},
      {"the server's certificate as the client certificate", false, standard,
       "api-base: {base}\nclient-cert: " + (pki() / "server.crt").string() +
           "\nclient-key: " + (pki() / "server.key").string() + "\n",
       get + "tls: the server refused the client certificate " + serverCert + " from '" +
           (pki() / "server.crt").string() +
           "': it may not be used by a TLS client: its extended key usage allows only TLS Web "
           "Server Authentication"},
      {"the client certificate as the server's", false,
       [&] { startServerWith(pki() / "client.crt", pki() / "client.key"); }, "api-base: {base}\n",
       verify + "the server's certificate " + client +
           " may not be used by a TLS server: its extended key usage allows only TLS Web Client "
           "Authentication"},
      {"server certificate without the address asked for", false,
       [&] {
         certloom({"generate", "server-cert", "--name", "named", "--common-name", "localhost",
                   "--dns-names", "localhost", "--ca", (pki() / "ca.crt").string(), "--ca-key",
                   (pki() / "ca.key").string(), "--output-dir", work().string()});
         startServerWith(inWork("named.crt"), inWork("named.key"));
       },
       "api-base: {base}\n",
       verify + "the server's certificate " + serverCert +
           " is not for the IP address 127.0.0.1: it names only DNS:localhost"},
      {"a leaf certificate used as a CA", false,
       [&] {
         // The client certificate signs here as if it were a CA, and the configuration names it as
         // the CA file. Issuer and address both fit, which leaves the missing CA mark in its basic
         // constraints as the fault.
         certloom({"generate", "server-cert", "--name", "byleaf", "--common-name", "localhost",
                   "--ips", "127.0.0.1", "--ca", (pki() / "client.crt").string(), "--ca-key",
                   (pki() / "client.key").string(), "--output-dir", work().string()});
         startServerWith(inWork("byleaf.crt"), inWork("byleaf.key"));
       },
       "api-base: {base}\nca: {cfg}/client.crt\n",
       verify + "the certificate \"CN=keyvane test\" from the CA file '{cfg}/client.crt' is not "
                "a CA certificate (its basic constraints do not make it one), so it cannot vouch "
                "for the server's certificate \"CN=localhost\""},
      {"api-base without a scheme", false, standard, "api-base: 127.0.0.1:{port}/v1/secret\n",
       "parse \"127.0.0.1:{port}/v1/secret?key=aw\": no scheme: the address needs \"https://\" in "
       "front"},
      {"expired client certificate", true,
       [&] {
         // Signed by the CA that the server accepts, so only the dates are wrong. 20210101000000Z
         // is the end that the message prints as 2021-01-01 00:00:00 UTC.
         opensslLeaf("client", "keyvane test", "client", "20200101000000Z", "20210101000000Z",
                     pki());
         startServer();
       },
       "api-base: {base}\nclient-cert: openssl/client.crt\nclient-key: openssl/client.key\n",
       get + "tls: the server refused the client certificate " + client +
           " from 'openssl/client.crt': it has expired: it is valid from 2020-01-01 00:00:00 "
           "UTC until 2021-01-01 00:00:00 UTC, " +
           clock},
      {"expired server certificate", true,
       [&] {
         opensslLeaf("server", "localhost", "server", "20200101000000Z", "20210101000000Z", pki());
         startServerWith(inWork("openssl/server.crt"), inWork("openssl/server.key"));
       },
       "api-base: {base}\n",
       verify + "the server's certificate " + serverCert +
           " has expired: it is valid from 2020-01-01 00:00:00 UTC until 2021-01-01 00:00:00 "
           "UTC, " +
           clock},
      {"server certificate not valid yet", true,
       [&] {
         // The start lies far ahead so that the case keeps its meaning; it holds as long as the
         // clock reads earlier than 2099.
         opensslLeaf("server", "localhost", "server", "20990101000000Z", "21000101000000Z", pki());
         startServerWith(inWork("openssl/server.crt"), inWork("openssl/server.key"));
       },
       "api-base: {base}\n",
       verify + "the server's certificate " + serverCert +
           " is not valid yet: it is valid from 2099-01-01 00:00:00 UTC until 2100-01-01 00:00:00 "
           "UTC, " +
           clock},
      {"server certificate signed by another key of the CA's name", true,
       [&] {
         // The leaf names "keyvane test CA" as its issuer but is signed with the new CA's key.
         // Without key identifiers the CA in ca.crt can be matched by name only, so the check gets
         // as far as the signature and fails there. The dates from 2020 to 2099 keep the validity
         // check out of the way.
         certloomCaAndClient("anew", "keyvane test CA");
         opensslLeaf("server", "localhost", "server_without_key_ids", "20200101000000Z",
                     "20990101000000Z", inWork("anew"));
         startServerWith(inWork("openssl/server.crt"), inWork("openssl/server.key"));
       },
       "api-base: {base}\n",
       verify + "the signature on the server's certificate " + serverCert +
           " does not verify with the key of the certificate \"CN=keyvane test CA\" from the CA "
           "file '{cfg}/ca.crt': another key of that name signed it, or the certificate was "
           "altered"},
  };
  bool opensslHere = fs::exists(kOpenssl);
#ifdef _WIN32
  // A Unix program started from Wine reports no exit status to wait for.
  opensslHere = false;
#endif
  for (const Mistake& mistake : mistakes) {
    SCOPED_TRACE(mistake.what);
    // Leaves out this case only; those made by certloom alone still run.
    if (mistake.needsOpenssl && !opensslHere) continue;
    // Removes the files of the case before, so that no case can pass on another's certificates.
    fs::remove_all(work());
    fs::create_directories(work());
    ASSERT_NO_FATAL_FAILURE(mistake.arrange());
    // Read after arrange, since each case starts a new server and its address goes into both
    // templates.
    const std::string base = server().baseUrl();
    const std::string port = std::to_string(server().port());
    // Leaves {any} in place for the comparison in expectTranscript.
    auto fill = [&](const std::string& text) {
      return replaced(replaced(expand(text), "{base}", base), "{port}", port);
    };
    // Replaces the config.yaml that startServer has just written, so each case's template must
    // name the api-base itself.
    writeConfig(fill(mistake.config));
    expectTranscript({{"get", "k"}, "", errorReport("get", fill(mistake.message)), 1});
  }
}

}  // namespace
}  // namespace keyvanetest
