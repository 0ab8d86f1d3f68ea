#include "internal/clis/certloom/rootcmd.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>

#include "internal/base/error.h"
#include "internal/base/platform.h"
#include "internal/clis/certloom/generate.h"
#include "internal/clis/certloom/generate_ca.h"
#include "internal/clis/certloom/generate_client_cert.h"
#include "internal/clis/certloom/generate_server_cert.h"
#include "internal/shell/built_ins.h"
#include "internal/shell/execute.h"
#include "pkg/pki/key.h"

namespace certloom {
namespace {

std::string uncaughtMessage() {
  try {
    if (auto current = std::current_exception()) std::rethrow_exception(current);
  } catch (const base::Stop& stop) {
    return stop.error().message();
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
  }
  return "terminate called without an active stop";
}

// Runs while the stack of the throw is still in place, since nothing catches
// the stop: so the trace shows where it was raised.
[[noreturn]] void reportStopAndExit() {
  base::WriteStandardError("unhandled stop: " + uncaughtMessage() + "\n\nstack trace:\n");
  base::WriteStackTrace();
  std::_Exit(2);
}

}  // namespace

std::unique_ptr<shell::ShellCommand> newRootCommand(GenerateOptions& options) {
  auto root = std::make_unique<shell::ShellCommand>();
  root->use = "certloom";
  root->shortDescription = "Generate keys/certs with set roles for mTLS auth between services";
  auto& generate = addGenerateCommand(*root, options);
  addGenerateCaCommand(generate, options);
  addGenerateClientCertCommand(generate, options);
  addGenerateServerCertCommand(generate, options);
  shell::FinishTree(*root);
  return root;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const base::Environment& env, Clock clock) {
  shell::ProgramRun<GenerateOptions> context(out, err, env);
  context.values.clock = std::move(clock);
  auto root = newRootCommand(context.values);
  auto result = shell::ExecuteChosen(*root, args, context);
  if (!result.error) return 0;
  err << result.error->message() << "\n";
  return 1;
}

void Execute(int argc, char** argv) {
  // OpenSSL's exit handler only frees its tables, which the exiting process drops anyway.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  pki::UseSha256RandomSource();
  std::set_terminate(reportStopAndExit);
  std::vector<std::string> args = base::StartProgram(argc, argv);
  int status = run(args, std::cout, std::cerr, base::ProcessEnvironment());
  std::cout.flush();
  std::cerr.flush();
  std::exit(status);
}

}  // namespace certloom
