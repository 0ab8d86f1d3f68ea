#include "tools/devserver/server.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/file.h"
#include "internal/base/platform.h"
#include "internal/base/quote.h"
#include "pkg/pki/openssl_handles.h"
#include "tools/devserver/body_buffer.h"
#include "tools/devserver/config_hint.h"
#include "tools/devserver/connection_table.h"
#include "tools/devserver/key_name.h"

namespace devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using ErrorCode = beast::error_code;
using Errc = boost::system::errc::errc_t;
using Response = http::response<http::span_body<const char>>;

constexpr std::uint64_t kBodyLimit = 256ull * 1024 * 1024;
// What the bodies still arriving on all connections may hold at once.
constexpr std::size_t kBodyBudget = std::size_t{1} << 30;
constexpr auto kHandshakeTimeout = std::chrono::seconds(5);
constexpr auto kRequestTimeout = std::chrono::seconds(120);
constexpr auto kShutdownTimeout = std::chrono::seconds(5);
constexpr auto kDrainTime = std::chrono::seconds(2);
constexpr auto kDrainPause = std::chrono::milliseconds(200);
// How long accepting waits when it cannot go on: out of descriptors, or the
// table full of connections that are through their handshake or had less
// than kShedAge for it. A connection that is shed to make room has had that
// long, so that clients that reconnect at once cannot keep the server busy.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);
constexpr auto kShedAge = std::chrono::seconds(1);
constexpr std::size_t kMaxConnections = 1024;
// Descriptors kept for what is not a connection: the standard streams, the
// listening socket, the event loop's own, a store file being written.
constexpr std::size_t kReservedDescriptors = 32;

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

std::size_t connectionCapacity() {
  std::optional<std::size_t> limit = base::OpenDescriptorLimit();
  if (!limit) return kMaxConnections;
  if (*limit <= kReservedDescriptors + 1) return 1;
  return std::min(kMaxConnections, *limit - kReservedDescriptors);
}

std::string addressOf(const tcp::endpoint& endpoint) {
  std::string host = endpoint.address().to_string();
  return endpoint.address().is_v6() ? "[" + host + "]" : host;
}

// Why a TLS handshake failed, in words for the log.
std::string handshakeFailure(ErrorCode ec, SSL* ssl) {
  if (ec == beast::error::timeout) {
    return "no TLS handshake within " + std::to_string(kHandshakeTimeout.count()) + " s";
  }
  if (ec == asio::error::eof || ec == ssl::error::stream_truncated) {
    return "the client closed the connection during the TLS handshake";
  }
  if (long verified = SSL_get_verify_result(ssl); verified != X509_V_OK) {
    return std::string("client certificate not accepted: ") +
           X509_verify_cert_error_string(verified);
  }
  if (ec.category() == asio::error::get_ssl_category() &&
      ERR_GET_REASON(static_cast<unsigned long>(ec.value())) ==
          SSL_R_PEER_DID_NOT_RETURN_A_CERTIFICATE) {
    return "no client certificate";
  }
  return ec.message();
}

// Beast's string body reserves the announced length before a byte has come,
// so a few requests that announce much and send little would take all memory.
struct BufferedBody {
  using value_type = BodyBuffer;

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>& length, ErrorCode& ec) {
      if (length) body_.SetAnnouncedLength(*length);
      ec = {};
    }

    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, ErrorCode& ec) {
      std::size_t taken = 0;
      for (auto buffer : beast::buffers_range_ref(buffers)) {
        switch (body_.Append({static_cast<const char*>(buffer.data()), buffer.size()})) {
          case BodyBuffer::Growth::Done:
            taken += buffer.size();
            continue;
          case BodyBuffer::Growth::OverBudget:
            ec = boost::system::errc::make_error_code(Errc::no_buffer_space);
            return taken;
          case BodyBuffer::Growth::OutOfMemory:
            ec = boost::system::errc::make_error_code(Errc::not_enough_memory);
            return taken;
        }
      }
      ec = {};
      return taken;
    }

    void finish(ErrorCode& ec) { ec = {}; }

   private:
    value_type& body_;
  };
};

using Request = http::request<BufferedBody>;

// Chunked is the one transfer coding decoded here: a body in any other would
// be stored still coded.
bool onlyChunked(const http::fields& fields) {
  for (auto [at, end] = fields.equal_range(http::field::transfer_encoding); at != end; ++at) {
    for (const auto& coding : http::ext_list(at->value())) {
      if (!beast::iequals(coding.first, "chunked")) return false;
    }
  }
  return true;
}

