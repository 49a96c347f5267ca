#pragma once

// VivoxClient.VivoxClient: the script face of the engine client's voice-chat
// client. Scripts get instances from Orvane.vivoxClient(); they cannot make
// or subclass the type, nor set attributes on it.

#include <cstdint>
#include <string>

#include "pyscript/py_object_plus.h"
#include "vivox_client/vivox_client.h"

namespace VivoxClientScript {

class PyVivoxClient final : public PyObjectPlus {
public:
    // `client` is borrowed: the engine client owns it.
    explicit PyVivoxClient(vivox::VivoxClient& client);

    int32_t joinChannel(const std::string& server, const std::string& userName, const std::string& userToken,
                        const std::string& channelName, const std::string& channelToken,
                        const std::string& displayName);
    int32_t leaveChannel();
    int32_t enableMicrophone(bool enabled);
    int32_t setLocalMicVolume(int32_t volume);
    int32_t setLocalSpeakerVolume(int32_t volume);
    int32_t getLocalMicVolume();
    int32_t getLocalSpeakerVolume();
    int32_t mutePlayer(const std::string& userName, bool muted);
    PyObject* getCaptureDevices();
    int32_t setCaptureDevice(const std::string& deviceId);
    int32_t refreshCaptureDevices();
    std::string test();

    static PyTypeObject s_type_;

private:
    vivox::VivoxClient* client;
};

} // namespace VivoxClientScript
