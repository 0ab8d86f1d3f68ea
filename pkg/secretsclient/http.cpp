#include "pkg/secretsclient/http.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <future>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "internal/base/quote.h"
#include "pkg/secretsclient/key_pair.h"
#include "pkg/secretsclient/redirect.h"
#include "pkg/secretsclient/response_body.h"
#include "pkg/secretsclient/tls_config.h"

namespace secretsclient {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

constexpr std::uint32_t kHeaderLimit = 1 << 20;
// Redirect bodies up to this size are read so that the connection can be reused.
constexpr std::uint64_t kDrainLimit = 2048;

// Beast's side of a ResponseBody: the parser hands it the body as it arrives.
struct ValueBody {
  struct value_type {
    ResponseBody data;
    std::string failure;  // why the reader stopped, when it did
  };

  class reader {
   public:
    // The parser makes its reader before the header arrives; the header is
    // looked at when the body begins.
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>& header, value_type& body)
        : contentEncoding_([&header] { return header[http::field::content_encoding]; }),
          body_(body) {}

    void init(const boost::optional<std::uint64_t>& length, ErrorCode& ec) {
      body_.data.begin(contentEncoding_(), length ? std::optional(*length) : std::nullopt);
      ec = {};
    }

    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, ErrorCode& ec) {
      std::size_t taken = 0;
      for (auto buffer : beast::buffers_range_ref(buffers)) {
        std::string_view piece(static_cast<const char*>(buffer.data()), buffer.size());
        if (auto added = body_.data.append(piece); !added) {
          return fail(added.error().message(), ec, taken);
        }
        taken += piece.size();
      }
      ec = {};
      return taken;
    }

    void finish(ErrorCode& ec) {
      ec = {};
      if (auto done = body_.data.finish(); !done) fail(done.error().message(), ec, 0);
    }

   private:
    std::size_t fail(const std::string& why, ErrorCode& ec, std::size_t taken) {
      body_.failure = why;
      ec = asio::error::invalid_argument;
      return taken;
    }

    std::function<std::string_view()> contentEncoding_;
    value_type& body_;
  };
};

using Parser = http::response_parser<ValueBody>;

struct Connection {
  Connection(asio::io_context& io, asio::ssl::context& tls) : stream(io, tls) {}
  void close() {
    ErrorCode ignored;
    stream.lowest_layer().close(ignored);
  }
  asio::ssl::stream<tcp::socket> stream;
  beast::flat_buffer buffer;  // bytes read beyond the last response
};

const std::string kHeaderTimeout = "client time limit exceeded while awaiting response headers";
const std::string kBodyTimeout = "client time limit exceeded while reading the body";

std::string bodyFailure(ErrorCode ec, const std::string& readerFailure) {
  if (ec == asio::error::timed_out) return kBodyTimeout;
  if (!readerFailure.empty()) return readerFailure;
  return "reading body: " + ec.message();
}

// What one request on one connection came to. A kept connection that the
// server has closed meanwhile ends before any byte of an answer: the request
// may then go out again on a new one.
struct ExchangeResult {
  enum class Outcome { answered, closedUnanswered, failed };
  Outcome outcome;
  std::string failure;  // the cause, when failed
};

// Bytes that have all arrived, handed to the reader at most `readSize` at a
// time, then the end of the stream.
class PieceStream {
 public:
  PieceStream(std::string_view bytes, std::size_t readSize) : rest_(bytes), readSize_(readSize) {}

  template <class Buffers>
  std::size_t read_some(const Buffers& buffers, ErrorCode& ec) {
    if (rest_.empty()) {
      ec = asio::error::eof;
      return 0;
    }
    std::size_t n =
        asio::buffer_copy(buffers, asio::buffer(rest_.data(), std::min(rest_.size(), readSize_)));
    rest_.remove_prefix(n);
    ec = {};
    return n;
  }

  template <class Buffers>
  std::size_t read_some(const Buffers& buffers) {
    ErrorCode ec;
    std::size_t n = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

 private:
  std::string_view rest_;
  std::size_t readSize_;
};

using Message = http::request<http::span_body<const char>>;

// The request as it goes on the wire; the body stays where `request` has it.
// The library holds no header field over 64 KiB (a long key in a Referer, long
// user information); it throws for one.
base::Result<Message> makeMessage(const Request& request) {
  Message message;
  message.method_string(request.method);
  message.target(request.address.target);
  message.version(11);
  try {
    for (const auto& line : headerLines(request)) message.set(line.name, line.value);
  } catch (const std::length_error& tooLarge) {
    return base::Fail(std::string("writing request: ") + tooLarge.what());
  }
  if (request.body) message.body() = {request.body->data(), request.body->size()};
  return message;
}

}  // namespace

