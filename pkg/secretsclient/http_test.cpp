#include "pkg/secretsclient/http.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <sstream>

#include "internal/base/base64.h"
#include "pkg/secretsclient/cli.h"
#include "pkg/secretsclient/key_pair.h"
#include "pkg/secretsclient/test_server.h"
#include "pkg/secretsclient/tls_config.h"
#include "tests/support/process.h"

namespace secretsclient {
namespace {

using namespace std::chrono_literals;
using testing::Identity;
using testing::Reply;
using testing::ServerOptions;
using testing::TestServer;

std::string gzip(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Reply raw(std::string bytes, bool close = false) { return Reply{{{0ms, std::move(bytes)}}, close}; }

class Transport : public ::testing::Test {
 protected:
  Transport() {
    caFile_ = write("ca.crt", ca_.certPem());
    certFile_ = write("client.crt", client_.certPem());
    keyFile_ = write("client.key", client_.keyPem());
  }

  std::string write(const std::string& name, const std::string& text) {
    auto path = dir_.path() / name;
    testsupport::WriteFile(path, text);
    return path.string();
  }

  std::unique_ptr<TestServer> serve(TestServer::Handler handler, ServerOptions options = {}) {
    if (!options.identity) options.identity = &server_;
    if (!options.clientCa) options.clientCa = &ca_;
    return std::make_unique<TestServer>(std::move(options), std::move(handler));
  }

  std::unique_ptr<TestServer> answerAll(Reply answer, ServerOptions options = {}) {
    return serve([answer](const auto&, int) { return answer; }, std::move(options));
  }

  // The client as the programs build it, or with a time limit of the test's choosing.
  std::unique_ptr<Client> client(const std::string& base,
                                 std::optional<std::chrono::milliseconds> limit = std::nullopt) {
    auto made = limit ? New(base, caFile_, certFile_, keyFile_, *limit)
                      : New(base, caFile_, certFile_, keyFile_);
    EXPECT_TRUE(made) << made.error().message();
    return std::move(*made);
  }

  // The transport on its own, with a time limit of the test's choosing.
  std::unique_ptr<HttpClient> transport(std::chrono::milliseconds limit) {
    auto pair = loadClientKeyPair(certFile_, keyFile_);
    auto tls = makeClientContext(std::move(loadCaPool(caFile_).value()), std::move(pair.value()),
                                 {caFile_, certFile_});
    return std::make_unique<HttpClient>(std::move(tls.value()), limit);
  }

  // The error of GetString("k") against `base`, or "" on success.
  std::string getFailure(const std::string& base,
                         std::optional<std::chrono::milliseconds> limit = std::nullopt) {
    auto result = client(base, limit)->GetString("k");
    return result ? "" : result.error().message();
  }

  static std::string prefix(const TestServer& server, const char* word = "Get") {
    return std::string(word) + " \"" + server.base() + "?key=aw\": ";
  }

  Identity ca_ = testing::makeCa("ca");
  Identity server_ = testing::makeServer(ca_);
  Identity client_ = testing::makeClient(ca_);
  testsupport::TempDir dir_;
  std::string caFile_, certFile_, keyFile_;
};

std::vector<std::string> headerNames(const testing::ReceivedRequest& request) {
  std::vector<std::string> names;
  for (const auto& header : request.headers) names.push_back(header.first);
  return names;
}

TEST_F(Transport, EachOperationSendsItsWireForm) {
  auto server = answerAll(testing::reply(200, "null"));
  auto c = client(server->base());
  struct Case {
    const char* name;
    std::function<bool(Client&)> call;
    std::string method;
    std::optional<std::string> body;
  } cases[] = {
      {"GetString", [](Client& c) { return c.GetString("k").value() == "null"; }, "GET", {}},
      {"GetStringArr", [](Client& c) { return !c.GetStringArr("k").value(); }, "GET", {}},
      {"GetStringMap", [](Client& c) { return !c.GetStringMap("k").value(); }, "GET", {}},
      {"Delete", [](Client& c) { return c.Delete("k").has_value(); }, "DELETE", {}},
      {"PutString", [](Client& c) { return c.PutString("k", "v\xff").has_value(); }, "PUT",
       "v\xff"},
      {"PutString empty", [](Client& c) { return c.PutString("k", "").has_value(); }, "PUT", ""},
      {"PutStringArr",
       [](Client& c) {
         return c.PutStringArr("k", std::vector<std::string>{"a<b", "x&y", "\xff"}).has_value();
       },
       "PUT", "[\"a\\u003cb\",\"x\\u0026y\",\"\uFFFD\"]"},
      {"PutStringArr absent",
       [](Client& c) { return c.PutStringArr("k", std::nullopt).has_value(); }, "PUT", "null"},
      {"PutStringArr empty",
       [](Client& c) { return c.PutStringArr("k", std::vector<std::string>{}).has_value(); }, "PUT",
       "[]"},
      {"PutStringMap",
       [](Client& c) {
         return c
             .PutStringMap("k",
                           std::map<std::string, std::string>{{"b", "1"}, {"a", "2"}, {"B", "3"}})
             .has_value();
       },
       "PUT", R"({"B":"3","a":"2","b":"1"})"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c_ = cases[i];
    EXPECT_TRUE(c_.call(*c)) << c_.name;
    auto request = server->requests().at(i);
    EXPECT_EQ(request.method, c_.method) << c_.name;
    EXPECT_EQ(request.target, "/?key=aw") << c_.name;
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(server->port()));
    EXPECT_EQ(request.header("User-Agent"), "secretsclient/1.0");
    EXPECT_EQ(request.header("Accept-Encoding"), "gzip");
    std::vector<std::string> expected{"Host", "User-Agent", "Accept-Encoding"};
    if (c_.body) expected.insert(expected.begin() + 2, "Content-Length");
    EXPECT_EQ(headerNames(request), expected) << c_.name;
    EXPECT_EQ(request.body, c_.body.value_or("")) << c_.name;
    if (c_.body) {
      EXPECT_EQ(request.header("Content-Length"), std::to_string(c_.body->size()));
    }
    EXPECT_EQ(request.clientChainLength, 1);
  }
}

TEST_F(Transport, AddressIsBaseQueryAndBase64UrlKey) {
  auto server = answerAll(testing::reply(200));
  struct Case {
    std::string baseTail, key, target;
  } cases[] = {
      {"", "", "/?key="},
      {"", "a", "/?key=YQ"},
      {"/", "ab", "/?key=YWI"},
      {"/v1/", "abc", "/v1/?key=YWJj"},
      {"/v1", "\xfb\xff", "/v1?key=-_8"},
      {"/p?x=1", "a", "/p?x=1?key=YQ"},
      {"/p#frag", "a", "/p"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(client(server->base() + c.baseTail)->GetString(c.key)) << c.baseTail;
    EXPECT_EQ(server->requests().back().target, c.target) << c.baseTail;
  }
}

TEST_F(Transport, UserInformationGoesAsBasicAuthorizationAndNeverInMessages) {
  auto server = answerAll(testing::reply(200));
  std::string base = "https://us%65r:p%40ss@127.0.0.1:" + std::to_string(server->port());
  ASSERT_TRUE(client(base)->GetString("k"));
  EXPECT_EQ(server->requests().at(0).header("Authorization"),
            "Basic " + base::Base64StdEncode("user:p@ss"));

  auto failed = client("http://user:secret@127.0.0.1:1/x")->PutString("k", "v");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "Put \"http://user:***@127.0.0.1:1/x?key=aw\": unsupported protocol scheme \"http\"");
}

TEST_F(Transport, ExchangeFailuresNameMethodAndAddress) {
  struct Case {
    std::string base;
    std::string message;  // a prefix of the whole message
  } cases[] = {
      {"ftp://x", "Delete \"ftp://x?key=aw\": unsupported protocol scheme \"ftp\""},
      {"/relative", "Delete \"/relative?key=aw\": unsupported protocol scheme \"\""},
      {"https:///p", "Delete \"https:///p?key=aw\": no host in request URL"},
      {"https://127.0.0.1:1", "Delete \"https://127.0.0.1:1?key=aw\": connect to 127.0.0.1:1: "},
      {"https://127.0.0.1:99999",
       "Delete \"https://127.0.0.1:99999?key=aw\": invalid port \"99999\""},
      {"https://h/%zz",
       "parse \"https://h/%zz?key=aw\": a \"%\" is not followed by two hexadecimal digits "
       "(a percent-encoded byte)"},
      {"https://h/a b",
       "parse \"https://h/a b?key=aw\": the character \" \" may not stand in an "
       "address; percent-encode it as %20"},
      {"https://h/\xc3\xa4",
       "parse \"https://h/\xc3\xa4?key=aw\": the character \"\xc3\xa4\" may "
       "not stand in an address; percent-encode it as %C3%A4"},
      {"127.0.0.1:42263/v1/secret",
       "parse \"127.0.0.1:42263/v1/secret?key=aw\": no scheme: the address needs \"https://\" in "
       "front"},
      {"[::1]:8443/v1", "parse \"[::1]:8443/v1?key=aw\": no scheme: "},
      {"https://h:port/", "parse \"https://h:port/?key=aw\": invalid port or path after host"},
      {"https://h/\"\n", "parse \"https://h/\\\"\\n?key=aw\": "},
      // An address that does not parse still hides its password.
      {"https://user:pw@h/%zz", "parse \"https://user:***@h/%zz?key=aw\": a \"%\" is not "},
      {"https://user:p w@h/", "parse \"https://user:***@h/?key=aw\": invalid URL syntax"},
      {"https://u:p@ss@h:port/x", "parse \"https://u:***@h:port/x?key=aw\": "},
      {"https://u:@[::1", "parse \"https://u:***@[::1?key=aw\": "},
      {"https://user@h:1:2/%zz", "parse \"https://user@h:1:2/%zz?key=aw\": "},
      {"https://h/p:q@r%zz", "parse \"https://h/p:q@r%zz?key=aw\": "},
  };
  for (const auto& c : cases) {
    auto result = client(c.base)->Delete("k");
    ASSERT_FALSE(result) << c.base;
    EXPECT_TRUE(result.error().message().starts_with(c.message)) << result.error().message();
  }
}

TEST_F(Transport, OnlyStatus200Succeeds) {
  for (int status : {201, 204, 404, 500, 302}) {
    auto statusServer = answerAll(testing::reply(status, status == 204 ? "" : "body"));
    auto c = client(statusServer->base());
    EXPECT_EQ(c->GetString("k").error().message(), "request did not succeed") << status;
    EXPECT_EQ(c->PutString("k", "v").error().message(), "request did not succeed") << status;
    EXPECT_EQ(c->Delete("k").error().message(), "request did not succeed") << status;
  }
  auto empty = answerAll(testing::reply(200));
  EXPECT_EQ(client(empty->base())->GetString("k").value(), "");
}

TEST_F(Transport, ReadsHandBodiesToTheJsonReader) {
  auto server = serve([](const auto& request, int) {
    std::string key = request.target.substr(request.target.find('=') + 1);
    if (key == base::Base64UrlEncode("empty")) return testing::reply(200, "[]");
    if (key == base::Base64UrlEncode("number")) return testing::reply(200, "[1]");
    return testing::reply(200, R"({"k":"1","k":"2"})");
  });
  auto c = client(server->base());
  EXPECT_EQ(c->GetStringArr("empty").value(), std::vector<std::string>{});
  EXPECT_EQ(c->GetStringArr("number").error().message(),
            "json: cannot decode a number at offset 1 as a text");
  EXPECT_EQ(c->GetStringMap("dup").value(), (std::map<std::string, std::string>{{"k", "2"}}));
}

TEST_F(Transport, SeeOtherTurnsAWriteIntoAGetWithoutBody) {
  auto server = serve([](const auto&, int index) {
    return index == 0 ? testing::reply(303, "", "Location: /next\r\n") : testing::reply(200, "x");
  });
  std::string base = "https://u:pw@127.0.0.1:" + std::to_string(server->port()) + "/first";
  ASSERT_TRUE(client(base)->PutString("k", "value"));
  auto requests = server->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].target, "/next");
  EXPECT_EQ(requests[1].body, "");
  EXPECT_FALSE(requests[1].header("Content-Length"));
  EXPECT_EQ(requests[1].header("Referer"), server->base() + "/first?key=aw");
  EXPECT_EQ(requests[1].header("Authorization"), requests[0].header("Authorization"));
  EXPECT_EQ(requests[1].connection, 0);
}

TEST_F(Transport, TemporaryAndPermanentRedirectsRepeatMethodAndBody) {
  for (int status : {307, 308}) {
    auto server = serve([status](const auto&, int index) {
      return index == 0 ? testing::reply(status, "", "Location: ../../../other\r\n")
                        : testing::reply(200);
    });
    ASSERT_TRUE(client(server->base() + "/a/b")->PutString("k", "value")) << status;
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].target, "/other");
    EXPECT_EQ(requests[1].body, "value");
    EXPECT_EQ(requests[1].header("Content-Length"), "5");
  }
}