struct Outcome {
  http::status status;
  std::string_view message;  // body of a response that carries no value
};

// The answer to a request that cannot be read to its end, nothing when the
// connection just broke, timed out or ended.
std::optional<Outcome> refusalFor(ErrorCode ec) {
  if (ec == http::error::body_limit) {
    return Outcome{http::status::payload_too_large, "body too large\n"};
  }
  if (ec == http::error::header_limit) {
    return Outcome{http::status::request_header_fields_too_large, "header too large\n"};
  }
  if (&ec.category() == &http::make_error_code(http::error::bad_target).category()) {
    return Outcome{http::status::bad_request, "malformed request\n"};
  }
  if (ec == Errc::not_enough_memory) {
    return Outcome{http::status::internal_server_error, "out of memory\n"};
  }
  if (ec == Errc::no_buffer_space) {
    return Outcome{http::status::service_unavailable, "too many bodies arriving at once\n"};
  }
  return std::nullopt;
}

// What all connections share. It outlives the event loop, whose end
// destroys the connections that are still open.
struct Shared {
  ssl::context& tls;
  SecretStore& store;
  BodyBudget bodies{kBodyBudget};
  ConnectionTable connections{connectionCapacity()};
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Shared& shared)
      : peer_(peerOf(socket)), stream_(std::move(socket), shared.tls), shared_(shared) {
    id_ = shared_.connections.Add(
        [this] {
          shed_ = true;
          beast::get_lowest_layer(stream_).close();
        },
        std::chrono::steady_clock::now());
  }
  ~Session() { shared_.connections.Remove(id_); }

  void run() {
    beast::get_lowest_layer(stream_).expires_after(kHandshakeTimeout);
    stream_.async_handshake(ssl::stream_base::server, [self = shared_from_this()](ErrorCode ec) {
      if (ec) return self->logRefusal(ec);
      self->shared_.connections.Authenticated(self->id_);
      self->readRequest();
    });
  }

 private:
  static std::string peerOf(const tcp::socket& socket) {
    ErrorCode ec;
    tcp::endpoint peer = socket.remote_endpoint(ec);
    return ec ? "an unknown address" : addressOf(peer) + ":" + std::to_string(peer.port());
  }

  void logRefusal(ErrorCode ec) {
    std::string reason = shed_ ? "closed in its TLS handshake to make room for other connections"
                               : handshakeFailure(ec, stream_.native_handle());
    std::cerr << "refused " << peer_ << ": " << reason << std::endl;
  }

  void readRequest() {
    parser_.emplace();
    parser_->body_limit(kBodyLimit);
    parser_->get().body().CountAgainst(shared_.bodies);
    key_.reset();
    loggedKey_ = "-";
    beast::get_lowest_layer(stream_).expires_after(kRequestTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](ErrorCode ec, std::size_t) {
                              if (ec) return self->onRead(ec);
                              self->onHeader();
                            });
  }

  void onHeader() {
    std::string_view target = parser_->get().target();
    std::size_t question = target.find('?');
    if (question != std::string_view::npos) key_ = KeyFromQuery(target.substr(question + 1));
    if (key_) loggedKey_ = base::Quote(*key_);
    if (!onlyChunked(parser_->get())) {
      return refuse({http::status::not_implemented, "transfer coding not supported\n"});
    }
    continueIfAsked();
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
    if (ec) {
      if (auto refusal = refusalFor(ec)) refuse(*refusal);
      return;
    }
    Request request = parser_->release();
    Outcome outcome = handle(request);
    log(request.method_string(), outcome);
    send(outcome, request.version(), request.keep_alive());
  }

  void log(std::string_view method, const Outcome& outcome) {
    std::cerr << method << ' ' << loggedKey_ << ' ' << static_cast<unsigned>(outcome.status)
              << std::endl;
  }

  // A request that is not read to its end gets an answer, then the
  // connection ends: nothing after it can be framed reliably.
  void refuse(const Outcome& outcome) {
    log(parser_->is_header_done() ? parser_->get().method_string() : "-", outcome);
    parser_.reset();  // what arrived of the body is let go at once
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

  Outcome handle(Request& request) {
    value_.reset();
    if (!key_) return {http::status::bad_request, "missing or invalid key parameter\n"};
    try {
      switch (request.method()) {
        case http::verb::get:
          return get(*key_);
        case http::verb::put:
          return put(*key_, request.body().bytes());
        case http::verb::delete_:
          return remove(*key_);
        default:
          return {http::status::method_not_allowed, "method not allowed\n"};
      }
    } catch (const std::bad_alloc&) {
      return {http::status::internal_server_error, "out of memory\n"};
    }
  }

  Outcome get(const std::string& key) {
    auto value = shared_.store.Get(key);
    if (!value) return failure(value.error());
    if (!*value) return {http::status::not_found, "no such secret\n"};
    value_ = std::move(*value);
    return {http::status::ok, {}};
  }

  Outcome put(const std::string& key, std::string_view body) {
    auto stored = shared_.store.Put(key, body);
    return stored ? Outcome{http::status::ok, {}} : failure(stored.error());
  }

  Outcome remove(const std::string& key) {
    auto removed = shared_.store.Delete(key);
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
    beast::get_lowest_layer(stream_).expires_after(kShutdownTimeout);
    stream_.async_shutdown(
        [self = shared_from_this()](ErrorCode) { beast::get_lowest_layer(self->stream_).close(); });
  }

  std::string peer_;  // "ADDRESS:PORT", kept for the log after the socket closed
  beast::ssl_stream<beast::tcp_stream> stream_;
  Shared& shared_;
  ConnectionTable::Id id_;
  bool shed_ = false;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<BufferedBody>> parser_;
  std::optional<std::string> key_;  // of the request being read, when it names one
  std::string loggedKey_ = "-";
  std::optional<Response> response_;
  std::optional<http::response<http::empty_body>> continue_;
  Value value_;  // kept alive while a response spans it
  bool draining_ = false;
  std::chrono::steady_clock::time_point drainDeadline_;
};

