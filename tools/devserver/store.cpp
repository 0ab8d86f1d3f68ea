#include "tools/devserver/store.h"

#include <openssl/rand.h>

#include "internal/base/ascii.h"
#include "internal/base/file.h"
#include "tools/devserver/key_name.h"

namespace devserver {
namespace {

// A name no other writer picks: the file is created exclusively, so a clash
// would fail the write rather than mix two values.
std::string temporaryName() {
  unsigned char bytes[8];
  RAND_bytes(bytes, sizeof bytes);
  return ".tmp-" + base::HexEncode(std::string_view(reinterpret_cast<char*>(bytes), sizeof bytes));
}

base::Result<> writeFile(const std::string& path, const std::string& value) {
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
  base::Result<> Put(const std::string& key, std::string value) override {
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
  }
  return {};
}

}  // namespace

base::Result<Value> MemoryStore::Get(const std::string& key) {
  auto found = values_.find(key);
  return found == values_.end() ? Value() : found->second;
}

base::Result<> MemoryStore::Put(const std::string& key, std::string value) {
  values_[key] = std::make_shared<const std::string>(std::move(value));
  return {};
}

base::Result<> MemoryStore::Delete(const std::string& key) {
  values_.erase(key);
  return {};
}

base::Result<std::unique_ptr<SecretStore>> OpenFolderStore(const std::string& path) {
  if (path.empty()) return base::Fail("data dir must not be empty");
  RETURN_IF_ERROR(prepareFolder(path));
  return std::make_unique<FolderStore>(path);
}

}  // namespace devserver
