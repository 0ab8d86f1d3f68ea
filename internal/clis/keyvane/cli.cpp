#include "internal/clis/keyvane/cli.h"

namespace keyvane {

std::unique_ptr<secretsclient::Client> getClient(const Config& config) {
  return base::ValueOrStop(
      secretsclient::New(config.APIBase, config.CA, config.ClientCert, config.ClientKey));
}

}  // namespace keyvane
