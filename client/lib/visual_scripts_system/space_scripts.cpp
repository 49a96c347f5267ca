#include "visual_scripts_system/space_scripts.h"

namespace vs {

namespace {
// Installed and used on the main thread only.
SpaceScripts* installed = nullptr;
} // namespace

void setSpaceScripts(SpaceScripts* spaces)
{
    installed = spaces;
}

System* cameraSpaceScripts()
{
    return installed != nullptr ? installed->cameraSpaceScripts() : nullptr;
}

} // namespace vs
