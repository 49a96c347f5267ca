#include "resmgr/resource_id.h"

#include <absl/hash/internal/city.h>

#include "cstdmf/path_utils.h"

namespace ResourceIds {

// Abseil carries CityHash 1.1, the version the files were hashed with.
ResourceID cityHash64(std::string_view text)
{
    return absl::hash_internal::CityHash64(text.data(), text.size());
}

ResourceID ofPath(std::string_view path)
{
    return cityHash64(OVUtil::normalisePath(path));
}

} // namespace ResourceIds
