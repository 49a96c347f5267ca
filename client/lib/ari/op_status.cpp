#include "ari/op_status.h"

#include <cstdio>

namespace ari {

namespace {

struct StatusText {
    uint32_t code;
    const char* text;
};

// Texts of the Direct3D 9, DXGI and Direct3D 11 codes are the descriptions
// their documentation gives, each ending in one blank.
constexpr StatusText statusTexts[] = {
    {0x00000000, "No error occurred. "},
    {0x00000001,
     "No error occurred, but indicated false. E.g., indicates query data not ready yet for query "
     "data access. "},
    {0x0876086F, "This is a success code. However, the autogeneration of mipmaps is not supported for this format. "},
    {0x087A0008, "A fullscreen/windowed mode transition is already occurring. "},
    {0x80004001, "Not implemented. "},
    {0x80004002, "No object interface is available. "},
    {0x80004005, "An undetermined error occurred"},
    {0x8007000E, "Could not allocate sufficient memory to complete the operation. "},
    {0x80070057, "An invalid parameter was passed to the returning function. "},
    {0x80F0F0F0, "The version number for a resource doesn't match the expected version number. Data may be stale. "},
    {0x80F0F0F1, "The CRC code for the data doesn't match the data contents. "},
    {0x80F0F0F2, "A failure was caused by an error creating shader resources. "},
    {0x80F0F0F3, "This resource was built for the different platform from the currently running. "},
    {0x8876017C, "Insufficient video memory to perform the operation."},
    {0x8876021C,
     "The previous blit operation that is transferring information to or from this surface is "
     "incomplete. "},
    {0x88760818, "The pixel format of the texture surface is not valid. "},
    {0x88760819, "The device does not support a specified texture-blending operation for color values. "},
    {0x8876081A, "The device does not support a specified texture-blending argument for color values. "},
    {0x8876081B, "The device does not support a specified texture-blending operation for the alpha channel. "},
    {0x8876081C, "The device does not support a specified texture-blending argument for the alpha channel. "},
    {0x8876081D, "The application is requesting more texture-filtering operations than the device supports. "},
    {0x8876081E, "The current texture filters cannot be used together. "},
    {0x8876081F, "The device does not support the specified texture factor value. "},
    {0x88760821, "The currently set render states cannot be used together. "},
    {0x88760822, "The device does not support the specified texture filter. "},
    {0x88760826, "The current textures cannot be used simultaneously. "},
    {0x88760827,
     "Internal driver error. Applications should destroy and recreate the device when receiving "
     "this error. "},
    {0x88760866, "The requested item was not found. "},
    {0x88760867, "There is more data available than the specified buffer size can hold. "},
    {0x88760868, "The device has been lost but cannot be reset at this time. "},
    {0x88760869, "The device has been lost but can be reset at this time. "},
    {0x8876086A, "This device does not support the queried technique. "},
    {0x8876086B, "The requested device type is not valid. "},
    {0x8876086C, "The method call is invalid. For example, a method's parameter may not be a valid pointer. "},
    {0x8876086D, "Not used. "},
    {0x88760870, "The hardware adapter has been removed. "},
    {0x88760B59, "The data is invalid. "},
    {0x887A0007, "The device failed due to a badly formed command. "},
    {0x887A000B, "An event (for example, a power cycle) interrupted the gathering of presentation statistics. "},
    {0x887A000C,
     "The application attempted to acquire exclusive ownership of an output, but failed because some other "
     "application (or device within the application) already acquired ownership. "},
    {0x887A0021,
     "A global counter resource is in use, and the Direct3D device can't currently use the counter "
     "resource. "},
    {0x887A0022, "The resource or request is not currently available, but it might become available later. "},
    {0x887A0026, "The desktop duplication interface is invalid. "},
    {0x887A0027, "The time-out interval elapsed before the next desktop frame was available. "},
    {0x887A0028, "The Remote Desktop Services session is currently disconnected. "},
    {0x887A0029,
     "The DXGI output (monitor) to which the swap chain content was restricted is now disconnected "
     "or changed. "},
    {0x887A002A, "DXGI can't provide content protection on the swap chain. "},
    {0x887A002B, "You tried to use a resource to which you did not have the required access privileges. "},
    {0x887A002C,
     "The supplied name of a resource in a call to CreateSharedHandle is already associated with "
     "some other resource. "},
    {0x887C0001, "There are too many unique instances of a particular type of state object. "},
    {0x887C0002, "The file was not found. "},
    {0x887C0003, "There are too many unique instances of a particular type of view object. "},
};

} // namespace

std::string errorCodeToString(OpStatus s)
{
    const auto code = static_cast<uint32_t>(s);
    for (const StatusText& entry : statusTexts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Unknown error with code - 0x%08x", code);
    return buffer;
}

} // namespace ari
