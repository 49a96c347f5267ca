#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "resmgr/murmur3_hasher.h"

// The texts of the 32-bit ids handed out at run time: the first text
// recorded for an id stays. Not locked: callers hold the resource manager's
// string-table lock.
class ResourceNamePool {
 public:
  // Interns the text under `id` (the caller's hash of it); answers the id.
  StringID insert(StringID id, std::string_view text);
  // The text recorded for an id.
  std::optional<std::string_view> find(StringID id) const;
  size_t size() const { return texts_.size(); }

 private:
  std::unordered_map<StringID, std::string> texts_;
};
