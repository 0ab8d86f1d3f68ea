// Command trees for the shell's tests: the commands and options of keyvane
// and certloom, with actions that record their calls.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "internal/shell/command.h"
#include "internal/shell/execute.h"

namespace shell::fixtures {

/// A recorded action call: the command path and the positional arguments.
struct Call {
  std::string path;
  std::vector<std::string> args;
};

struct KeyvaneTree {
  std::unique_ptr<ShellCommand> root;
  StringList arrayValue;
  std::string arrayFile;
  StringMap mapValue;
  std::string mapFile;
  std::vector<Call> calls;
};

struct CertloomTree {
  std::unique_ptr<ShellCommand> root;
  std::string name;
  std::string outputDir;
  std::string commonName;
  std::string ca;
  std::string caKey;
  StringList ips;
  StringList dnsNames;
  std::vector<Call> calls;
};

/// Finished trees, heap-allocated so that the bound option variables stay in
/// place. `extend` may add commands to the keyvane tree before it is finished.
std::unique_ptr<KeyvaneTree> NewKeyvaneTree(const std::function<void(KeyvaneTree&)>& extend = {});
std::unique_ptr<CertloomTree> NewCertloomTree();

/// One ExecuteChosen run of a finished tree with string streams and an empty environment.
struct RunResult {
  std::string out;
  std::string err;
  const ShellCommand* command = nullptr;
  std::optional<base::Error> error;
};
RunResult RunLine(ShellCommand& root, const std::vector<std::string>& args);

}  // namespace shell::fixtures