struct HttpResponse::State {
  HttpClient::Impl* client = nullptr;
  std::string poolKey;
  std::string errorPrefix;  // `Method "address": `
  std::unique_ptr<Connection> connection;
  std::unique_ptr<Parser> parser;
  Clock::time_point deadline;
};

class HttpClient::Impl {
 public:
  Impl(SslCtxPtr tls, Clock::duration timeLimit) : tls_(tls.release()), timeLimit_(timeLimit) {}

  ~Impl() {
    for (auto& [key, connections] : idle_) {
      for (auto& connection : connections) connection->close();
    }
  }

  Clock::duration timeLimit() const { return timeLimit_; }

  // Sends one request and reads its response headers; the error is the cause.
  base::Result<std::unique_ptr<HttpResponse::State>> send(const Request& request,
                                                          Clock::time_point deadline) {
    const Address& address = request.address;
    RETURN_IF_ERROR(checkSendable(address));
    auto state = std::make_unique<HttpResponse::State>();
    state->client = this;
    state->deadline = deadline;
    state->poolKey = address.host + " " + address.port;
    auto made = makeMessage(request);
    RETURN_IF_ERROR(made);
    const Message& message = *made;
    if (auto kept = takeIdle(state->poolKey)) {
      state->connection = std::move(kept);
      ExchangeResult result = exchange(*state, message);
      if (result.outcome == ExchangeResult::Outcome::answered) return state;
      if (result.outcome == ExchangeResult::Outcome::failed) return base::Fail(result.failure);
      // Closed unanswered: the request goes out once more, on a new connection.
    }
    auto connection = connect(address, deadline);
    RETURN_IF_ERROR(connection);
    state->connection = std::move(*connection);
    ExchangeResult result = exchange(*state, message);
    if (result.outcome == ExchangeResult::Outcome::answered) return state;
    if (result.outcome == ExchangeResult::Outcome::failed) return base::Fail(result.failure);
    return base::Fail("server closed the connection without a response");
  }

  base::Result<std::string> readBody(HttpResponse::State& state) {
    Parser& parser = *state.parser;
    if (!parser.is_done()) {
      ErrorCode ec = run(
          state.deadline,
          [&](auto done) {
            http::async_read(state.connection->stream, state.connection->buffer, parser,
                             [done](ErrorCode e, std::size_t) mutable { done(e); });
          },
          [&] { state.connection->close(); });
      if (ec) {
        state.connection.reset();
        return base::Fail(state.errorPrefix + bodyFailure(ec, parser.get().body().failure));
      }
    }
    std::string data = parser.get().body().data.take();
    if (parser.get().keep_alive()) keepIdle(state);
    return data;
  }

  // Reads a small redirect body so that its connection can serve the next
  // request; a large or open-ended one closes the connection instead. The
  // header is asked first: g++ 12 with the sanitizers otherwise takes the
  // parser's empty length for an uninitialised one and warns.
  void discard(HttpResponse::State& state) {
    const Parser& parser = *state.parser;
    if (parser.is_done() || (parser.get().has_content_length() &&
                             parser.content_length().value_or(kDrainLimit + 1) <= kDrainLimit)) {
      (void)readBody(state);
    }
  }

 private:
  // Runs one asynchronous operation until it completes or `deadline` passes;
  // then `cancel` aborts it and the result is timed_out. The parser throws
  // for a header field over 64 KiB, which ends the operation as the header
  // limit does.
  template <class Start, class Cancel>
  ErrorCode run(Clock::time_point deadline, Start start, Cancel cancel) {
    std::optional<ErrorCode> result;
    start([&result](ErrorCode ec) { result = ec; });
    io_.restart();
    bool fieldTooLarge = false;
    try {
      io_.run_until(deadline);
    } catch (const std::length_error&) {
      fieldTooLarge = true;
    }
    if (result && !fieldTooLarge) return *result;
    cancel();
    io_.restart();
    io_.run();
    return fieldTooLarge ? ErrorCode(http::error::header_limit) : ErrorCode(asio::error::timed_out);
  }

