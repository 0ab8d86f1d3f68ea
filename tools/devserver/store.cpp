#include "tools/devserver/store.h"

#include <openssl/rand.h>

#include <string_view>
#include <vector>

#include "internal/base/ascii.h"
#include "internal/base/file.h"
#include "internal/base/quote.h"
#include "tools/devserver/key_name.h"

namespace devserver {
namespace {

constexpr std::string_view kTemporaryPrefix = ".tmp-";

// A name no other writer picks: the file is created exclusively, so a clash
// would fail the write rather than mix two values.
std::string temporaryName() {
  unsigned char bytes[8];
  RAND_bytes(bytes, sizeof bytes);
  return std::string(kTemporaryPrefix) +
         base::HexEncode(std::string_view(reinterpret_cast<char*>(bytes), sizeof bytes));
}

base::Result<> writeFile(const std::string& path, std::string_view value) {
  auto file = base::OutputFile::CreateNew(path, 0600);
  RETURN_IF_ERROR(file);
  if (auto written = file->Write(value); !written) return written;
  if (auto synced = file->Sync(); !synced) return synced;
  return file->Close();
}

class FolderStore : public SecretStore {
 public:
  explicit FolderStore(std::string folder) : folder_(std::move(folder)) {}

  // The server runs on one thread, so no Delete comes between the two steps.
  base::Result<Value> Get(const std::string& key) override {
    std::string path = pathOf(key);
    if (!base::FileStatusAvailable(path)) return Value();
    auto data = base::ReadWholeFile(path);
    RETURN_IF_ERROR(data);
    return std::make_shared<const std::string>(std::move(*data));
  }

  // The value goes into a fresh temporary file that is renamed over the old
  // one only when complete, so a reader never sees a partial secret.
  base::Result<> Put(const std::string& key, std::string_view value) override {
    std::string temporary = folder_ + "/" + temporaryName();
    auto written = writeFile(temporary, value);
    if (written) written = base::RenameFile(temporary, pathOf(key));
    if (!written) (void)base::RemoveFile(temporary);
    return written;
  }

  base::Result<> Delete(const std::string& key) override { return base::RemoveFile(pathOf(key)); }

 private:
  std::string pathOf(const std::string& key) const { return folder_ + "/" + FileNameForKey(key); }

  std::string folder_;
};

base::Result<> prepareFolder(const std::string& path) {
  auto state = base::PreparePrivateFolder(path);
  RETURN_IF_ERROR(state);
  switch (*state) {
    case base::FolderState::Created:
    case base::FolderState::Private:
      return {};
    case base::FolderState::NotAFolder:
      return base::Fail("data dir " + path + " is not a folder");
    case base::FolderState::OpenToOthers:
      return base::Fail("data dir " + path +
                        " is open to other users; give a folder with mode 0700 or a new path");
    case base::FolderState::OwnedByOther:
      return base::Fail("data dir " + path +
                        " belongs to another user; give a folder of your own or a new path");
  }
  return {};
}

// Secrets stored under the names of earlier versions are not read: on a file
// system that ignores case those names mixed keys up, so a file may hold
// another key's value, and long keys were named by a hash that cannot be
// turned back into the key.
base::Result<> checkNaming(const std::string& path, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (IsEarlierFileName(name)) {
      return base::Fail("data dir " + path + " holds " + base::Quote(name) +
                        ", a secret in the file layout of an earlier keyvane-devserver (named by "
                        "the key in base64url); store the secrets again in a new --data-dir, or "
                        "empty this one first");
    }
  }
  return {};
}

// A write that was cut off (the server was killed) leaves its temporary file.
base::Result<> removeTemporaryFiles(const std::string& path,
                                    const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (name.starts_with(kTemporaryPrefix)) RETURN_IF_ERROR(base::RemoveFile(path + "/" + name));
  }
  return {};
}

}  // namespace

base::Result<Value> MemoryStore::Get(const std::string& key) {
  auto found = values_.find(key);
  return found == values_.end() ? Value() : found->second;
}

base::Result<> MemoryStore::Put(const std::string& key, std::string_view value) {
  values_[key] = std::make_shared<const std::string>(value);
  return {};
}

base::Result<> MemoryStore::Delete(const std::string& key) {
  values_.erase(key);
  return {};
}

base::Result<std::unique_ptr<SecretStore>> OpenFolderStore(const std::string& path) {
  if (path.empty()) return base::Fail("data dir must not be empty");
  RETURN_IF_ERROR(prepareFolder(path));
  auto names = base::FolderEntries(path);
  RETURN_IF_ERROR(names);
  RETURN_IF_ERROR(checkNaming(path, *names));
  RETURN_IF_ERROR(removeTemporaryFiles(path, *names));
  return std::make_unique<FolderStore>(path);
}

}  // namespace devserver
