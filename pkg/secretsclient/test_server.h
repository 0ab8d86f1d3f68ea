// A scripted HTTPS server on 127.0.0.1 for the transport tests: it records
// what each request carried and answers with raw bytes, in timed pieces.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pkg/secretsclient/openssl_handles.h"
#include "pkg/secretsclient/test_pki.h"

namespace secretsclient::testing {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, as sent
  std::string body;
  int connection = 0;                     // which connection, counted from 0
  std::optional<std::string> serverName;  // SNI
  std::string alpnOffered;                // wire form; empty when none
  int clientChainLength = 0;              // certificates the client sent
  std::optional<std::string> header(std::string_view name) const;
};

struct Piece {
  std::chrono::milliseconds delay{0};
  std::string bytes;
};

struct Reply {
  std::vector<Piece> pieces;
  bool close = false;       // close the connection after the pieces
  bool closeNotify = true;  // with close: say so with a TLS close_notify first
};

/// "HTTP/1.1 <status> X", the extra header lines, Content-Length, the body.
Reply reply(int status, const std::string& body = "", const std::string& extraHeaders = "");

struct ServerOptions {
  const Identity* identity = nullptr;         // the server certificate
  std::vector<X509*> chain;                   // sent after it
  const Identity* clientCa = nullptr;         // ask for a client certificate
  std::optional<std::string> acceptedCaName;  // authority named in the request
  int maxVersion = 0;                         // e.g. TLS1_1_VERSION
  bool preferHttp2 = false;                   // select "h2" when offered
  bool closeAfterHeaders = false;             // reset the connection unread
};

/// A socket descriptor, or a Windows SOCKET; -1 when there is none.
using Socket = std::intptr_t;

class TestServer {
 public:
  using Handler = std::function<Reply(const ReceivedRequest&, int index)>;
  TestServer(ServerOptions options, Handler handler);
  ~TestServer();

  int port() const { return port_; }
  std::string base(const std::string& host = "127.0.0.1") const;
  std::vector<ReceivedRequest> requests();
  int handshakeFailures();

 private:
  void acceptLoop();
  void serve(Socket socket, int connection);
  bool pause(std::chrono::milliseconds delay);

  ServerOptions options_;
  Handler handler_;
  SslCtxPtr ctx_;
  Socket listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<ReceivedRequest> requests_;
  std::vector<Socket> openSockets_;
  int handshakeFailures_ = 0;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace secretsclient::testing
