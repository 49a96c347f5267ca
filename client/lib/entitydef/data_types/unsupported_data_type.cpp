#include "entitydef/data_types/unsupported_data_type.h"

#include "cstdmf/log.h"
#include "entitydef/meta_data_type.h"

namespace OV {

void UnsupportedDataType::addToMD5(IMD5Calculator&, const char*) const
{
    OV_LOGF(Logging::Level::Error, "DataTypes", "UnsupportedDataType::addToMD5: %s used in external interface\n",
            pMetaDataType()->name());
}

DataType::StreamElementPtr UnsupportedDataType::getStreamElement(size_t, size_t&, bool&, bool) const
{
    OV_LOG_TEXT(Logging::Level::Error, "DataTypes", "UnsupportedDataType::getStreamElement: Called\n ");
    return nullptr;
}

} // namespace OV
