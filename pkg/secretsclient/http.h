// The mutual-TLS HTTP client through which every request goes: HTTP/1.1 over
// TLS, redirects followed, one time limit per exchange.
#pragma once

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "pkg/secretsclient/openssl_handles.h"

namespace secretsclient {

/// The final response of an exchange. Its body may be read once, under the
/// exchange's time limit; a response dropped unread closes its connection.
class HttpResponse {
 public:
  struct State;
  explicit HttpResponse(std::unique_ptr<State> state);
  HttpResponse(HttpResponse&&) noexcept;
  HttpResponse& operator=(HttpResponse&&) noexcept;
  ~HttpResponse();

  unsigned status() const;

  /// Reads the body to its end, decompressed when it came as gzip; the
  /// connection is then kept for reuse.
  base::Result<std::string> ReadBody();

 private:
  std::unique_ptr<State> state_;
};

/// HTTP/1.1 over TLS with the context it is given (the CA pool, the client key
/// pair, the verification settings). One connection at a time, kept open for
/// the next exchange while the server lets it.
class HttpClient {
 public:
  /// `timeLimit` bounds each exchange from its start to the end of its body.
  HttpClient(SslCtxPtr tls, std::chrono::steady_clock::duration timeLimit);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// One exchange: `method` for `address` with `body` (nullopt: none; an
  /// empty text is sent with a length of 0), following redirects: 301, 302
  /// and 303 as a GET without a body, 307 and 308 as sent, 10 requests at
  /// most, the first one included; a redirect without a Location is the
  /// response. Any final status is a response, not an error: the caller
  /// decides what it accepts. The error values: an address that does not
  /// parse ("parse ..."), and a request that failed (connection, TLS, the
  /// time limit, a malformed response, a Location that does not parse, too
  /// many redirects) as `Method "address": ` and the reason, the address
  /// with any password masked. The response must not outlive the client.
  base::Result<HttpResponse> Do(std::string_view method, std::string_view address,
                                std::optional<std::string_view> body);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// A response as the exchange reads it: its status and its body.
struct ReadResponse {
  unsigned status = 0;
  std::string body;
};

/// Reads one response from bytes that have all arrived, handed over at most
/// `readSize` at a time as a connection may split them, with the parser, the
/// limits, the reads and the body reader of an exchange (interim 1xx answers
/// passed over); the error is the reader's reason. For checking the reader
/// without a connection.
base::Result<ReadResponse> readResponseBytes(
    std::string_view bytes, std::size_t readSize = std::numeric_limits<std::size_t>::max());

/// Reads the CA file, then the client key pair, and builds the client with
/// `timeLimit` for each exchange: 10 seconds for the programs, less in tests
/// that wait for it. Sends nothing.
base::Result<std::unique_ptr<HttpClient>> newMTLSClient(
    const std::string& caFile, const std::string& certFile, const std::string& keyFile,
    std::chrono::steady_clock::duration timeLimit = std::chrono::seconds(10));

}  // namespace secretsclient