  std::unique_ptr<Connection> takeIdle(const std::string& key) {
    auto found = idle_.find(key);
    if (found == idle_.end() || found->second.empty()) return nullptr;
    auto connection = std::move(found->second.back());
    found->second.pop_back();
    return connection;
  }

  void keepIdle(HttpResponse::State& state) {
    if (state.connection) idle_[state.poolKey].push_back(std::move(state.connection));
  }

  // The system's lookup cannot be cancelled, and it may wait for nameservers
  // far longer than the exchange may take. It runs on a thread of its own that
  // the exchange leaves behind at the deadline: the thread owns everything it
  // touches, and the process ends after its one exchange anyway.
  static base::Result<std::vector<tcp::endpoint>> resolve(const Address& address,
                                                          Clock::time_point deadline) {
    struct Lookup {
      ErrorCode error;
      std::vector<tcp::endpoint> endpoints;
    };
    std::packaged_task<Lookup()> task([host = address.host, port = address.port] {
      asio::io_context io;
      tcp::resolver resolver(io);
      Lookup lookup;
      for (const auto& entry : resolver.resolve(host, port, lookup.error)) {
        lookup.endpoints.push_back(entry.endpoint());
      }
      return lookup;
    });
    std::future<Lookup> result = task.get_future();
    try {
      std::thread(std::move(task)).detach();
    } catch (const std::system_error& failure) {
      return base::Fail("lookup " + address.host + ": " + failure.what());
    }
    if (result.wait_until(deadline) == std::future_status::timeout) {
      return base::Fail(kHeaderTimeout);
    }
    Lookup lookup = result.get();
    if (lookup.error) return base::Fail("lookup " + address.host + ": " + lookup.error.message());
    return std::move(lookup.endpoints);
  }

  base::Result<std::unique_ptr<Connection>> connect(const Address& address,
                                                    Clock::time_point deadline) {
    std::vector<tcp::endpoint> endpoints;
    if (address.hostIsIp) {
      endpoints.emplace_back(asio::ip::make_address(address.host),
                             static_cast<unsigned short>(std::stoul(address.port)));
    } else {
      auto resolved = resolve(address, deadline);
      RETURN_IF_ERROR(resolved);
      endpoints = std::move(*resolved);
    }
    auto connection = std::make_unique<Connection>(io_, tls_);
    ErrorCode ec = run(
        deadline,
        [&](auto done) {
          asio::async_connect(connection->stream.lowest_layer(), endpoints,
                              [done](ErrorCode e, const tcp::endpoint&) mutable { done(e); });
        },
        [&] { connection->close(); });
    if (ec == asio::error::timed_out) return base::Fail(kHeaderTimeout);
    if (ec) {
      return base::Fail("connect to " + address.host + ":" + address.port + ": " + ec.message());
    }
    SSL* ssl = connection->stream.native_handle();
    RETURN_IF_ERROR(prepareConnection(ssl, address.host, address.hostIsIp));
    ec = run(
        deadline,
        [&](auto done) {
          connection->stream.async_handshake(asio::ssl::stream_base::client, done);
        },
        [&] { connection->close(); });
    if (ec == asio::error::timed_out) return base::Fail(kHeaderTimeout);
    if (ec) return base::Fail(handshakeFailure(ssl, ec.message()));
    return connection;
  }

  // Writes the request and reads the response headers, passing over interim
  // 1xx answers.
  ExchangeResult exchange(HttpResponse::State& state, const Message& message) {
    Connection& connection = *state.connection;
    auto close = [&] { connection.close(); };
    ErrorCode ec = run(
        state.deadline,
        [&](auto done) {
          http::async_write(connection.stream, message,
                            [done](ErrorCode e, std::size_t) mutable { done(e); });
        },
        close);
    if (ec == asio::error::timed_out) return {ExchangeResult::Outcome::failed, kHeaderTimeout};
    if (ec) return closedOr(connection, ec, "writing request: ");
    for (;;) {
      state.parser = std::make_unique<Parser>();
      state.parser->header_limit(kHeaderLimit);
      state.parser->body_limit(boost::none);
      ec = run(
          state.deadline,
          [&](auto done) {
            http::async_read_header(connection.stream, connection.buffer, *state.parser,
                                    [done](ErrorCode e, std::size_t) mutable { done(e); });
          },
          close);
      if (ec == asio::error::timed_out) return {ExchangeResult::Outcome::failed, kHeaderTimeout};
      if (ec) return closedOr(connection, ec, "reading response headers: ");
      unsigned status = state.parser->get().result_int();
      if (status >= 200 || status == 101) return {ExchangeResult::Outcome::answered, {}};
    }
  }