TEST_F(Transport, TenRequestsAtMost) {
  // Answers with a redirect until `redirects` have been sent.
  auto chain = [](int redirects) {
    return [redirects](const auto&, int index) {
      if (index >= redirects) return testing::reply(200, "end");
      return testing::reply(302, "", "Location: /r" + std::to_string(index + 1) + "\r\n");
    };
  };
  auto nine = serve(chain(9));
  EXPECT_EQ(client(nine->base())->GetString("k").value(), "end");
  EXPECT_EQ(nine->requests().size(), 10u);

  auto endless = serve(chain(1000));
  auto result = client(endless->base())->GetString("k");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Get \"/r10\": stopped after 10 redirects");
  EXPECT_EQ(endless->requests().size(), 10u);
}

TEST_F(Transport, LocationThatDoesNotParseOrIsMissing) {
  auto bad = answerAll(testing::reply(301, "", "Location: https://h/%zz\r\n"));
  auto message = getFailure(bad->base());
  EXPECT_TRUE(
      message.starts_with(prefix(*bad) + "failed to parse Location header \"https://h/%zz\": "))
      << message;
  auto missing = answerAll(testing::reply(302));
  EXPECT_EQ(getFailure(missing->base()), "request did not succeed");
}

// A Location whose resolution has no host is reported as it resolved, not
// as an address that reads as another host.
TEST_F(Transport, LocationWithoutAHostIsNamedAsResolved) {
  auto server =
      answerAll(testing::reply(302, "", "Location: https:.///evil.example:444/steal\r\n"));
  EXPECT_EQ(getFailure(server->base()),
            "Get \"https:/.//evil.example:444/steal\": no host in request URL");
}