class Listener {
 public:
  Listener(asio::io_context& io, Shared& shared) : acceptor_(io), pause_(io), shared_(shared) {}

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

  // With the table full, the connection that has waited longest in its
  // handshake makes room; while none can, new ones wait.
  void accept() {
    if (shared_.connections.Full() && !shedOldestPending()) return pause();
    acceptor_.async_accept([this](ErrorCode ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted) return;
      // Out of descriptors, the waiting connection stays ready to accept:
      // trying again at once would spin.
      if (ec && lacksDescriptors(ec)) shedOldestPending();
      if (ec) return pause();
      // Without this the answer waits behind the session tickets for the
      // client's delayed acknowledgement (some 40 ms).
      socket.set_option(tcp::no_delay(true), ec);
      try {
        std::make_shared<Session>(std::move(socket), shared_)->run();
      } catch (const std::bad_alloc&) {
        return pause();
      }
      accept();
    });
  }

  void close() {
    acceptor_.close();
    pause_.cancel();
  }

 private:
  static bool lacksDescriptors(ErrorCode ec) {
    return ec == asio::error::no_descriptors || ec == Errc::too_many_files_open_in_system ||
           ec == asio::error::no_buffer_space || ec == asio::error::no_memory;
  }

  bool shedOldestPending() {
    return shared_.connections.ShedOldestPending(std::chrono::steady_clock::now() - kShedAge);
  }

  void pause() {
    pause_.expires_after(kAcceptPause);
    pause_.async_wait([this](ErrorCode ec) {
      if (!ec) accept();
    });
  }

  tcp::acceptor acceptor_;
  asio::steady_timer pause_;
  Shared& shared_;
};

}  // namespace

base::Result<> Serve(const Options& options, SecretStore& store) {
  ssl::context context(ssl::context::tls_server);
  if (auto configured = configureTls(context, options); !configured) return configured;

  Shared shared{context, store};
  asio::io_context io(1);
  Listener listener(io, shared);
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
  std::string host = addressOf(*endpoint);
  std::string ready = ConfigHint(options, host, endpoint->port(), base::ProcessEnvironment()) +
                      "listening on https://" + host + ":" + std::to_string(endpoint->port()) +
                      "\n";
  std::fputs(ready.c_str(), stdout);
  std::fflush(stdout);
  // A handler that runs out of memory ends its connection, not the server.
  for (;;) {
    try {
      io.run();
      return {};
    } catch (const std::bad_alloc&) {
      std::cerr << "out of memory: a connection was dropped" << std::endl;
    }
  }
}

}  // namespace devserver
