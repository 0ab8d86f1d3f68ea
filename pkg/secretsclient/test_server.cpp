#include "pkg/secretsclient/test_server.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN  // keeps out wincrypt.h, whose X509_NAME macro breaks OpenSSL's
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <openssl/err.h>

#include <boost/beast/core/string.hpp>
#include <stdexcept>

namespace secretsclient::testing {
namespace {

using SslPtr = std::unique_ptr<SSL, OpenSslDeleter<SSL_free>>;

// The few socket calls that differ between the systems.
#ifdef _WIN32
SOCKET native(Socket socket) { return static_cast<SOCKET>(socket); }

Socket newTcpSocket() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return -1;
  return static_cast<Socket>(::socket(AF_INET, SOCK_STREAM, 0));
}
Socket acceptConnection(Socket listener) {
  return static_cast<Socket>(::accept(native(listener), nullptr, nullptr));
}
void shutdownSocket(Socket socket) { ::shutdown(native(socket), SD_BOTH); }
void closeSocket(Socket socket) { ::closesocket(native(socket)); }
// Windows wakes a thread blocked in accept() when the socket is closed, not
// when it is shut down.
void closeListener(Socket listener, std::thread& acceptor) {
  closeSocket(listener);
  acceptor.join();
}
// Windows raises no signal for a write to a closed connection.
void blockSigpipe() {}
#else
int native(Socket socket) { return static_cast<int>(socket); }

Socket newTcpSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
Socket acceptConnection(Socket listener) {
  return ::accept4(native(listener), nullptr, nullptr, SOCK_CLOEXEC);
}
void shutdownSocket(Socket socket) { ::shutdown(native(socket), SHUT_RDWR); }
void closeSocket(Socket socket) { ::close(native(socket)); }
// A thread blocked in accept() wakes when the socket is shut down; closing
// it waits until that thread has left accept(), so the number is not reused
// under it.
void closeListener(Socket listener, std::thread& acceptor) {
  shutdownSocket(listener);
  acceptor.join();
  closeSocket(listener);
}
// Server threads never die of SIGPIPE: the signal is blocked in them, so a
// client that goes away only fails the write. The test's own thread keeps
// the default, so a SIGPIPE in the client under test still ends the test.
void blockSigpipe() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}
#endif

int selectAlpn(SSL* ssl, const unsigned char** out, unsigned char* outLength,
               const unsigned char* in, unsigned inLength, void*) {
  auto* offered = static_cast<std::string*>(SSL_get_app_data(ssl));
  offered->assign(reinterpret_cast<const char*>(in), inLength);
  for (unsigned i = 0; i < inLength; i += 1 + in[i]) {
    if (in[i] == 2 && i + 3 <= inLength && in[i + 1] == 'h' && in[i + 2] == '2') {
      *out = in + i + 1;
      *outLength = 2;
      return SSL_TLSEXT_ERR_OK;
    }
  }
  return SSL_TLSEXT_ERR_NOACK;
}

int acceptAnyClient(int, X509_STORE_CTX*) { return 1; }

