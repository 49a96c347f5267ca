#include "ovclient/local_preferences.h"

#include "cstdmf/log.h"
#include "resmgr/xml_section.h"

namespace OV {

LocalPreferences& LocalPreferences::instance()
{
    static LocalPreferences preferences = [] {
        LocalPreferences made;
        made.root = new XMLSection(std::string("preferences.xml"));
        return made;
    }();
    return preferences;
}

bool LocalPreferences::save()
{
    // The preferences live in memory until the preferences store exists.
    OV_LOGF(Logging::Level::Notice, nullptr, "preferences not saved: no preferences store yet\n");
    return false;
}

} // namespace OV
