// Where the dev server keeps secrets: in memory, or one file per key in a folder.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace devserver {

using Value = std::shared_ptr<const std::string>;

/// A key is any string of bytes, the empty one too.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  /// Gives the stored value, or nullptr when the key holds none.
  virtual base::Result<Value> Get(const std::string& key) = 0;
  virtual base::Result<> Put(const std::string& key, std::string_view value) = 0;
  /// Deleting a key that holds nothing succeeds.
  virtual base::Result<> Delete(const std::string& key) = 0;
};

class MemoryStore : public SecretStore {
 public:
  base::Result<Value> Get(const std::string& key) override;
  base::Result<> Put(const std::string& key, std::string_view value) override;
  base::Result<> Delete(const std::string& key) override;

 private:
  std::map<std::string, Value> values_;
};

/// Opens the folder `path`, creating it with mode 0700 when missing. A folder
/// that exists already must be the user's own and not open to group or
/// others: it would expose the secrets written into it. One that holds files
/// named as earlier versions named them is refused (see key_name.h). Left-over
/// temporary files of writes that did not finish are removed.
base::Result<std::unique_ptr<SecretStore>> OpenFolderStore(const std::string& path);

}  // namespace devserver
