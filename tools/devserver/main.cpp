// keyvane-devserver: a local mutual-TLS stand-in for the secrets service.
#include <cstdio>
#include <memory>

#include "internal/base/platform.h"
#include "tools/devserver/options.h"
#include "tools/devserver/server.h"
#include "tools/devserver/store.h"

int main(int argc, char** argv) {
  // The request log's lines end in "\n" on every system, as readers of it expect.
  base::UseBinaryStandardStreams();
  auto options = devserver::ParseOptions(base::ProcessArguments(argc, argv));
  if (!options) {
    std::fprintf(stderr, "keyvane-devserver: %s\n%s", options.error().message().c_str(),
                 devserver::kUsage);
    return 2;
  }
  if (options->help || options->version) {
    std::fputs(options->help ? devserver::kUsage : devserver::kVersionLine, stdout);
    return 0;
  }
  // A client that goes away mid-response must not end the server.
  base::FailWritesToPipesWithoutReader();

  std::unique_ptr<devserver::SecretStore> store = std::make_unique<devserver::MemoryStore>();
  if (options->dataDir) {
    auto folder = devserver::OpenFolderStore(*options->dataDir);
    if (!folder) {
      std::fprintf(stderr, "keyvane-devserver: %s\n", folder.error().message().c_str());
      return 1;
    }
    store = std::move(*folder);
  }
  if (auto served = devserver::Serve(*options, *store); !served) {
    std::fprintf(stderr, "keyvane-devserver: %s\n", served.error().message().c_str());
    return 1;
  }
  return 0;
}
