#pragma once

#include "ari/device_interface.h"

namespace Render {

// The window layer's rectangles are the device's: monitor records pass
// between them unchanged.
using Rect = ari::Rect;

} // namespace Render
