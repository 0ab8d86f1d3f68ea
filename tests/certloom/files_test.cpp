// certloom's failures, exit statuses and artifact files.
#include <gtest/gtest.h>

#include "tests/certloom/inspect.h"
#include "tests/certloom/run.h"
#include "tests/support/system_messages.h"

namespace certloomtest {
namespace {

using Files = std::vector<std::string>;

// Joined to "open NAME: " in the checks below, so the system's reason is worded in one place.
const std::string kExists = testsupport::FileExistsReason();

// The shell's report of an action's error starts the output; the message comes
// once more on the last line.
void expectActionError(const testsupport::RunResult& r, const std::string& message) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Both ends are anchored and the usage text between them is left open, so a change of the flags'
  // help does not break the callers.
  EXPECT_TRUE(r.err.starts_with("Error: " + message + "\nUsage:\n")) << r.err;
  EXPECT_TRUE(r.err.ends_with("\n\n" + message + "\n")) << r.err;
}

TEST(FailuresTest, LeafChecksRunInOrderAndWriteNothing) {
  Folder folder;
  MakeCa(folder);
  MakeCa(folder, "other", "Other CA");
  testsupport::WriteFile(folder / "text.key", "not a key\n");
  const std::string cn = "--common-name=leaf";
  struct {
    const char* name;
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {"CA file first",
       {"--ca", "missing.crt", "--ca-key", "text.key", "--ips", "1.2.3.04"},
       testsupport::MissingFileMessage("missing.crt")},
      {"CA key before the addresses",
       {"--ca", "ca.crt", "--ca-key", "text.key", "--ips", "1.2.3.04"},
       "file was not PEM or first block wasn't PRIVATE KEY"},
      {"key file given as the CA",
       {"--ca", "ca.key", "--ca-key", "ca.key", "--dns-names", "x"},
       "file was not PEM or first block wasn't CERTIFICATE"},
      {"leading zero",
       {"--ca", "ca.crt", "--ca-key", "ca.key", "--ips", "::1", "--ips", "192.168.001.1"},
       "ip 192.168.001.1 is invalid"},
      {"zone",
       {"--ca", "ca.crt", "--ca-key", "ca.key", "--ips", "fe80::1%eth0"},
       "ip fe80::1%eth0 is invalid"},
      {"no splitting at commas",
       {"--ca", "ca.crt", "--ca-key", "ca.key", "--ips", "1.2.3.4,5.6.7.8"},
       "ip 1.2.3.4,5.6.7.8 is invalid"},
      {"key of another CA",
       {"--ca", "ca.crt", "--ca-key", "other.key", "--dns-names", "x"},
       "the CA private key does not match the public key of the CA certificate"},
      {"DNS name outside ASCII",
       {"--ca", "ca.crt", "--ca-key", "ca.key", "--dns-names", "b\xc3\xbc.example"},
       "DNS name \"b\xc3\xbc.example\" cannot be encoded as an IA5String"},
#ifndef _WIN32  // A Windows command line is UTF-16: invalid UTF-8 cannot reach certloom there.
      {"common name not UTF-8",
       {"--ca", "ca.crt", "--ca-key", "ca.key", "--dns-names", "x", "--common-name=a\xff"},
       "common name \"a\\xff\" is not valid UTF-8"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"generate", "server-cert", "-n", "leaf", cn};
    // The case's options come after `cn`, so in the last case the second --common-name wins: the
    // message quotes a\xff and not leaf.
    args.insert(args.end(), c.options.begin(), c.options.end());
    expectActionError(folder.certloom(args), c.message);
    // The cases share the folder, so a leaf file written by one would also fail this check in the
    // cases after it.
    EXPECT_EQ(folder.files(), (Files{"ca.crt", "ca.key", "other.crt", "other.key", "text.key"}));
  }
  expectActionError(folder.certloom({"generate", "client-cert", "-n", "leaf", cn, "--ca",
                                     "other.crt", "--ca-key", "ca.key"}),
                    "the CA private key does not match the public key of the CA certificate");
#ifndef _WIN32
  // C0 AF is an overlong form of "/" (2F), which UTF-8 forbids although its bits decode to a
  // character.
  expectActionError(folder.certloom({"generate", "ca", "-n", "leaf", "--common-name", "\xc0\xaf"}),
                    "common name \"\\xc0\\xaf\" is not valid UTF-8");
#endif
  EXPECT_EQ(folder.files().size(), 5u);
}

TEST(FilesTest, CreationIsExclusive) {
  Folder folder;
  MakeCa(folder);
  std::string crt = testsupport::ReadFile(folder / "ca.crt");
  std::string key = testsupport::ReadFile(folder / "ca.key");
  const std::vector<std::string> again = {"generate",      "ca",  "--name", "ca",
                                          "--common-name", "Root"};

  // A second run fails on ca.crt and leaves the first run's files alone.
  auto second = folder.certloom(again);
  // Both files exist here; the message names ca.crt because the certificate is opened first.
  expectActionError(second, "open ca.crt: " + kExists);
  EXPECT_EQ(testsupport::ReadFile(folder / "ca.crt"), crt);
  EXPECT_EQ(testsupport::ReadFile(folder / "ca.key"), key);

  // With only ca.key there, ca.crt is written and the run fails on ca.key.
  std::filesystem::remove(folder / "ca.crt");
  expectActionError(folder.certloom(again), "open ca.key: " + kExists);
  // The certificate now comes from this run and the key from the first, since a failed run does
  // not take back what it wrote.
  EXPECT_NE(testsupport::ReadFile(folder / "ca.crt"), crt);
  EXPECT_EQ(testsupport::ReadFile(folder / "ca.key"), key);

  // A folder in the way of the key fails the run after the certificate is written.
  std::filesystem::create_directory(folder / "f.key");
  expectActionError(folder.certloom({"generate", "ca", "-n", "f", "--common-name", "x"}),
                    "open f.key: " + kExists);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "f.key"));
  // A certificate that parses shows that the file was written in full, not just created.
  EXPECT_NE(LoadCert(folder / "f.crt"), nullptr);

