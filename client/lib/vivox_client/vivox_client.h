#pragma once

// The engine client's voice-chat client, as the scripts drive it: one per
// engine client, owned by it. The implementation over the voice-chat kit
// comes with the voice-chat subsystem; the engine client publishes its
// instance with setEngineVivoxClient.

#include <cstdint>
#include <map>
#include <string>

namespace vivox {

class VivoxClient {
public:
    virtual ~VivoxClient() = default;

    // Each operation answers the kit's result code unless it says otherwise.
    virtual int32_t joinChannel(const std::string& server, const std::string& userName, const std::string& userToken,
                                const std::string& channelName, const std::string& channelToken,
                                const std::string& displayName) = 0;
    virtual int32_t leaveChannel() = 0;
    virtual int32_t enableMicrophone(bool enabled) = 0;
    virtual int32_t setLocalMicVolume(int32_t volume) = 0;
    virtual int32_t setLocalSpeakerVolume(int32_t volume) = 0;
    virtual int32_t getLocalMicVolume() = 0;
    virtual int32_t getLocalSpeakerVolume() = 0;
    virtual int32_t mutePlayer(const std::string& userName, bool muted) = 0;
    // Device id to display name.
    virtual std::map<std::string, std::string> getCaptureDevices() = 0;
    virtual int32_t setCaptureDevice(const std::string& deviceId) = 0;
    virtual int32_t refreshCaptureDevices() = 0;
    virtual std::string test() = 0;
};

// The engine client's voice-chat client (null while there is none). Set and
// read on the main thread.
void setEngineVivoxClient(VivoxClient* client);
VivoxClient* engineVivoxClient();

} // namespace vivox
