#include "pkg/secretsclient/redirect.h"

#include <gtest/gtest.h>

#include <string>

namespace secretsclient {
namespace {

using Step = RedirectChain::Step;

RedirectChain chainFrom(std::string_view method, std::optional<std::string_view> body,
                        std::string_view address = "https://u:pw@h/a/b") {
  return RedirectChain(method, parseAddress(address).value(), body);
}

// Each redirect status and some that are not, with the methods a caller
// sends. The method is compared as written: only "GET" and "HEAD" keep theirs
// (and their body) on 301, 302 and 303.
TEST(RedirectChain, StatusAndMethodDecideTheNextRequest) {
  struct Case {
    unsigned status;
    std::string method;
    std::optional<std::string_view> body;
    Step step;
    std::string nextMethod;
    std::optional<std::string_view> nextBody;
  } cases[] = {
      {301, "GET", "x", Step::follow, "GET", "x"},
      {301, "HEAD", "x", Step::follow, "HEAD", "x"},
      {301, "PUT", "x", Step::follow, "GET", std::nullopt},
      {301, "DELETE", "x", Step::follow, "GET", std::nullopt},
      {301, "POST", "x", Step::follow, "GET", std::nullopt},
      {302, "GET", std::nullopt, Step::follow, "GET", std::nullopt},
      {302, "HEAD", "x", Step::follow, "HEAD", "x"},
      {302, "PUT", "x", Step::follow, "GET", std::nullopt},
      {302, "PUT", "", Step::follow, "GET", std::nullopt},
      {302, "DELETE", std::nullopt, Step::follow, "GET", std::nullopt},
      {303, "GET", "x", Step::follow, "GET", "x"},
      {303, "HEAD", std::nullopt, Step::follow, "HEAD", std::nullopt},
      {303, "PUT", "x", Step::follow, "GET", std::nullopt},
      {303, "DELETE", "x", Step::follow, "GET", std::nullopt},
      {303, "OPTIONS", std::nullopt, Step::follow, "GET", std::nullopt},
      {307, "GET", std::nullopt, Step::follow, "GET", std::nullopt},
      {307, "HEAD", std::nullopt, Step::follow, "HEAD", std::nullopt},
      {307, "PUT", "x", Step::follow, "PUT", "x"},
      {307, "PUT", "", Step::follow, "PUT", ""},
      {307, "DELETE", std::nullopt, Step::follow, "DELETE", std::nullopt},
      {307, "POST", "x", Step::follow, "POST", "x"},
      {308, "GET", std::nullopt, Step::follow, "GET", std::nullopt},
      {308, "HEAD", std::nullopt, Step::follow, "HEAD", std::nullopt},
      {308, "PUT", "x", Step::follow, "PUT", "x"},
      {308, "DELETE", "x", Step::follow, "DELETE", "x"},
      {308, "PATCH", "x", Step::follow, "PATCH", "x"},
      // Methods written in lower case.
      {302, "put", "x", Step::follow, "GET", std::nullopt},
      {303, "get", "x", Step::follow, "GET", std::nullopt},
      {301, "head", std::nullopt, Step::follow, "GET", std::nullopt},
      {307, "put", "x", Step::follow, "put", "x"},
      // Not redirects, with a Location all the same.
      {200, "GET", std::nullopt, Step::respond, "GET", std::nullopt},
      {201, "PUT", "x", Step::respond, "PUT", "x"},
      {300, "GET", std::nullopt, Step::respond, "GET", std::nullopt},
      {304, "GET", std::nullopt, Step::respond, "GET", std::nullopt},
      {305, "PUT", "x", Step::respond, "PUT", "x"},
      {306, "PUT", "x", Step::respond, "PUT", "x"},
      {404, "DELETE", std::nullopt, Step::respond, "DELETE", std::nullopt},
      {500, "PUT", "x", Step::respond, "PUT", "x"},
  };
  for (const auto& c : cases) {
    std::string name = std::to_string(c.status) + " " + c.method;
    auto chain = chainFrom(c.method, c.body);
    auto step = chain.next(c.status, "/next");
    ASSERT_TRUE(step) << name << ": " << step.error().message();
    EXPECT_EQ(*step, c.step) << name;
    EXPECT_EQ(chain.request().method, c.nextMethod) << name;
    EXPECT_EQ(chain.request().body, c.nextBody) << name;
    EXPECT_EQ(chain.request().address.target, c.step == Step::follow ? "/next" : "/a/b") << name;
  }
}

TEST(RedirectChain, ARedirectWithoutLocationEndsTheExchange) {
  for (unsigned status : {301, 302, 303, 307, 308}) {
    auto chain = chainFrom("PUT", "x");
    EXPECT_EQ(chain.next(status, "").value(), Step::respond) << status;
    EXPECT_EQ(chain.request().method, "PUT") << status;
    EXPECT_EQ(chain.request().body, "x") << status;
  }
}

// Each request after the first names the one that was redirected, without its
// user information; the user information itself goes on with the address.
TEST(RedirectChain, RefererIsTheAddressThatRedirected) {
  auto chain = chainFrom("GET", std::nullopt, "https://u:pw@h/a/b?q=1");
  EXPECT_EQ(chain.request().referer, std::nullopt);
  ASSERT_EQ(chain.next(302, "/second").value(), Step::follow);
  EXPECT_EQ(chain.request().referer, "https://h/a/b?q=1");
  ASSERT_EQ(chain.next(307, "https://other:8443/third").value(), Step::follow);
  EXPECT_EQ(chain.request().referer, "https://h/second");
  ASSERT_EQ(chain.next(200, "/ignored").value(), Step::respond);
  EXPECT_EQ(chain.request().referer, "https://h/second");
  EXPECT_EQ(chain.request().address.text, "https://other:8443/third");
}

TEST(RedirectChain, FailuresNameTheCallersMethodAndTheCurrentAddress) {
  auto chain = chainFrom("pUT", "x");
  EXPECT_EQ(chain.errorPrefix(), "Put \"https://u:***@h/a/b\": ");
  ASSERT_EQ(chain.next(303, "/next").value(), Step::follow);
  EXPECT_EQ(chain.request().method, "GET");
  EXPECT_EQ(chain.errorPrefix(), "Put \"https://u:***@h/next\": ");
  auto failed = chain.next(301, "https://h/%zz");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "Put \"https://u:***@h/next\": failed to parse Location header \"https://h/%zz\": "
            "invalid URL syntax (mismatch)");
}

// Ten requests in all: the tenth redirect is not followed. Its Location is
// still parsed first, and the message names the method as the caller wrote it.
TEST(RedirectChain, TenRequestsAtMost) {
  auto chain = chainFrom("DELETE", std::nullopt);
  for (int redirect = 1; redirect < kMaxRequests; ++redirect) {
    ASSERT_EQ(chain.next(302, "/r" + std::to_string(redirect)).value(), Step::follow) << redirect;
  }
  EXPECT_EQ(chain.request().method, "GET");
  EXPECT_EQ(chain.request().address.target, "/r9");
  EXPECT_EQ(chain.next(302, "/r10").error().message(),
            "Delete \"/r10\": stopped after 10 redirects");
  EXPECT_TRUE(chain.next(302, "https://h/%zz")
                  .error()
                  .message()
                  .starts_with("Delete \"https://u:***@h/r9\": failed to parse Location header "));
  EXPECT_EQ(chain.next(200, "/r10").value(), Step::respond);
}

}  // namespace
}  // namespace secretsclient