#ifndef _WIN32  // Windows links need a privilege that a test cannot count on.
  // A link at the target is not followed, dangling or not.
  std::filesystem::create_symlink("elsewhere.crt", folder / "l.crt");
  // The link dangles, so a test for existence, which follows links, would find nothing in the way;
  // exclusive creation refuses the name itself.
  expectActionError(folder.certloom({"generate", "ca", "-n", "l", "--common-name", "x"}),
                    "open l.crt: " + kExists);
  EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere.crt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "l.key"));
#endif
}

TEST(FilesTest, OutputPaths) {
  Folder folder;
  std::filesystem::create_directories(folder / "work" / "out" / "sub");
  const auto work = folder / "work";
  // Runs start in `work`, one level inside `folder`, so that "../c" still lands within it. The
  // options are taken by value because the fixed words are put in front of them.
  auto inWork = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"generate", "ca", "--common-name", "x"});
    return testsupport::Run(CERTLOOM_BIN, args, In(work));
  };
  // An empty output folder means the current one, and a name may hold path steps: out with ../d
  // gives work/d.crt. An empty name leaves just the suffixes, .crt and .key.
  EXPECT_EQ(inWork({"--output-dir", "", "--name", "a"}).status, 0);
  EXPECT_EQ(inWork({"--output-dir", "out//sub/", "--name", "b"}).status, 0);
  EXPECT_EQ(inWork({"--name", "../c"}).status, 0);
  EXPECT_EQ(inWork({"--output-dir", "out", "--name", "../d"}).status, 0);
  EXPECT_EQ(inWork({"--name="}).status, 0);
  for (const char* path :
       {"work/a.crt", "work/a.key", "work/out/sub/b.crt", "work/out/sub/b.key", "c.crt", "c.key",
        "work/d.crt", "work/d.key", "work/.crt", "work/.key"}) {
    EXPECT_TRUE(std::filesystem::exists(folder / path)) << path;
  }

  // Names outside ASCII are the UTF-8 of the command line on every system.
  std::filesystem::create_directory(work / std::filesystem::path(u8"\u00e4rger"));
  EXPECT_EQ(inWork({"--output-dir", "\xc3\xa4rger", "--name", "\xd0\xba\xd0\xbb"}).status, 0);
  // The char8_t literals make the path from UTF-8 whatever the system's narrow encoding; C3 A4
  // above is U+00E4, and D0 BA D0 BB is U+043A U+043B.
  for (const char8_t* path : {u8"\u00e4rger/\u043a\u043b.crt", u8"\u00e4rger/\u043a\u043b.key"}) {
    EXPECT_TRUE(std::filesystem::exists(work / std::filesystem::path(path)));
  }

  auto missing = inWork({"--output-dir", "nowhere", "--name", "e"});
  expectActionError(missing, "open nowhere/e.crt: " + testsupport::NoSuchFolderReason());
  // Output folders are not created on demand, which is why the test makes its own beforehand.
  EXPECT_FALSE(std::filesystem::exists(work / "nowhere"));
}

TEST(FilesTest, FailedWriteLeavesTheCertificateFileOnly) {
#ifdef _WIN32
  // Skipping returns from the test, so the /bin/sh run below compiles on Windows but is not
  // reached.
  GTEST_SKIP() << "a write to a new file cannot be made to fail on Windows: it has no file size "
                  "limit; CreationIsExclusive fails a run there after the certificate is written";
#endif
  // The file size limit and the ignored signal both survive exec, so they hold in certloom, which
  // the shell gets as $0.
  Folder folder;
  // No file may grow past 0 bytes; the signal for that is ignored, so write() fails.
  auto result = testsupport::Run(
      "/bin/sh",
      {"-c", "ulimit -f 0; trap '' XFSZ; exec \"$0\" generate ca --name ca --common-name x",
       CERTLOOM_BIN},
      In(folder.dir.path()));
  // Creating an empty file is within a limit of 0 bytes, so the open passes and the first write
  // fails. The empty ca.crt stays and the key file is not begun.
  expectActionError(result, "write ca.crt: File too large");
  EXPECT_EQ(folder.files(), (Files{"ca.crt"}));
}

