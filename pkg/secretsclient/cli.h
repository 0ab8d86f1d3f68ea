// The client of the secrets service: seven operations, one request each.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "pkg/secretsclient/values.h"

namespace secretsclient {

/// One secret per operation, named by any text `key`; each operation sends
/// one request to the base address with "?key=" and the key in unpadded
/// base64url (redirects followed) and waits for its answer. A failed exchange
/// (no connection, TLS, the time limit, too many redirects) gives the
/// HttpClient's error value unchanged; a final status other than 200 gives
/// "request did not succeed", and the body is then not read. A read whose
/// body fails to arrive in full gives that failure.
class Client {
 public:
  virtual ~Client() = default;
  /// DELETE, without a body. Success on 200.
  virtual base::Result<void> Delete(std::string_view key) = 0;
  /// GET. On 200 the whole body, as bytes, is the value.
  virtual base::Result<std::string> GetString(std::string_view key) = 0;
  /// GET. On 200 the body decoded as a JSON array of texts; "null" gives
  /// the absent value. A body that is no such JSON text is the decoder's error.
  virtual base::Result<StringList> GetStringArr(std::string_view key) = 0;
  /// GET. On 200 the body decoded as a JSON object of texts; "null" gives
  /// the absent value. A body that is no such JSON text is the decoder's error.
  virtual base::Result<StringMap> GetStringMap(std::string_view key) = 0;
  /// PUT with the value's bytes as the body. Success on 200.
  virtual base::Result<void> PutString(std::string_view key, std::string_view value) = 0;
  /// PUT with the value as compact JSON ("null" when absent). Success on 200.
  virtual base::Result<void> PutStringArr(std::string_view key, const StringList& value) = 0;
  /// PUT with the value as compact JSON, members in byte order of their keys
  /// ("null" when absent). Success on 200.
  virtual base::Result<void> PutStringMap(std::string_view key, const StringMap& value) = 0;
};

/// Builds the mutual-TLS client from the base address (kept as given) and the
/// CA, client certificate and client key file paths, with `timeLimit` for
/// each request; the programs keep the 10 seconds. Sends nothing. A file that
/// cannot be read or used is newMTLSClient's error, unchanged.
base::Result<std::unique_ptr<Client>> New(
    std::string_view base, const std::string& caFile, const std::string& certFile,
    const std::string& keyFile,
    std::chrono::steady_clock::duration timeLimit = std::chrono::seconds(10));

}  // namespace secretsclient
