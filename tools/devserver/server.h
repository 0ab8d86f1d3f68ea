// The HTTPS side of the dev server: mutual TLS, one request at a time per
// connection, keep-alive, on one thread.
#pragma once

#include "internal/base/error.h"
#include "tools/devserver/options.h"
#include "tools/devserver/store.h"

namespace devserver {

/// Loads the TLS material, binds the listening socket, prints a config.yaml
/// for keyvane (ConfigHint) and then "listening on https://ADDRESS:PORT" on
/// standard output, and serves until SIGTERM or SIGINT. Logs on standard
/// error one line per request, METHOD "KEY" STATUS, and one per refused TLS
/// handshake, "refused ADDRESS:PORT: REASON". Fails only while setting up.
base::Result<> Serve(const Options& options, SecretStore& store);

}  // namespace devserver
