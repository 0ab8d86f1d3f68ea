#include "tools/devserver/server.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/file.h"
#include "internal/base/platform.h"
#include "pkg/pki/openssl_handles.h"
#include "tools/devserver/config_hint.h"
#include "tools/devserver/key_name.h"

namespace devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using ErrorCode = beast::error_code;
using Response = http::response<http::span_body<const char>>;

constexpr std::uint64_t kBodyLimit = 256ull * 1024 * 1024;
constexpr auto kHandshakeTimeout = std::chrono::seconds(30);
constexpr auto kRequestTimeout = std::chrono::seconds(120);
constexpr auto kDrainTime = std::chrono::seconds(2);
constexpr auto kDrainPause = std::chrono::milliseconds(200);

std::string openSslReason() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "no usable PEM data";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// Reads a file whole, so that a missing or unreadable one is reported with
// the system's reason and not as a TLS library failure.
base::Result<std::string> readPem(const char* option, const std::string& path) {
  auto data = base::ReadWholeFile(path);
  if (!data)
    return base::Fail(base::Error::Wrap(std::string("--") + option + ": %w", data.error()));
  return data;
}

// Trusts every certificate of the CA file for client certificates, and names
// them to clients as the acceptable issuers.
base::Result<> loadClientAuthorities(SSL_CTX* context, const std::string& path) {
  auto data = readPem("ca", path);
  RETURN_IF_ERROR(data);
  pki::BioPtr bio(BIO_new_mem_buf(data->data(), static_cast<int>(data->size())));
  int added = 0;
  while (pki::X509Ptr cert{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) {
    if (X509_STORE_add_cert(SSL_CTX_get_cert_store(context), cert.get()) != 1 ||
        SSL_CTX_add_client_CA(context, cert.get()) != 1) {
      return base::Fail("--ca " + path + ": " + openSslReason());
    }
    ++added;
  }
  ERR_clear_error();  // the end of the data shows up as an error
  if (added == 0) return base::Fail("--ca " + path + ": no certificate found");
  return {};
}

base::Result<> loadServerIdentity(ssl::context& context, const Options& options) {
  auto chain = readPem("cert", options.certFile);
  RETURN_IF_ERROR(chain);
  ErrorCode ec;
  context.use_certificate_chain(asio::buffer(*chain), ec);
  if (ec) return base::Fail("--cert " + options.certFile + ": " + ec.message());
  auto key = readPem("key", options.keyFile);
  RETURN_IF_ERROR(key);
  context.use_private_key(asio::buffer(*key), ssl::context::pem, ec);
  OPENSSL_cleanse(key->data(), key->size());
  if (ec) return base::Fail("--key " + options.keyFile + ": " + ec.message());
  if (SSL_CTX_check_private_key(context.native_handle()) != 1) {
    return base::Fail("--key " + options.keyFile + " does not match --cert " + options.certFile);
  }
  return {};
}

base::Result<> configureTls(ssl::context& context, const Options& options) {
  SSL_CTX* native = context.native_handle();
  SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
  context.set_options(ssl::context::default_workarounds | ssl::context::no_compression);
  if (auto loaded = loadServerIdentity(context, options); !loaded) return loaded;
  if (auto loaded = loadClientAuthorities(native, options.caFile); !loaded) return loaded;
  context.set_verify_mode(ssl::verify_peer | ssl::verify_fail_if_no_peer_cert);
  return {};
}

struct Outcome {
  http::status status;
  std::string_view message;  // body of a response that carries no value
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, ssl::context& context, SecretStore& store)
      : stream_(std::move(socket), context), store_(store) {}

  void run() {
    beast::get_lowest_layer(stream_).expires_after(kHandshakeTimeout);
    stream_.async_handshake(ssl::stream_base::server, [self = shared_from_this()](ErrorCode ec) {
      if (!ec) self->readRequest();
    });
  }

 private:
  void readRequest() {
    parser_.emplace();
    parser_->body_limit(kBodyLimit);
    beast::get_lowest_layer(stream_).expires_after(kRequestTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](ErrorCode ec, std::size_t) {
                              if (ec) return self->onRead(ec);
                              self->continueIfAsked();
                            });
  }

  // A client that sends "Expect: 100-continue" waits for this before its body.
  void continueIfAsked() {
    if (!beast::iequals(parser_->get()[http::field::expect], "100-continue")) return readBody();
    continue_.emplace(http::status::continue_, parser_->get().version());
    http::async_write(stream_, *continue_, [self = shared_from_this()](ErrorCode ec, std::size_t) {
      if (!ec) self->readBody();
    });
  }

  void readBody() {
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](ErrorCode ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(ErrorCode ec) {
    if (ec == http::error::end_of_stream || ec == http::error::partial_message) return close();
    if (ec && &ec.category() == &http::make_error_code(http::error::bad_target).category()) {
      return refuseMalformed(ec);
    }
    if (ec) return;  // the connection broke or timed out
    auto request = parser_->release();
    Outcome outcome = handle(request);
    std::cerr << request.method_string() << ' ' << loggedKey_ << ' '
              << static_cast<unsigned>(outcome.status) << std::endl;
    send(outcome, request.version(), request.keep_alive());
  }

  // A request that does not parse gets an answer, then the connection ends:
  // nothing after it can be framed reliably.
  void refuseMalformed(ErrorCode ec) {
    Outcome outcome{http::status::bad_request, "malformed request\n"};
    if (ec == http::error::body_limit)
      outcome = {http::status::payload_too_large, "body too large\n"};
    if (ec == http::error::header_limit) {
      outcome = {http::status::request_header_fields_too_large, "header too large\n"};
    }
    std::cerr << "- - " << static_cast<unsigned>(outcome.status) << std::endl;
    draining_ = true;
    drainDeadline_ = std::chrono::steady_clock::now() + kDrainTime;
    beast::get_lowest_layer(stream_).expires_at(drainDeadline_);
    send(outcome, 11, false);
  }

  // Reads and drops what the client still sends, until it pauses or a short
  // deadline passes, before closing: closing with unread data makes the kernel
  // reset the connection, and the client would lose the answer.
  void drain() {
    beast::get_lowest_layer(stream_).expires_at(
        std::min(drainDeadline_, std::chrono::steady_clock::now() + kDrainPause));
    stream_.async_read_some(buffer_.prepare(65536),
                            [self = shared_from_this()](ErrorCode ec, std::size_t) {
                              if (!ec) return self->drain();
                              beast::get_lowest_layer(self->stream_).close();
                            });
  }

  Outcome handle(http::request<http::string_body>& request) {
    loggedKey_ = "-";
    value_.reset();
    std::string_view target = request.target();
    std::size_t question = target.find('?');
    std::optional<std::string> key;
    if (question != std::string_view::npos) key = KeyFromQuery(target.substr(question + 1));
    if (!key) return {http::status::bad_request, "missing or invalid key parameter\n"};
    loggedKey_ = *key;
    switch (request.method()) {
      case http::verb::get:
        return get(*key);
      case http::verb::put:
        return put(*key, std::move(request.body()));
      case http::verb::delete_:
        return remove(*key);
      default:
        return {http::status::method_not_allowed, "method not allowed\n"};
    }
  }

  Outcome get(const std::string& key) {
    auto value = store_.Get(key);
    if (!value) return failure(value.error());
    if (!*value) return {http::status::not_found, "no such secret\n"};
    value_ = std::move(*value);
    return {http::status::ok, {}};
  }

  Outcome put(const std::string& key, std::string body) {
    auto stored = store_.Put(key, std::move(body));
    return stored ? Outcome{http::status::ok, {}} : failure(stored.error());
  }

  Outcome remove(const std::string& key) {
    auto removed = store_.Delete(key);
    return removed ? Outcome{http::status::ok, {}} : failure(removed.error());
  }

  static Outcome failure(const base::Error& error) {
    std::cerr << "storage failure: " << error.message() << std::endl;
    return {http::status::internal_server_error, "storage failure\n"};
  }

  void send(const Outcome& outcome, unsigned version, bool keepAlive) {
    response_.emplace(outcome.status, version);
    std::string_view body = value_ ? std::string_view(*value_) : outcome.message;
    response_->set(http::field::content_type, value_ ? "application/octet-stream" : "text/plain");
    response_->body() = boost::span<const char>(body.data(), body.size());
    response_->keep_alive(keepAlive);
    response_->prepare_payload();
    if (!draining_) beast::get_lowest_layer(stream_).expires_after(kRequestTimeout);
    http::async_write(stream_, *response_,
                      [self = shared_from_this(), keepAlive](ErrorCode ec, std::size_t) {
                        self->value_.reset();
                        if (ec) return;
                        if (keepAlive) return self->readRequest();
                        if (self->draining_) return self->drain();
                        self->close();
                      });
  }

  void close() {
    beast::get_lowest_layer(stream_).expires_after(kHandshakeTimeout);
    stream_.async_shutdown(
        [self = shared_from_this()](ErrorCode) { beast::get_lowest_layer(self->stream_).close(); });
  }

  beast::ssl_stream<beast::tcp_stream> stream_;
  SecretStore& store_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<Response> response_;
  std::optional<http::response<http::empty_body>> continue_;
  Value value_;  // kept alive while a response spans it
  std::string loggedKey_ = "-";
  bool draining_ = false;
  std::chrono::steady_clock::time_point drainDeadline_;
};

