#include "resmgr/ov_resource.h"

#include "cstdmf/build_info.h"

const std::string& OVResource::productVersion()
{
    static const std::string version(BuildInfo::productVersion());
    return version;
}
