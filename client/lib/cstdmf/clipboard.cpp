#include "cstdmf/clipboard.h"

namespace OVUtil {

std::u16string getClipboardText()
{
    return {};
}

} // namespace OVUtil
