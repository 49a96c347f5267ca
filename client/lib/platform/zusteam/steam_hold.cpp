#include "platform/zusteam/steam_hold.h"

#include "platform/platformmanager/platform_manager.h"
#include "platform/zusteam/zusteam.h"

namespace zusteam {

ZUSteam* currentSteam()
{
    const platform::PlatformManager* manager = platform::PlatformManager::instance();
    return manager ? manager->backend<ZUSteam>() : nullptr;
}

ZUSteam* SteamHold::get() const
{
    return steam_ && currentSteam() == steam_ ? steam_ : nullptr;
}

} // namespace zusteam
