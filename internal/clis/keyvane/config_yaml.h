// Decoding the text of config.yaml.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace keyvane {

/// What config.yaml holds, before loadConfig (config.h) fills in the default
/// file paths.
struct Config {
  std::string APIBase;     // api-base: the service's base address
  std::string CA;          // ca: the CA certificate file
  std::string ClientCert;  // client-cert: the client certificate file
  std::string ClientKey;   // client-key: the client private key file
};

/// Reads the first YAML document of `text` into a Config whose fields start
/// empty. The top level must be a mapping (or null, or nothing at all); the
/// four keys take scalar values as their text, a null value counts as absent,
/// other keys are ignored, and no key may appear twice. A syntax error gives
/// "yaml: line N: ..."; values that cannot be taken give "yaml: unmarshal
/// errors:" with one "\n  line N: ..." line per problem.
base::Result<Config> decodeConfigYaml(std::string_view text);

}  // namespace keyvane