  // A server that refuses the client certificate after a TLS 1.3 handshake
  // says why with an alert, which counts before the closing.
  static ExchangeResult closedOr(Connection& connection, ErrorCode ec, const char* what) {
    if (auto refusal = refusalAfterHandshake(connection.stream.native_handle())) {
      return {ExchangeResult::Outcome::failed, *refusal};
    }
    if (ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::broken_pipe) {
      return {ExchangeResult::Outcome::closedUnanswered, {}};
    }
    return {ExchangeResult::Outcome::failed, what + ec.message()};
  }

  asio::io_context io_;
  asio::ssl::context tls_;
  Clock::duration timeLimit_;
  std::map<std::string, std::vector<std::unique_ptr<Connection>>> idle_;
};

HttpResponse::HttpResponse(std::unique_ptr<State> state) : state_(std::move(state)) {}
HttpResponse::HttpResponse(HttpResponse&&) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&&) noexcept = default;
HttpResponse::~HttpResponse() = default;

unsigned HttpResponse::status() const { return state_->parser->get().result_int(); }

base::Result<std::string> HttpResponse::ReadBody() { return state_->client->readBody(*state_); }

HttpClient::HttpClient(SslCtxPtr tls, Clock::duration timeLimit)
    : impl_(std::make_unique<Impl>(std::move(tls), timeLimit)) {}

HttpClient::~HttpClient() = default;

base::Result<HttpResponse> HttpClient::Do(std::string_view method, std::string_view addressText,
                                          std::optional<std::string_view> body) {
  auto parsed = parseAddress(addressText);
  if (!parsed) {
    return base::Fail("parse " + base::Quote(maskPasswordLexically(addressText)) + ": " +
                      parsed.error().message());
  }
  Clock::time_point deadline = Clock::now() + impl_->timeLimit();
  RedirectChain chain(method, std::move(*parsed), body);
  for (;;) {
    std::string prefix = chain.errorPrefix();
    auto state = impl_->send(chain.request(), deadline);
    if (!state) return base::Fail(prefix + state.error().message());
    (*state)->errorPrefix = prefix;
    const auto& response = (*state)->parser->get();
    auto step = chain.next(response.result_int(), response[http::field::location]);
    RETURN_IF_ERROR(step);
    if (*step == RedirectChain::Step::respond) return HttpResponse(std::move(*state));
    impl_->discard(**state);
  }
}

base::Result<std::unique_ptr<HttpClient>> newMTLSClient(const std::string& caFile,
                                                        const std::string& certFile,
                                                        const std::string& keyFile,
                                                        Clock::duration timeLimit) {
  auto pool = loadCaPool(caFile);
  RETURN_IF_ERROR(pool);
  auto pair = loadClientKeyPair(certFile, keyFile);
  if (!pair)
    return base::Fail(base::Error::Wrap("could not load client cert/key: %w", pair.error()));
  auto tls = makeClientContext(std::move(*pool), std::move(*pair), {caFile, certFile});
  RETURN_IF_ERROR(tls);
  return std::make_unique<HttpClient>(std::move(*tls), timeLimit);
}

base::Result<ReadResponse> readResponseBytes(std::string_view bytes, std::size_t readSize) {
  PieceStream stream(bytes, readSize);
  beast::flat_buffer buffer;
  for (;;) {
    Parser parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(boost::none);
    ErrorCode ec;
    try {
      http::read_header(stream, buffer, parser, ec);
    } catch (const std::length_error&) {
      ec = http::error::header_limit;
    }
    if (ec) return base::Fail("reading response headers: " + ec.message());
    unsigned status = parser.get().result_int();
    if (status < 200 && status != 101) continue;
    try {
      if (!parser.is_done()) http::read(stream, buffer, parser, ec);
    } catch (const std::length_error&) {
      ec = http::error::header_limit;
    }
    if (ec) return base::Fail(bodyFailure(ec, parser.get().body().failure));
    return ReadResponse{status, parser.get().body().data.take()};
  }
}

}  // namespace secretsclient
