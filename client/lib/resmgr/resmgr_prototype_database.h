#pragma once

#include <memory>

#include "resmgr/paths_storage.h"
#include "resmgr/resource_name_pool.h"

namespace resmgr {

// Prebuilt asset descriptions and the storage of the texts behind 32-bit
// and 64-bit ids. Without a database file every description is built on
// demand (the dynamic database) and the storage starts empty.
class PrototypeDatabase {
 public:
  PrototypeDatabase() : pathsStorage_(std::make_unique<PathsStorage>()) {}

  // Starts without a database file: a fresh, empty path storage.
  void initDynamicDatabase() { pathsStorage_ = std::make_unique<PathsStorage>(); }

  // Guarded by the resource manager's string-table lock.
  ResourceNamePool& strings() { return strings_; }
  // Guarded by the resource manager's paths lock.
  PathsStorage& pathsStorage() { return *pathsStorage_; }

 private:
  ResourceNamePool strings_;
  std::unique_ptr<PathsStorage> pathsStorage_;
};

}  // namespace resmgr
