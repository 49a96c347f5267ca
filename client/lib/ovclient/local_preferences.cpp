#include "ovclient/local_preferences.h"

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

} // namespace OV