TEST_F(Transport, GzipBodiesAreDecompressed) {
  std::string value(100000, 'v');
  std::string packed = gzip(value);
  std::string twoMembers = gzip("ab") + gzip("cd");
  std::string chunked =
      "HTTP/1.1 200 OK\r\nContent-Encoding: GZIP\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (std::size_t at = 0; at < packed.size(); at += 1000) {
    std::string piece = packed.substr(at, 1000);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    chunked += size + piece + "\r\n";
  }
  chunked += "0\r\n\r\n";
  struct Case {
    Reply answer;
    std::string value;
  } cases[] = {
      {testing::reply(200, packed, "Content-Encoding: gzip\r\n"), value},
      {raw(chunked), value},
      {testing::reply(200, twoMembers, "Content-Encoding: gzip\r\n"), "abcd"},
      {testing::reply(200, "", "Content-Encoding: gzip\r\n"), ""},
  };
  for (const auto& c : cases) {
    auto server = answerAll(c.answer);
    auto got = client(server->base())->GetString("k");
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_TRUE(*got == c.value) << got->size() << " bytes: " << got->substr(0, 40);
  }
}

TEST_F(Transport, HostileAnswersEndAsErrors) {
  std::string huge = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(2 << 20, 'a') + "\r\n\r\n";
  std::string packed = gzip("hello world");
  struct Case {
    const char* what;
    Reply answer;
  } cases[] = {
      {"bad status code", raw("HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n")},
      {"not HTTP", raw("garbage\r\n\r\n")},
      {"bad version", raw("HTTP/9 200 OK\r\n\r\n")},
      {"bad chunk size", raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n")},
      {"chunk cut short",
       raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", true)},
      {"truncated body", raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", true)},
      {"two lengths", raw("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab")},
      {"invalid gzip", testing::reply(200, "hello", "Content-Encoding: gzip\r\n")},
      {"truncated gzip",
       testing::reply(200, packed.substr(0, packed.size() - 6), "Content-Encoding: gzip\r\n")},
      {"gzip with trailing junk",
       testing::reply(200, packed + "junk", "Content-Encoding: gzip\r\n")},
      {"huge header", raw(huge)},
      {"one field over 64 KiB",
       raw("HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a') + "\r\nContent-Length: 2\r\n\r\nok")},
      {"a trailer over 64 KiB",
       raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nT: " +
           std::string(70000, 'a') + "\r\n\r\n")},
      {"no answer", Reply{{}, true}},
  };
  for (const auto& c : cases) {
    auto server = answerAll(c.answer);
    auto message = getFailure(server->base());
    EXPECT_TRUE(message.starts_with(prefix(*server))) << c.what << ": " << message;
    EXPECT_GT(message.size(), prefix(*server).size()) << c.what;
  }
}

// A body without a length ends with the connection. Without close_notify it
// may have been cut, so it is no value.
TEST_F(Transport, BodyEndedByTheCloseCountsOnlyWithCloseNotify) {
  Reply notified = raw("HTTP/1.1 200 OK\r\n\r\nuntil-close", true);
  auto server = answerAll(notified);
  auto value = client(server->base())->GetString("k");
  ASSERT_TRUE(value) << value.error().message();
  EXPECT_EQ(*value, "until-close");

  Reply cut = notified;
  cut.closeNotify = false;
  auto truncating = answerAll(cut);
  EXPECT_EQ(getFailure(truncating->base()), prefix(*truncating) + "reading body: stream truncated");
}

// A header field of the request over 64 KiB, here the Authorization of long
// user information, fails the request before it goes out.
TEST_F(Transport, OverlongRequestFieldIsAnError) {
  auto server = answerAll(testing::reply(200, "v"));
  std::string base = server->base();
  base.insert(base.find("//") + 2, std::string(50000, 'u') + ":pw@");
  std::string message = getFailure(base);
  EXPECT_TRUE(message.ends_with("?key=aw\": writing request: field value too large")) << message;
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(Transport, SilentServerIsCutOffAtTheTimeLimit) {
  auto server = answerAll(Reply{{{60s, "HTTP/1.1 200 OK\r\n"}}, false});
  auto result = transport(300ms)->Do("GET", server->base() + "/x", std::nullopt);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(),
            "Get \"" + server->base() +
                "/x\": client time limit exceeded while awaiting response headers");
}

TEST_F(Transport, SlowHeadersAreCutOffAtTheTimeLimit) {
  auto server = answerAll(Reply{{{60s, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}}, false});
  EXPECT_EQ(getFailure(server->base(), 300ms),
            prefix(*server) + "client time limit exceeded while awaiting response headers");
}

// The limit covers the body too; it is long enough here for the handshake and
// the headers to arrive within it.
TEST_F(Transport, SlowBodyIsCutOffAtTheTimeLimit) {
  auto server = answerAll(
      Reply{{{0ms, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcde"}, {60s, "fghij"}}, false});
  EXPECT_EQ(getFailure(server->base(), 1s),
            prefix(*server) + "client time limit exceeded while reading the body");
}

TEST_F(Transport, PeerClosingDuringTheWriteIsAnErrorNotADeath) {
  ServerOptions options;
  options.closeAfterHeaders = true;
  auto server = answerAll(testing::reply(200), options);
  auto result = client(server->base())->PutString("k", std::string(32 << 20, 'x'));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().message().starts_with(prefix(*server, "Put")))
      << result.error().message();
}

TEST_F(Transport, KeptConnectionsAreReusedOrReplaced) {
  // The second answer closes its connection without saying so; the third
  // request then finds it closed and goes out again on a new one.
  auto server = serve([](const auto&, int index) {
    Reply answer = testing::reply(200, "v");
    answer.close = index == 1;
    return answer;
  });
  auto c = client(server->base());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(c->GetString("k")) << i;
  auto requests = server->requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].connection, 0);
  EXPECT_EQ(requests[1].connection, 0);
  EXPECT_EQ(requests[2].connection, 1);
}

class TransportTls : public Transport {};

TEST_F(TransportTls, ServerVerification) {
  Identity otherCa = testing::makeCa("other");
  Identity foreign = testing::makeServer(otherCa);
  testing::CertProfile commonNameOnly;
  commonNameOnly.commonName = "localhost";
  Identity nameless = testing::makeIdentity(commonNameOnly, &ca_);
  testing::CertProfile wrongIp;
  wrongIp.ipAddresses = {"127.0.0.2"};
  wrongIp.dnsNames = {"127.0.0.1"};
  Identity otherIp = testing::makeIdentity(wrongIp, &ca_);
  struct Case {
    const char* what;
    const Identity* identity;
    std::string host;
  } cases[] = {
      {"another CA", &foreign, "127.0.0.1"},
      {"common name only", &nameless, "localhost"},
      {"IP host needs an IP entry", &otherIp, "127.0.0.1"},
  };
  for (const auto& c : cases) {
    ServerOptions options;
    options.identity = c.identity;
    auto server = answerAll(testing::reply(200), options);
    std::string base = server->base(c.host);
    auto message = getFailure(base);
    EXPECT_TRUE(
        message.starts_with("Get \"" + base + "?key=aw\": tls: failed to verify certificate: "))
        << c.what << ": " << message;
    EXPECT_TRUE(server->requests().empty());
  }
}

// A CA file may be a whole bundle: the message names a few of its certificates.
TEST_F(TransportTls, AForeignServerNamesAFewCertificatesOfTheCaFile) {
  std::string bundle;
  for (int i = 0; i < 8; ++i) bundle += testing::makeCa("bundle " + std::to_string(i)).certPem();
  write("ca.crt", bundle);
  Identity otherCa = testing::makeCa("other");
  Identity foreign = testing::makeServer(otherCa);
  ServerOptions options;
  options.identity = &foreign;
  auto server = answerAll(testing::reply(200), options);
  EXPECT_EQ(
      getFailure(server->base()),
      prefix(*server) +
          "tls: failed to verify certificate: the server's certificate \"CN=server\" (issued "
          "by \"CN=other\") is not signed by a CA in the CA file '" +
          caFile_ +
          "', which holds \"CN=bundle 0\", \"CN=bundle 1\", \"CN=bundle 2\", \"CN=bundle 3\", "
          "\"CN=bundle 4\" and 3 more");
}

// The library's own host check refuses a wildcard without two labels after
// it; the handshake still accepts what the matching rule accepts, and no more.
TEST_F(TransportTls, HostCheckInTheHandshakeFollowsTheRule) {
  struct Case {
    std::vector<std::string> dnsNames;
    bool accepted;
  } cases[] = {
      {{"*"}, true},
      {{"local*"}, false},
      {{"*.localhost"}, false},
  };
  for (const auto& c : cases) {
    testing::CertProfile profile;
    profile.commonName = "localhost";
    profile.dnsNames = c.dnsNames;
    Identity identity = testing::makeIdentity(profile, &ca_);
    ServerOptions options;
    options.identity = &identity;
    auto server = answerAll(testing::reply(200), options);
    auto message = getFailure(server->base("localhost"));
    if (c.accepted) {
      EXPECT_EQ(message, "") << c.dnsNames[0];
    } else {
      EXPECT_TRUE(message.find("tls: failed to verify certificate: ") != std::string::npos)
          << c.dnsNames[0] << ": " << message;
    }
  }
}

TEST_F(TransportTls, ServerNameForNamesOnly) {
  auto server = answerAll(testing::reply(200));
  ASSERT_EQ(getFailure(server->base("localhost")), "");
  ASSERT_EQ(getFailure(server->base("127.0.0.1")), "");
  auto requests = server->requests();
  EXPECT_EQ(requests.at(0).serverName, "localhost");
  EXPECT_EQ(requests.at(1).serverName, std::nullopt);
}

TEST_F(TransportTls, TrustedChains) {
  // An intermediate that the server sends, and a second CA in the CA file.
  testing::CertProfile intermediateProfile;
  intermediateProfile.commonName = "intermediate";
  intermediateProfile.isCa = true;
  Identity intermediate = testing::makeIdentity(intermediateProfile, &ca_);
  Identity viaIntermediate = testing::makeServer(intermediate);
  Identity secondCa = testing::makeCa("second");
  Identity fromSecond = testing::makeServer(secondCa);
  write("ca.crt", "comment\n" + secondCa.certPem() + ca_.certPem());
  ServerOptions first;
  first.identity = &viaIntermediate;
  first.chain = {intermediate.cert.get()};
  ServerOptions second;
  second.identity = &fromSecond;
  for (auto& options : {first, second}) {
    auto server = answerAll(testing::reply(200), options);
    EXPECT_EQ(getFailure(server->base()), "");
  }
}

TEST_F(TransportTls, OldTlsIsRefusedAndHttp2NeverOffered) {
  ServerOptions old;
  old.maxVersion = TLS1_1_VERSION;
  auto oldServer = answerAll(testing::reply(200), old);
  auto message = getFailure(oldServer->base());
  EXPECT_TRUE(message.starts_with(prefix(*oldServer) + "tls: handshake failed: ")) << message;

  ServerOptions h2;
  h2.preferHttp2 = true;
  auto h2Server = answerAll(testing::reply(200, "over 1.1"), h2);
  EXPECT_EQ(client(h2Server->base())->GetString("k").value(), "over 1.1");
  EXPECT_EQ(h2Server->requests().at(0).alpnOffered, "");
}

TEST_F(TransportTls, ClientCertificateRule) {
  // The chain of the certificate file goes out whole.
  write("client.crt", client_.certPem() + ca_.certPem());
  auto whole = answerAll(testing::reply(200));
  ASSERT_EQ(getFailure(whole->base()), "");
  EXPECT_EQ(whole->requests().at(0).clientChainLength, 2);
  write("client.crt", client_.certPem());
  // A server that names other authorities gets no certificate.
  ServerOptions others;
  others.acceptedCaName = "somebody else";
  auto picky = answerAll(testing::reply(200), others);
  ASSERT_EQ(getFailure(picky->base()), "");
  EXPECT_EQ(picky->requests().at(0).clientChainLength, 0);
}

TEST_F(TransportTls, ProxyVariablesAreIgnored) {
  auto server = answerAll(testing::reply(200, "direct"));
  for (const char* name : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "HTTP_PROXY"}) {
    testsupport::SetEnv(name, "http://127.0.0.1:1");
  }
  auto result = client(server->base())->GetString("k");
  for (const char* name : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "HTTP_PROXY"}) {
    testsupport::SetEnv(name, std::nullopt);
  }
  EXPECT_EQ(result.value_or("failed"), "direct");
}

// The reader without a connection: an interim answer is passed over, and
// the result does not depend on how the bytes come in.
TEST(ReadResponseBytes, SameWhateverTheReadSize) {
  std::string packed = gzip("hello, world");
  std::string answer =
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"
      "Transfer-Encoding: chunked\r\n\r\n" +
      (std::stringstream() << std::hex << packed.size()).str() + "\r\n" + packed + "\r\n0\r\n\r\n";
  for (std::size_t readSize : {std::size_t{1}, std::size_t{7}, answer.size()}) {
    auto read = readResponseBytes(answer, readSize);
    ASSERT_TRUE(read) << readSize << ": " << read.error().message();
    EXPECT_EQ(read->status, 200u) << readSize;
    EXPECT_EQ(read->body, "hello, world") << readSize;
    auto cut = readResponseBytes(answer.substr(0, answer.size() - 3), readSize);
    EXPECT_FALSE(cut) << readSize;
  }
}

TEST(HostMatching, SubjectAltNameRule) {
  Identity ca = testing::makeCa("ca");
  testing::CertProfile profile;
  profile.commonName = "cn.example";
  profile.dnsNames = {"Exact.Example", "*.localhost", "*.b.example", "x*.partial.example", "*"};
  Identity cert = testing::makeIdentity(profile, &ca);
  struct Case {
    const char* host;
    bool matches;
  } cases[] = {
      {"exact.example", true}, {"EXACT.example.", true},      {"a.localhost", true},
      {"localhost", true},     {"a.b.localhost", false},      {"a.b.example", true},
      {"b.example", false},    {"xy.partial.example", false}, {"cn.example", false},
      {"single", true},        {".localhost", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(certificateNamesHost(cert.cert.get(), c.host), c.matches) << c.host;
  }
}

}  // namespace
}  // namespace secretsclient