class Listener {
 public:
  Listener(asio::io_context& io, ssl::context& context, SecretStore& store)
      : acceptor_(io), context_(context), store_(store) {}

  base::Result<tcp::endpoint> open(const Options& options) {
    ErrorCode ec;
    auto address = asio::ip::make_address(options.address, ec);
    if (ec) return base::Fail("invalid --address \"" + options.address + "\"");
    tcp::endpoint endpoint(address, options.port);
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
      return base::Fail("listen on " + options.address + ":" + std::to_string(options.port) + ": " +
                        ec.message());
    return acceptor_.local_endpoint();
  }

  void accept() {
    acceptor_.async_accept([this](ErrorCode ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted) return;
      if (!ec) {
        // Without this the answer waits behind the session tickets for the
        // client's delayed acknowledgement (some 40 ms).
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Session>(std::move(socket), context_, store_)->run();
      }
      accept();
    });
  }

  void close() { acceptor_.close(); }

 private:
  tcp::acceptor acceptor_;
  ssl::context& context_;
  SecretStore& store_;
};

std::string hostOf(const tcp::endpoint& endpoint) {
  std::string host = endpoint.address().to_string();
  return endpoint.address().is_v6() ? "[" + host + "]" : host;
}

}  // namespace

base::Result<> Serve(const Options& options, SecretStore& store) {
  ssl::context context(ssl::context::tls_server);
  if (auto configured = configureTls(context, options); !configured) return configured;

  asio::io_context io(1);
  Listener listener(io, context, store);
  auto endpoint = listener.open(options);
  RETURN_IF_ERROR(endpoint);

  auto stop = [&] {
    listener.close();
    io.stop();
  };
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](ErrorCode, int) { stop(); });
  base::CallWhenStandardInputPipeEnds([&] { asio::post(io, stop); });
  listener.accept();
  // The ready line comes last: whoever waits for it has the whole hint.
  std::string host = hostOf(*endpoint);
  std::string ready = ConfigHint(options, host, endpoint->port(), base::ProcessEnvironment()) +
                      "listening on https://" + host + ":" + std::to_string(endpoint->port()) +
                      "\n";
  std::fputs(ready.c_str(), stdout);
  std::fflush(stdout);
  io.run();
  return {};
}

}  // namespace devserver
