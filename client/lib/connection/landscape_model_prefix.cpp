#include "connection/landscape_model_prefix.h"

#include "resmgr/auto_config.h"

namespace OV {
namespace {

// Registered before main, filled from the engine configuration at start-up.
BasicAutoConfig<std::string> s_landscapeModelPrefix("system/landscapeModelPrefix", "");

} // namespace

const std::string& landscapeModelPrefix()
{
    return s_landscapeModelPrefix.value();
}

} // namespace OV
