// config.yaml as keyvane decodes it.
#include "internal/clis/keyvane/config_yaml.h"

#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)keyvane::decodeConfigYaml(fuzz::text(data, size));
  return 0;
}
