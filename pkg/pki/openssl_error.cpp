#include "pkg/pki/openssl_error.h"

#include <openssl/err.h>

#include <string>

namespace pki {

base::Error OpensslError(std::string_view what) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  std::string message(what);
  if (code != 0) {
    const char* reason = ERR_reason_error_string(code);
    message += ": ";
    message += reason != nullptr ? reason : "error " + std::to_string(ERR_GET_REASON(code));
  }
  return base::Error(std::move(message));
}

}  // namespace pki
