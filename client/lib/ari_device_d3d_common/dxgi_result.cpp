#include "ari_device_d3d_common/dxgi_result.h"

namespace ari::device::d3d {

int32_t mapDXGIResult(int32_t result)
{
    switch (static_cast<uint32_t>(result)) {
    case 0x887A0001u:                             // DXGI_ERROR_INVALID_CALL
    case 0x887A002Du:                             // DXGI_ERROR_SDK_COMPONENT_MISSING
        return static_cast<int32_t>(0x8876086Cu); // D3DERR_INVALIDCALL
    case 0x887A0002u:                             // DXGI_ERROR_NOT_FOUND
        return static_cast<int32_t>(0x88760866u);
    case 0x887A0003u: // DXGI_ERROR_MORE_DATA
        return static_cast<int32_t>(0x88760867u);
    case 0x887A0004u:                             // DXGI_ERROR_UNSUPPORTED
        return static_cast<int32_t>(0x8876086Au); // D3DERR_NOTAVAILABLE
    case 0x887A0005u:                             // DXGI_ERROR_DEVICE_REMOVED
        return static_cast<int32_t>(0x88760870u);
    case 0x887A0006u: // DXGI_ERROR_DEVICE_HUNG
        return static_cast<int32_t>(0x88760874u);
    case 0x887A000Au: // DXGI_ERROR_WAS_STILL_DRAWING
        return static_cast<int32_t>(0x8876021Cu);
    case 0x887A0020u: // DXGI_ERROR_DRIVER_INTERNAL_ERROR
        return static_cast<int32_t>(0x88760827u);
    case 0x087A0001u:      // DXGI_STATUS_OCCLUDED
        return 0x08760878; // S_PRESENT_OCCLUDED
    case 0x087A0007u:      // DXGI_STATUS_MODE_CHANGED
        return 0x08760877; // S_PRESENT_MODE_CHANGED
    default:
        return result;
    }
}

} // namespace ari::device::d3d