TEST(FilesTest, FailedCloseIsReportedAndTheFileStays) {
  SKIP_WITHOUT_FAULT_SHIM();
  Folder folder;
  // The key file's close fails after the data went out, as a delayed write error would.
  auto result = folder.certloom({"generate", "ca", "--name", "ca", "--common-name", "x"},
                                FaultEnv("close-key"));
  // The shim fails close() just for paths that end in .key, after really closing the descriptor,
  // so ca.crt passes and the run gets as far as the key.
  expectActionError(result, "close ca.key: Input/output error");
  EXPECT_EQ(folder.files(), (Files{"ca.crt", "ca.key"}));
  // 241 bytes is the whole key file, so the reported error does not come from a short write.
  EXPECT_EQ(testsupport::ReadFile(folder / "ca.key").size(), 241u);
}

// These failures end the run with status 2 and a stack trace, unlike an action's error with its
// status 1 and usage text.
TEST(StopTest, FailuresOfTheRandomSourceAndKeyEncodingStopWithStatus2) {
  SKIP_WITHOUT_FAULT_SHIM();
  Folder folder;
  // Made without a fault, to give the client-cert case a CA to sign with.
  MakeCa(folder);
  struct {
    const char* fault;
    std::vector<std::string> args;
    std::string message;
    Files files;
  } cases[] = {
      {"random",
       {"generate", "ca", "-n", "r", "--common-name", "x"},
       "Could not generate a serial number",
       {"ca.crt", "ca.key"}},
      {"random",
       {"generate", "client-cert", "-n", "r", "--common-name", "x", "--ca", "ca.crt", "--ca-key",
        "ca.key"},
       "Could not generate a serial number",
       {"ca.crt", "ca.key"}},
      // The certificate file is complete on disk when the key cannot be encoded.
      {"encode",
       {"generate", "ca", "-n", "e", "--common-name", "x"},
       "Encoding key: ",
       {"ca.crt", "ca.key", "e.crt"}},
  };
  // The encode case has to be last: the e.crt it leaves in the shared folder would upset the file
  // lists of the others.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto result = folder.certloom(c.args, FaultEnv(c.fault));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("unhandled stop: " + c.message)) << result.err;
    EXPECT_NE(result.err.find("\nstack trace:\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Error:"), std::string::npos) << result.err;
    // Without random bytes the run stops before it creates a file, whereas the encoding failure
    // comes between the two files.
    EXPECT_EQ(folder.files(), c.files);
  }
}

TEST(CommandsTest, StatusesOfHelpAndShellErrors) {
  Folder folder;
  // A bare command prints help on stdout and succeeds, and so does an unknown word after generate;
  // an unknown first word, tested next, is an error.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{}, {"generate"}, {"generate", "foo"}}) {
    auto r = folder.certloom(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out, "");
  }
  auto unknown = folder.certloom({"foo"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(unknown.err.ends_with("\nunknown command \"foo\" for \"certloom\"\n")) << unknown.err;

  // The missing flags are named together in one message, in alphabetical order.
  auto missing = folder.certloom({"generate", "client-cert"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.ends_with(
      "\nrequired flag(s) \"ca\", \"ca-key\", \"common-name\", \"name\" not set\n"))
      << missing.err;
  // Neither a nor b exists, so the message also shows that the flag group is checked before the
  // files are opened.
  auto group = folder.certloom(
      {"generate", "server-cert", "-n", "s", "--ca", "a", "--ca-key", "b", "--common-name", "c"});
  EXPECT_TRUE(
      group.err.ends_with("\nat least one of the flags in the group [ips dns-names] is required\n"))
      << group.err;
  EXPECT_EQ(folder.files(), Files{});

#ifndef _WIN32
  // Help that cannot be written, to a pipe whose reader has gone, is still success.
  testsupport::RunOptions gone = In(folder.dir.path());
  gone.stdoutReaderGone = true;
  EXPECT_EQ(testsupport::Run(CERTLOOM_BIN, {"--help"}, gone).status, 0);
#endif

  // Options may stand before the command words, and extra words are ignored.
  auto early = folder.certloom({"--name", "x", "generate", "ca", "extra", "--common-name", "y"});
  EXPECT_EQ(early.status, 0) << early.err;
  // The exact list shows that "extra" neither names a file nor replaces x.
  EXPECT_EQ(folder.files(), (Files{"x.crt", "x.key"}));
}

}  // namespace
}  // namespace certloomtest
