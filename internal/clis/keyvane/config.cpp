#include "internal/clis/keyvane/config.h"

#include "internal/base/file.h"
#include "internal/base/path.h"
#include "internal/clis/keyvane/config_yaml.h"

namespace keyvane {

namespace {

// Fills in the default file in `folder` when `path` is empty, then checks it.
base::Result<void> completeFile(std::string& path, const std::string& folder,
                                std::string_view defaultName, std::string_view what) {
  if (path.empty()) path = base::JoinSlashPath(folder, defaultName);
  // Only the status is asked for: a folder passes here and fails later, when
  // the client reads it.
  if (!base::FileStatusAvailable(path)) {
    return base::Fail(std::string(what) + " '" + path + "' does not exist or is inaccesible");
  }
  return {};
}

}  // namespace

base::Result<Config> loadConfig(const base::Environment& env) {
  auto dir = base::UserConfigDir(env);
  if (!dir) return base::Fail(base::Error::Wrap("determining user config dir: %w", dir.error()));
  const std::string folder = base::JoinSlashPath(*dir, "keyvane");
  const std::string file = base::JoinSlashPath(folder, "config.yaml");

  auto text = base::ReadWholeFile(file, kMaxConfigSize + 1);
  if (!text) return base::Fail(base::Error::Wrap("reading config file: %w", text.error()));
  if (text->size() > kMaxConfigSize) {
    return base::Fail("reading config file: read " + file + ": larger than " +
                      std::to_string(kMaxConfigSize >> 10) +
                      " KiB, the most that a configuration may hold");
  }
  auto config = decodeConfigYaml(*text);
  if (!config) return base::Fail(base::Error::Wrap("parsing config file: %w", config.error()));

  if (config->APIBase.empty()) return base::Fail("api base must be present in config");
  RETURN_IF_ERROR(completeFile(config->CA, folder, "ca.crt", "ca file"));
  RETURN_IF_ERROR(completeFile(config->ClientCert, folder, "client.crt", "client cert file"));
  RETURN_IF_ERROR(completeFile(config->ClientKey, folder, "client.key", "client key file"));
  return config;
}

Config mustLoadConfig(const base::Environment& env) { return base::ValueOrStop(loadConfig(env)); }

}  // namespace keyvane
