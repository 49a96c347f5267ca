#pragma once

#include <string>

namespace OVUtil {

// The text on the clipboard, or the empty text when there is none. The
// program runs headless here, so there is never any.
std::u16string getClipboardText();

} // namespace OVUtil
