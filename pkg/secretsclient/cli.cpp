#include "pkg/secretsclient/cli.h"

#include "internal/base/base64.h"
#include "pkg/secretsclient/http.h"
#include "pkg/secretsclient/json.h"

namespace secretsclient {
namespace {

constexpr char kNotSucceeded[] = "request did not succeed";

// The one implementation of Client: the base address and the HTTP client
// that every request goes through, both set once.
class serviceClient final : public Client {
 public:
  serviceClient(std::string base, std::unique_ptr<HttpClient> h)
      : base_(std::move(base)), h_(std::move(h)) {}

  base::Result<void> Delete(std::string_view key) override {
    return send("DELETE", key, std::nullopt);
  }

  base::Result<std::string> GetString(std::string_view key) override { return get(key); }

  base::Result<StringList> GetStringArr(std::string_view key) override {
    auto body = get(key);
    RETURN_IF_ERROR(body);
    return DecodeStringArray(*body);
  }

  base::Result<StringMap> GetStringMap(std::string_view key) override {
    auto body = get(key);
    RETURN_IF_ERROR(body);
    return DecodeStringMap(*body);
  }

  base::Result<void> PutString(std::string_view key, std::string_view value) override {
    return put(key, value);
  }

  base::Result<void> PutStringArr(std::string_view key, const StringList& value) override {
    return put(key, EncodeStringArray(value));
  }

  base::Result<void> PutStringMap(std::string_view key, const StringMap& value) override {
    return put(key, EncodeStringMap(value));
  }

 private:
  // The base exactly as given, "?key=" and the key in base64url: no
  // separator is added or removed, whatever the base holds.
  std::string urlFromKey(std::string_view key) const {
    return base_ + "?key=" + base::Base64UrlEncode(key);
  }

  base::Result<std::string> get(std::string_view key) {
    auto response = h_->Do("GET", urlFromKey(key), std::nullopt);
    RETURN_IF_ERROR(response);
    if (response->status() != 200) return base::Fail(kNotSucceeded);
    return response->ReadBody();
  }

  base::Result<void> put(std::string_view key, std::string_view value) {
    return send("PUT", key, value);
  }

  // A write or delete: only the final status counts, the body is not read.
  base::Result<void> send(std::string_view method, std::string_view key,
                          std::optional<std::string_view> body) {
    auto response = h_->Do(method, urlFromKey(key), body);
    RETURN_IF_ERROR(response);
    if (response->status() != 200) return base::Fail(kNotSucceeded);
    return {};
  }

  const std::string base_;
  const std::unique_ptr<HttpClient> h_;
};

}  // namespace

base::Result<std::unique_ptr<Client>> New(std::string_view base, const std::string& caFile,
                                          const std::string& certFile, const std::string& keyFile,
                                          std::chrono::steady_clock::duration timeLimit) {
  auto h = newMTLSClient(caFile, certFile, keyFile, timeLimit);
  RETURN_IF_ERROR(h);
  return std::make_unique<serviceClient>(std::string(base), std::move(*h));
}

}  // namespace secretsclient
