/* The least a program must do for keyvane's `get`: one GET over mutual TLS
 * with OpenSSL, the server's certificate checked against the CA file and the
 * host name, and the response written to standard output. The benchmark's floor
 * for keyvane get; it speaks HTTP/1.0, so the server closes after the body.
 *
 *   tls_get HOST PORT PATH CA_FILE CERT_FILE KEY_FILE
 */
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static int fail(const char *what) {
  fprintf(stderr, "tls_get: %s\n", what);
  ERR_print_errors_fp(stderr);
  return 1;
}

static int connectTo(const char *host, const char *port) {
  struct addrinfo hints = {0}, *found = NULL;
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(host, port, &hints, &found) != 0) return -1;
  int fd = -1;
  for (struct addrinfo *at = found; at != NULL && fd < 0; at = at->ai_next) {
    fd = socket(at->ai_family, at->ai_socktype, at->ai_protocol);
    if (fd >= 0 && connect(fd, at->ai_addr, at->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

int main(int argc, char **argv) {
  if (argc != 7) return fail("usage: tls_get HOST PORT PATH CA_FILE CERT_FILE KEY_FILE");
  const char *host = argv[1], *port = argv[2], *path = argv[3];
  SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
  if (ctx == NULL || SSL_CTX_load_verify_locations(ctx, argv[4], NULL) != 1 ||
      SSL_CTX_use_certificate_chain_file(ctx, argv[5]) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, argv[6], SSL_FILETYPE_PEM) != 1) {
    return fail("cannot load the CA, certificate or key");
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, NULL);
  int fd = connectTo(host, port);
  if (fd < 0) return fail("cannot connect");
  SSL *ssl = SSL_new(ctx);
  if (ssl == NULL || SSL_set1_host(ssl, host) != 1 || SSL_set_fd(ssl, fd) != 1 ||
      SSL_connect(ssl) != 1) {
    return fail("handshake failed");
  }
  char request[1024];
  int length = snprintf(request, sizeof request, "GET %s HTTP/1.0\r\nHost: %s\r\n\r\n", path, host);
  if (length < 0 || (size_t)length >= sizeof request || SSL_write(ssl, request, length) != length) {
    return fail("cannot send the request");
  }
  /* The response, header included, goes out as it comes: the header is a
   * few lines, and finding its end would only add to the floor. */
  char buffer[16384];
  int got;
  while ((got = SSL_read(ssl, buffer, sizeof buffer)) > 0) fwrite(buffer, 1, (size_t)got, stdout);
  SSL_free(ssl);
  close(fd);
  SSL_CTX_free(ctx);
  return 0;
}
