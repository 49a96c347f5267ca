#include "resmgr/resource_name_pool.h"

StringID ResourceNamePool::insert(StringID id, std::string_view text) {
  texts_.try_emplace(id, text);
  return id;
}

std::optional<std::string_view> ResourceNamePool::find(StringID id) const {
  const auto it = texts_.find(id);
  if (it == texts_.end()) return std::nullopt;
  return std::string_view(it->second);
}