bool readRequest(SSL* ssl, std::string& buffer, ReceivedRequest& request, bool headersOnly) {
  std::size_t end;
  char chunk[16384];
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
    int n = SSL_read(ssl, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  std::string head = buffer.substr(0, end);
  buffer.erase(0, end + 4);
  std::size_t lineEnd = head.find("\r\n");
  std::string line = head.substr(0, lineEnd);
  auto space = line.find(' ');
  request.method = line.substr(0, space);
  request.target = line.substr(space + 1, line.rfind(' ') - space - 1);
  while (lineEnd != std::string::npos) {
    std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    std::string field =
        head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    auto colon = field.find(':');
    std::string value = field.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    request.headers.emplace_back(field.substr(0, colon), value);
  }
  if (headersOnly) return true;
  std::size_t length = std::stoul(request.header("Content-Length").value_or("0"));
  while (buffer.size() < length) {
    int n = SSL_read(ssl, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  request.body = buffer.substr(0, length);
  buffer.erase(0, length);
  return true;
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (boost::beast::iequals(key, name)) return value;
  }
  return std::nullopt;
}

Reply reply(int status, const std::string& body, const std::string& extraHeaders) {
  return Reply{{{std::chrono::milliseconds(0),
                 "HTTP/1.1 " + std::to_string(status) + " X\r\n" + extraHeaders +
                     "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body}},
               false};
}

TestServer::TestServer(ServerOptions options, Handler handler)
    : options_(std::move(options)), handler_(std::move(handler)) {
  ctx_.reset(SSL_CTX_new(TLS_server_method()));
  SSL_CTX* ctx = ctx_.get();
  if (SSL_CTX_use_certificate(ctx, options_.identity->cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx, options_.identity->key.get()) != 1) {
    throw std::runtime_error("test server: certificate");
  }
  for (X509* extra : options_.chain) SSL_CTX_add1_chain_cert(ctx, extra);
  if (options_.maxVersion) {
    SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
    SSL_CTX_set_max_proto_version(ctx, options_.maxVersion);
    SSL_CTX_set_security_level(ctx, 0);
    SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
  }
  if (options_.preferHttp2) SSL_CTX_set_alpn_select_cb(ctx, selectAlpn, nullptr);
  if (options_.clientCa) {
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, acceptAnyClient);
    STACK_OF(X509_NAME)* names = sk_X509_NAME_new_null();
    if (options_.acceptedCaName) {
      X509_NAME* name = X509_NAME_new();
      X509_NAME_add_entry_by_txt(
          name, "CN", MBSTRING_UTF8,
          reinterpret_cast<const unsigned char*>(options_.acceptedCaName->c_str()), -1, -1, 0);
      sk_X509_NAME_push(names, name);
    } else {
      sk_X509_NAME_push(names, X509_NAME_dup(X509_get_subject_name(options_.clientCa->cert.get())));
    }
    SSL_CTX_set_client_CA_list(ctx, names);
  }
  listener_ = newTcpSocket();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ == -1 ||
      ::bind(native(listener_), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(native(listener_), 16) != 0 ||
      ::getsockname(native(listener_), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("test server: listen");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

TestServer::~TestServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Socket connection : openSockets_) shutdownSocket(connection);
  }
  stopped_.notify_all();
  closeListener(listener_, acceptor_);
  for (auto& thread : threads_) thread.join();
}

std::string TestServer::base(const std::string& host) const {
  return "https://" + host + ":" + std::to_string(port_);
}

std::vector<ReceivedRequest> TestServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

int TestServer::handshakeFailures() {
  std::lock_guard lock(mutex_);
  return handshakeFailures_;
}

void TestServer::acceptLoop() {
  blockSigpipe();
  for (int connection = 0;; ++connection) {
    Socket socket = acceptConnection(listener_);
    std::lock_guard lock(mutex_);
    if (socket == -1 || stopping_) {
      if (socket != -1) closeSocket(socket);
      return;
    }
    openSockets_.push_back(socket);
    threads_.emplace_back([this, socket, connection] { serve(socket, connection); });
  }
}

bool TestServer::pause(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  return !stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

void TestServer::serve(Socket socket, int connection) {
  blockSigpipe();
  SslPtr ssl(SSL_new(ctx_.get()));
  std::string alpnOffered;
  SSL_set_app_data(ssl.get(), &alpnOffered);
  SSL_set_fd(ssl.get(), static_cast<int>(native(socket)));
  if (SSL_accept(ssl.get()) != 1) {
    ERR_clear_error();
    std::lock_guard lock(mutex_);
    ++handshakeFailures_;
  } else {
    std::string buffer;
    for (;;) {
      ReceivedRequest request;
      request.connection = connection;
      request.alpnOffered = alpnOffered;
      const char* sni = SSL_get_servername(ssl.get(), TLSEXT_NAMETYPE_host_name);
      if (sni) request.serverName = sni;
      STACK_OF(X509)* peerChain = SSL_get_peer_cert_chain(ssl.get());
      // On a server the chain leaves out the peer's own certificate.
      request.clientChainLength =
          (SSL_get0_peer_certificate(ssl.get()) ? 1 : 0) + (peerChain ? sk_X509_num(peerChain) : 0);
      if (!readRequest(ssl.get(), buffer, request, options_.closeAfterHeaders)) break;
      int index;
      {
        std::lock_guard lock(mutex_);
        index = static_cast<int>(requests_.size());
        requests_.push_back(request);
      }
      if (options_.closeAfterHeaders) {
        // A reset rather than an orderly close, so that the writer fails at once.
        linger hard{1, 0};
        ::setsockopt(native(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard),
                     sizeof hard);
        break;
      }
      Reply answer = handler_(request, index);
      bool alive = true;
      for (const auto& piece : answer.pieces) {
        if (piece.delay.count() > 0 && !pause(piece.delay)) alive = false;
        if (!alive ||
            SSL_write(ssl.get(), piece.bytes.data(), static_cast<int>(piece.bytes.size())) <= 0) {
          alive = false;
          break;
        }
      }
      if (!alive) break;
      if (answer.close) {
        if (answer.closeNotify) SSL_shutdown(ssl.get());
        break;
      }
    }
  }
  ERR_clear_error();
  std::lock_guard lock(mutex_);
  std::erase(openSockets_, socket);
  closeSocket(socket);
}

}  // namespace secretsclient::testing
