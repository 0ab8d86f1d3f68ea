// The configuration of keyvane: config.yaml in the folder "keyvane" of the
// user's configuration directory, completed with default file paths and
// checked before the command line is looked at.
#pragma once

#include <cstddef>
#include <string>

#include "internal/base/error.h"
#include "internal/base/platform.h"
#include "internal/clis/keyvane/config_yaml.h"

namespace keyvane {

/// The largest config.yaml that is read, far beyond what four settings take.
/// libyaml's time grows with the square of the nesting of flow collections,
/// so a file without this bound could keep a run busy for minutes.
inline constexpr std::size_t kMaxConfigSize = 16 << 10;

/// Finds, reads, decodes, completes and checks config.yaml; the first failure
/// is returned with the message the user sees.
base::Result<Config> loadConfig(const base::Environment& env);

/// loadConfig, with a failure raised as a stop.
Config mustLoadConfig(const base::Environment& env = base::ProcessEnvironment());

}  // namespace keyvane
