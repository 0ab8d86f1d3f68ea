// What one run of keyvane reads: the loaded configuration and the option
// values of the set commands.
#pragma once

#include <string>

#include "internal/clis/keyvane/config.h"
#include "internal/shell/option.h"

namespace keyvane {

/// The run's context holds them (shell::ProgramRun), and the tree built for
/// the run binds its options to these members.
struct Values {
  Config config;
  shell::StringList arrayValue;  // set-array --value: absent until first given
  std::string arrayValueFile;    // set-array --value-file: empty means no file
  shell::StringMap mapValue;     // set-map --value: absent until first given
  std::string mapValueFile;      // set-map --value-file: empty means no file
};

}  // namespace keyvane
