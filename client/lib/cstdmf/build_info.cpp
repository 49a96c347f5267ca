#include "cstdmf/build_info.h"

#include "ov_version_table.h"

namespace BuildInfo {

std::string_view productName()
{
    return OV_VERSION_PRODUCT_NAME;
}

std::string_view companyName()
{
    return OV_VERSION_COMPANY_NAME;
}

std::string_view productVersion()
{
    return OV_VERSION_PRODUCT_VERSION;
}

std::string_view fileVersion()
{
    return OV_VERSION_FILE_VERSION;
}

std::string_view buildTimeStamp()
{
    return __TIME__ " " __DATE__;
}

} // namespace BuildInfo
