#include "visual_scripts_system/variable/slot.h"

namespace vs {

void Slot::addLink(SlotLink link, std::optional<size_t> index)
{
    if (index && *index < links.size()) {
        links.insert(links.begin() + std::ptrdiff_t(*index), link);
    } else {
        links.push_back(link);
    }
}

} // namespace vs
