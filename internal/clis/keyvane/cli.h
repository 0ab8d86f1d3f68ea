// The client that every secret command talks to the service through.
#pragma once

#include <memory>

#include "internal/clis/keyvane/config.h"
#include "pkg/secretsclient/cli.h"

namespace keyvane {

/// Builds the client from `config`. A failure is raised as a stop.
std::unique_ptr<secretsclient::Client> getClient(const Config& config);

}  // namespace keyvane
