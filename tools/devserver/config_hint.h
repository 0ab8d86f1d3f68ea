// The config.yaml that points keyvane at a freshly started dev server, so that
// a first run needs no guessing.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/platform.h"
#include "tools/devserver/options.h"

namespace devserver {

/// A ready config.yaml for keyvane, headed by a comment that names the file's
/// place: the api-base of the server listening on `host` (an address, IPv6 in
/// brackets) and `port`; `ca` when --ca issued the server's certificate;
/// `client-cert` and `client-key` when a client.crt issued by --ca and a
/// client.key lie beside the --ca file. What it cannot tell is a commented
/// placeholder. Paths are absolute; no file's content is shown.
std::string ConfigHint(const Options& options, std::string_view host, unsigned port,
                       const base::Environment& env);

/// `text` as a double-quoted YAML scalar.
std::string YamlQuoted(std::string_view text);

}  // namespace devserver
