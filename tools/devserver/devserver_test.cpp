// The dev server run as a subprocess, spoken to over real mutual TLS on
// loopback: the protocol, the store folder, the log and the command line.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/devserver.h"
#include "tests/support/process.h"
#include "tools/devserver/config_hint.h"
#include "tools/devserver/devserver_fixture.h"
#include "tools/devserver/options.h"

namespace devservertest {
namespace {

using testsupport::DevServer;
using testsupport::RunResult;

// Runs each of its tests once per kind of store: false keeps the values in memory, true in a
// folder below the test's own temporary folder.
class DevServerStoreTest : public DevServerTest, public testing::WithParamInterface<bool> {
 protected:
  std::unique_ptr<DevServer> startWithParamStore() {
    return GetParam() ? start(tmp_.path() / "data") : start();
  }
};

TEST_P(DevServerStoreTest, StoresGetsAndDeletesByKey) {
  auto server = startWithParamStore();
  struct Case {
    std::string key;
    std::string value;
  };
  // Keys are base64url: "a2V5" is "key", and "_-8" is the bytes ff ef, using both characters that
  // differ from plain base64. The binary value gives its length, 10, because a string built from
  // the literal alone would end at the NUL byte.
  const Case cases[] = {
      {"a2V5", "hello"},
      {"", "the empty key"},
      {"_-8", std::string("bin\0ary\xff\r\n", 10)},
      {"YQ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + c.key);
    std::string query = "?key=" + c.key;
    // Each key starts out absent and ends deleted, so a value left by an earlier case would show
    // here.
    EXPECT_EQ(request(*server, "GET", query).code, "404");
    EXPECT_EQ(request(*server, "PUT", query, "old").code, "200");
    // The second PUT must replace "old", which the GET below would otherwise return.
    EXPECT_EQ(request(*server, "PUT", query, c.value).code, "200");
    Reply got = request(*server, "GET", query);
    EXPECT_EQ(got.code, "200");
    EXPECT_EQ(got.body, c.value);
    EXPECT_EQ(request(*server, "DELETE", query).code, "200");
    EXPECT_EQ(request(*server, "GET", query).code, "404");
    // Deleting a key that is no longer there also succeeds.
    EXPECT_EQ(request(*server, "DELETE", query).code, "200");
  }
  // Keys are kept apart, also when one is a prefix of another.
  request(*server, "PUT", "?key=YQ", "one");
  // "YQ" is "a" and "YWI" is "ab".
  request(*server, "PUT", "?key=YWI", "two");
  EXPECT_EQ(request(*server, "GET", "?key=YQ").body, "one");
  EXPECT_EQ(request(*server, "GET", "?key=YWI").body, "two");

  // The log shows each key decoded, quoted and escaped.
  std::string log = server->log();
  // The four lines of the first case in one piece, which also checks their order and that nothing
  // is logged between them.
  EXPECT_NE(log.find("GET \"key\" 404\nPUT \"key\" 200\nPUT \"key\" 200\nGET \"key\" 200\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("PUT \"\" 200\n"), std::string::npos) << log;
  // Bytes that are not printable appear as \x escapes, so the key "_-8" is logged as \xff\xef.
  EXPECT_NE(log.find("DELETE \"\\xff\\xef\" 200\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("hello"), std::string::npos) << "a value reached the log";
  EXPECT_EQ(server->stop(), 0);
}

// The suffix names the store in the test's full name, which then ends in /Memory or /Folder.
INSTANTIATE_TEST_SUITE_P(MemoryAndFolder, DevServerStoreTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Folder" : "Memory"; });

TEST_F(DevServerTest, RefusesRequestsWithoutOneValidKey) {
  auto server = start();
  // "" and "?" have no key parameter, unlike "?key=", which is the valid empty key. One character,
  // "a", carries 6 bits, too few for a byte. "YR" would decode to "a" like "YQ", but its unused
  // low bits are not zero. Padding and percent signs are refused too, as are two keys; in
  // "?a=b?key=YQ" the second question mark belongs to the value of a.
  const char* queries[] = {"",          "?",          "?key=a",         "?key=YR",
                           "?key=YQ==", "?key=a%2Bb", "?key=YQ&key=Yg", "?a=b?key=YQ",
                           "?kee=YQ"};
  for (const char* query : queries) {
    EXPECT_EQ(request(*server, "GET", query).code, "400") << query;
    EXPECT_EQ(request(*server, "PUT", query, "v").code, "400") << query;
  }
  // The key is valid here, so the refusal is about the method alone.
  EXPECT_EQ(request(*server, "POST", "?key=YQ", "v").code, "405");
  // "YR" and "YQ==" are near spellings of "YQ"; a lenient decoder would have stored their PUTs
  // under this very key.
  EXPECT_EQ(request(*server, "GET", "?key=YQ").code, "404") << "the refused PUTs stored something";
  // A request without a valid key is logged with a dash in the key's place.
  EXPECT_NE(server->log().find("GET - 400\n"), std::string::npos);
}

// Each refused client leaves one line in the log, with its address and why.
TEST_F(DevServerTest, RequiresAClientCertificateFromTheCa) {
  auto server = start();
  // The log is read back in the order of this table, so the cases must run in that order.
  const std::pair<std::string, std::string> cases[] = {
      {"", "no client certificate"},
      {"stranger", "client certificate not accepted: unable to get local issuer certificate"},
      {"expired", "client certificate not accepted: certificate has expired"},
  };
  for (const auto& [client, reason] : cases) {
    // "000" means that no HTTP answer came at all: the refusal happens in TLS, before any request
    // is looked at.
    EXPECT_EQ(request(*server, "PUT", "?key=YQ", "v", client).code, "000") << client;
  }
  // Connects and hangs up without a byte, which is the fourth refusal the log must show.
  IdleConnection(server->port()).reset();
  EXPECT_EQ(request(*server, "GET", "?key=YQ").code, "404") << "a refused client stored a value";

  std::istringstream log(server->log());
  std::string line;
  for (const auto& [client, reason] : cases) {
    ASSERT_TRUE(std::getline(log, line)) << client;
    // The client's port differs from run to run, so only the text before and after it is compared.
    EXPECT_TRUE(line.starts_with("refused 127.0.0.1:") && line.ends_with(": " + reason)) << line;
  }
  ASSERT_TRUE(std::getline(log, line));
  EXPECT_TRUE(line.ends_with(": the client closed the connection during the TLS handshake"))
      << line;
  ASSERT_TRUE(std::getline(log, line));
  // Being the very next line, it shows that each refused client left one line and no more.
  EXPECT_EQ(line, "GET \"a\" 404");
}

TEST_F(DevServerTest, KeepsTheConnectionForFurtherRequests) {
  auto server = start();
  // Both requests go out in one write, so the server already holds the start of the second while
  // it reads the first, and must not drop it.
  std::string out = rawExchange(*server,
                                "PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
                                "GET /?key=YQ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(out.find("HTTP/1.1 200 OK"), 0u) << out;
  // Searching from offset 1 skips the first status line and finds the second answer's.
  EXPECT_NE(out.find("HTTP/1.1 200 OK", 1), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("\r\n\r\nabc")) << out;
}

TEST_F(DevServerTest, AnswersExpectContinueBeforeTheBody) {
  auto server = start();
  // The client sends the body at once instead of waiting for the interim answer; what counts is
  // that 100 comes ahead of the final 200.
  std::string out = rawExchange(*server,
                                "PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                                "Connection: close\r\nContent-Length: 3\r\n\r\nabc");
  EXPECT_EQ(out.find("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"), 0u) << out;
  EXPECT_EQ(request(*server, "GET", "?key=YQ").body, "abc");
}

TEST_F(DevServerTest, AnswersMalformedRequestsAndGoesOn) {
  auto server = start();
  // The 413 case sends none of the body it announces, so the server has to answer from the headers
  // alone. In the chunked case "ZZ" stands where a hexadecimal chunk size belongs.
  const std::pair<std::string, std::string> cases[] = {
      {"NOT HTTP AT ALL\r\n\r\n", "HTTP/1.1 400"},
      {"GET /?key=YQ HTTP/1.1\r\nHost: x\r\nContent-Length: zz\r\n\r\n", "HTTP/1.1 400"},
      {"PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\n",
       "HTTP/1.1 400"},
      {"GET /?key=YQ HTTP/1.1\r\nX: " + std::string(200000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
      {"PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999999\r\n\r\n", "HTTP/1.1 413"},
      // A body in a coding other than chunked would be stored still coded.
      {"PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
       "3\r\nabc\r\n0\r\n\r\n",
       "HTTP/1.1 501"},
      {"PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 501"},
  };
  for (const auto& [bytes, expected] : cases) {
    // The requests do not ask for "Connection: close", yet this reads until the end: a server that
    // kept the connection open after its error would hold each case for the 20-second read limit.
    std::string out = rawExchange(*server, bytes);
    EXPECT_EQ(out.find(expected), 0u) << bytes.substr(0, 60) << "\n" << out;
  }
  // A body cut short by the client's end of stream stores nothing.
  rawExchange(*server, "PUT /?key=YQ HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc", false);
  EXPECT_EQ(request(*server, "GET", "?key=YQ").code, "404");
  // The key was already decoded when the coding was refused, so the line names it.
  EXPECT_NE(server->log().find("PUT \"a\" 501\n"), std::string::npos) << server->log();
  EXPECT_EQ(server->stop(), 0);
}

// The permission bits of a file or folder, which must not be a link. Windows
// has none to check: there every file counts as private (0600), every folder
// as 0700.
unsigned modeOf(const fs::path& path) {
  // symlink_status looks at the path itself; status would follow a link and hide it.
  fs::file_status status = fs::symlink_status(path);
  EXPECT_TRUE(fs::exists(status)) << path;
  EXPECT_FALSE(fs::is_symlink(status)) << path;
#ifdef _WIN32
  return fs::is_directory(status) ? 0700u : 0600u;
#else
  // The value includes the set-id and sticky bits, so comparing with 0700 or 0600 also rules those
  // out.
  return static_cast<unsigned>(status.permissions());
#endif
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives entries in no set order; sorting lets the tests compare by
  // position.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DevServerTest, KeepsOnePrivateFilePerKeyInTheDataDir) {
  fs::path data = tmp_.path() / "data";
  // 300 characters decode to 225 zero bytes, whose hex form would take 450 characters, more than
  // the 255 that common file systems allow in a name.
  std::string longKey(300, 'A');
  {
    // The block ends this server's life before the folder is inspected and a second server opens
    // it.
    auto server = start(data);
    request(*server, "PUT", "?key=a2V5", "value one");
    request(*server, "PUT", "?key=a2V5", "value two");
    request(*server, "PUT", "?key=", "empty key");
    request(*server, "PUT", "?key=" + longKey, "long key");
    request(*server, "PUT", "?key=Zm9v", "deleted");
    request(*server, "DELETE", "?key=Zm9v");
  }
  EXPECT_EQ(modeOf(data), 0700u);
  std::vector<std::string> names = namesIn(data);
  // Four keys were written and one deleted, and the two PUTs of "a2V5" share a file. ASSERT stops
  // the test here, as the lines below index into the list.
  ASSERT_EQ(names.size(), 3u) << "left-over or missing files";
  // Names are the key's bytes in hex plus ".secret", so the empty key leaves the suffix alone and
  // "key" becomes 6b6579. In byte order '.' sorts before '6' and '6' before '~', which fixes the
  // positions.
  EXPECT_EQ(names[0], ".secret");
  EXPECT_EQ(names[1], "6b6579.secret");
  // The long key gets a name of fixed form instead: 72 characters with a leading '~', which no hex
  // name can start with.
  EXPECT_EQ(names[2].size(), 72u);
  EXPECT_EQ(names[2][0], '~');
  for (const auto& name : names) EXPECT_EQ(modeOf(data / name), 0600u) << name;
  EXPECT_EQ(testsupport::ReadFile(data / "6b6579.secret"), "value two");

  // A new server on the same folder finds what the first one stored.
  auto server = start(data);
  EXPECT_EQ(request(*server, "GET", "?key=a2V5").body, "value two");
  EXPECT_EQ(request(*server, "GET", "?key=").body, "empty key");
  EXPECT_EQ(request(*server, "GET", "?key=" + longKey).body, "long key");
  EXPECT_EQ(request(*server, "GET", "?key=Zm9v").code, "404");
}

// On a file system that ignores case, as Windows' does, names that differ
// only in case are one file; and there a name such as COM1 is a device.
TEST_F(DevServerTest, KeepsKeysApartWhereCaseIsIgnoredAndDeviceNamesAre) {
  auto server = start(tmp_.path() / "data");
  // The first two keys differ only in the case of their last letter, yet decode to "aaa" and
  // "aaG", in hex 616161 and 616147. "COM1" and "LPT1" are valid base64url as well, so files named
  // by the key's text would bear device names.
  const std::pair<std::string, std::string> cases[] = {
      {"YWFh", "aaa"},
      {"YWFH", "aaG"},
      {"COM1", "com1"},
      {"LPT1", "lpt1"},
  };
  for (const auto& [key, value] : cases) {
    EXPECT_EQ(request(*server, "PUT", "?key=" + key, value).code, "200") << key;
  }
  for (const auto& [key, value] : cases)
    EXPECT_EQ(request(*server, "GET", "?key=" + key).body, value);
  // Deleting one key of the pair must leave its twin, which a shared file would not.
  EXPECT_EQ(request(*server, "DELETE", "?key=YWFH").code, "200");
  EXPECT_EQ(request(*server, "GET", "?key=YWFh").body, "aaa");
  EXPECT_EQ(request(*server, "GET", "?key=YWFH").code, "404");
  EXPECT_EQ(namesIn(tmp_.path() / "data").size(), 3u);
}

// A folder that others may read, or that another user owns and so may
// open up at any time, would expose the secrets written into it.
TEST_F(DevServerTest, RefusesADataDirThatIsNotPrivate) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows folders have access lists, not owners and permission bits";
#else
  fs::path shared = tmp_.path() / "shared";
  fs::create_directory(shared);
  // Set explicitly, because the umask decides the mode that create_directory gives.
  fs::permissions(shared, fs::perms(0755));
  fs::path others = tmp_.path() / "others";
  fs::create_directory(others);
  fs::permissions(others, fs::perms(0700));
  std::vector<std::pair<fs::path, std::string> > cases = {{shared, "is open to other users"}};
  // Only root can give a folder away; user 65534 is nobody.
  if (geteuid() == 0 && chown(others.c_str(), 65534, 65534) == 0) {
    cases.emplace_back(others, "belongs to another user; give a folder of your own");
  }
  for (const auto& [data, message] : cases) {
    std::vector<std::string> args = arguments();
    args.insert(args.end(), {"--data-dir", data.string()});
    RunResult result = testsupport::Run(kServer, args);
    // Status 1 is for a start that fails on its files or folders; a bad command line gives 2.
    EXPECT_EQ(result.status, 1) << data;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("data dir " + data.string() + " " + message), std::string::npos)
        << result.err;
  }
  EXPECT_EQ(modeOf(shared), 0755u) << "the server changed a folder it does not own";
#endif
}

// Files named by an earlier version are not read: on a file system that
// ignores case some of them hold another key's value.
TEST_F(DevServerTest, RefusesADataDirInTheEarlierLayout) {
  // A first server creates the folder, with mode 0700, so the later refusal is due to the planted
  // file and not to the permissions.
  fs::path data = tmp_.path() / "data";
  { start(data); }
  testsupport::WriteFile(data / "YWFh", "aaa");
  std::vector<std::string> args = arguments();
  args.insert(args.end(), {"--data-dir", data.string()});
  RunResult result = testsupport::Run(kServer, args);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // Compares the whole of stderr, so a second message would fail the test too.
  EXPECT_EQ(result.err, "keyvane-devserver: data dir " + data.string() +
                            " holds \"YWFh\", a secret in the file layout of an earlier "
                            "keyvane-devserver (named by the key in base64url); store the secrets "
                            "again in a new --data-dir, or empty this one first\n");
  // The refused start neither removed nor renamed the file, and added none.
  EXPECT_EQ(namesIn(data), std::vector<std::string>{"YWFh"});
}

// A write that the server did not finish, because it was killed, leaves its
// temporary file; the next start removes it and keeps the stored secrets.
TEST_F(DevServerTest, RemovesLeftOverTemporaryFilesAtStart) {
  fs::path data = tmp_.path() / "data";
  {
    auto server = start(data);
    EXPECT_EQ(request(*server, "PUT", "?key=YWFh", "kept").code, "200");
  }
  testsupport::WriteFile(data / ".tmp-0123456789abcdef", "partial secret");
  auto server = start(data);
  // The full listing is compared right after the start: the temporary file is gone, and "aaa" is
  // still there as 616161.secret.
  EXPECT_EQ(namesIn(data), std::vector<std::string>{"616161.secret"});
  EXPECT_EQ(request(*server, "GET", "?key=YWFh").body, "kept");
}

TEST_F(DevServerTest, ReportsUnusableTlsFiles) {
  testsupport::WriteFile(tmp_.path() / "junk.pem", "not pem\n");
  const fs::path missing = tmp_.path() / "missing.pem";
  const fs::path junk = tmp_.path() / "junk.pem";
  struct Case {
    fs::path ca, cert, key;
    std::string message;
  };
  // Each case spoils one file and leaves the other two good, so the message must name the right
  // option. In the last one client.key is a sound key that does not belong to server.crt.
  const Case cases[] = {
      {missing, pki_->file("server.crt"), pki_->file("server.key"), "--ca: open "},
      {junk, pki_->file("server.crt"), pki_->file("server.key"), "no certificate found"},
      {pki_->file("ca.crt"), missing, pki_->file("server.key"), "--cert: open "},
      {pki_->file("ca.crt"), pki_->file("server.crt"), junk, "--key " + junk.string()},
      {pki_->file("ca.crt"), pki_->file("server.crt"), pki_->file("client.key"),
       "--key " + pki_->file("client.key").string() + ": "},
  };
  for (const auto& c : cases) {
    // No store folder or port is given; the run must end by itself on the bad file.
    RunResult result = testsupport::Run(
        kServer, {"--ca", c.ca.string(), "--cert", c.cert.string(), "--key", c.key.string()});
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

// The hint after its first line, which names the file's place on this system.
std::string hintBody(const std::string& hint) {
  EXPECT_NE(hint.find("config.yaml for keyvane:\n"), std::string::npos) << hint;
  // If there is no newline, npos + 1 wraps to 0 and the whole hint is returned, so the comparison
  // that follows shows it in full.
  return hint.substr(hint.find('\n') + 1);
}

TEST_F(DevServerTest, PrintsAConfigForKeyvaneBeforeTheReadyLine) {
  auto quoted = [](const fs::path& path) { return devserver::YamlQuoted(path.string()); };
  auto server = start();
  std::string api =
      "api-base: https://127.0.0.1:" + std::to_string(server->port()) + "/v1/secret\n";
  // Equality over the whole rest of the hint means that no placeholder may remain when every file
  // was found.
  EXPECT_EQ(hintBody(server->configHint()),
            api + "ca: " + quoted(pki_->file("ca.crt")) +
                "\nclient-cert: " + quoted(pki_->file("client.crt")) +
                "\nclient-key: " + quoted(pki_->file("client.key")) + "\n");

  // The other CA issued neither the server's certificate nor client.crt.
  DevServer stranger(testsupport::DevServerOptions{kServer, pki_->file("other-ca.crt"),
                                                   pki_->file("server.crt"),
                                                   pki_->file("server.key"), std::nullopt});
  // client.crt and client.key lie beside other-ca.crt too, since all pairs share one folder.
  // Finding them is therefore not enough: the hint has to check who issued the certificate, and
  // falls back to placeholders here.
  EXPECT_EQ(hintBody(stranger.configHint()),
            "api-base: https://127.0.0.1:" + std::to_string(stranger.port()) +
                "/v1/secret\n# ca: \"/path/to/ca.crt\"  (the CA that issued " +
                pki_->file("server.crt").string() +
                ")\n# client-cert: \"/path/to/client.crt\"  "
                "(issued by " +
                pki_->file("other-ca.crt").string() + ")\n# client-key: \"/path/to/client.key\"\n");
}

TEST_F(DevServerTest, ConfigHintAsksForAnAddressTheCertificateNames) {
  // Calls ConfigHint within the test process, so hosts can be tried that this machine could not
  // listen on.
  devserver::Options options;
  options.caFile = pki_->file("ca.crt").string();
  options.certFile = pki_->file("server.crt").string();
  // The certificate names localhost and 127.0.0.1.
  const std::pair<std::string, std::string> cases[] = {
      {"127.0.0.1", "https://127.0.0.1:8443/"}, {"0.0.0.0", "https://127.0.0.1:8443/"},
      {"[::]", "https://localhost:8443/"},      {"[::1]", "https://localhost:8443/"},
      {"192.0.2.7", "https://192.0.2.7:8443/"},
  };
  for (const auto& [host, expected] : cases) {
    // The environment answers that no variable is set, so the result does not depend on the
    // machine running the test.
    std::string hint = devserver::ConfigHint(
        options, host, 8443, [](std::string_view) { return std::optional<std::string>(); });
    // The leading newline requires api-base to begin a line, so a commented placeholder would not
    // match.
    EXPECT_NE(hint.find("\napi-base: " + expected), std::string::npos) << host << "\n" << hint;
  }
}

TEST(DevServerUsage, RejectsBadCommandLinesWithStatusTwo) {
  // None of these files needs to exist: status 2 below shows that the command line is judged
  // before any file is opened.
  const std::vector<std::string> good = {"--ca", "a", "--cert", "b", "--key", "c"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = good;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // 70000 lies above the highest port, 65535, and "8x" has a valid number only at its start; the
  // latter also covers the --port=value spelling.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "--ca is required"},
      {{"--ca", "a", "--cert", "b"}, "--key is required"},
      {{"--ca"}, "option --ca needs a value"},
      {with({"--bogus", "x"}), "unknown option --bogus"},
      {with({"--port", "70000"}), "invalid port \"70000\""},
      {with({"--port=8x"}), "invalid port \"8x\""},
      {with({"extra"}), "unexpected argument \"extra\""},
  };
  for (const auto& [args, message] : cases) {
    RunResult result = testsupport::Run(kServer, args);
    EXPECT_EQ(result.status, 2) << message;
    // The message must come first on stderr, with the usage text directly below it.
    EXPECT_EQ(result.err.find("keyvane-devserver: " + message + "\nusage: "), 0u) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // Help that was asked for goes to stdout with status 0, whereas the usage after an error goes to
  // stderr.
  RunResult help = testsupport::Run(kServer, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.find("usage: keyvane-devserver"), 0u);
  // Before the required options are looked at, as --help.
  RunResult version = testsupport::Run(kServer, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, devserver::kVersionLine);
  EXPECT_TRUE(version.out.starts_with("keyvane-devserver ")) << version.out;
  EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace devservertest
