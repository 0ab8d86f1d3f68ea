#include "internal/clis/keyvane/rootcmd.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <exception>
#include <iostream>

#include "internal/base/error.h"
#include "internal/base/platform.h"
#include "internal/clis/keyvane/config.h"
#include "internal/clis/keyvane/delete.h"
#include "internal/clis/keyvane/get-arr.h"
#include "internal/clis/keyvane/get-map.h"
#include "internal/clis/keyvane/get.h"
#include "internal/clis/keyvane/set-arr.h"
#include "internal/clis/keyvane/set-map.h"
#include "internal/clis/keyvane/set.h"
#include "internal/shell/built_ins.h"
#include "internal/shell/execute.h"

namespace keyvane {

std::unique_ptr<shell::ShellCommand> newRootCommand(Values& values) {
  auto root = std::make_unique<shell::ShellCommand>();
  root->use = "keyvane";
  root->shortDescription = "Interact with the Varnhold secrets service";
  addDeleteCommand(*root, values);
  addGetArrCommand(*root, values);
  addGetMapCommand(*root, values);
  addGetCommand(*root, values);
  addSetArrCommand(*root, values);
  addSetMapCommand(*root, values);
  addSetCommand(*root, values);
  shell::FinishTree(*root);
  return root;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const base::Environment& env) {
  try {
    shell::ProgramRun<Values> context(out, err, env);
    auto root = newRootCommand(context.values);
    context.values.config = mustLoadConfig(env);
    auto result = shell::ExecuteChosen(*root, args, context);
    if (!result.error) return 0;
    err << result.error->message() << "\n";
  } catch (const base::Stop& stop) {
    out << stop.error().message() << "\n";
  } catch (const std::exception& failure) {
    out << failure.what() << "\n";
  }
  return 1;
}

void Execute(int argc, char** argv) {
  // OpenSSL's exit handler only frees its tables, which the exiting process drops anyway.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  std::vector<std::string> args = base::StartProgram(argc, argv);
  int status = run(args, std::cout, std::cerr, base::ProcessEnvironment());
  if (status != 0) {
    std::cout.flush();
    std::cerr.flush();
    std::exit(status);
  }
}

}  // namespace keyvane
