#pragma once

#include <cstdint>
#include <string>

// The requests the game sends to the local asset server and what comes back.
namespace ZU::AssetPipe {

enum class ClientMessageType : int32_t {
    AssetRequest = 1,
    Lock = 2,
    Unlock = 3,
    Ready = 4,
    Identify = 5,
};

struct ClientRequest {
    ClientMessageType type = ClientMessageType::AssetRequest;
    // The asset path of an asset request; empty for the others.
    std::string name;
    // The caller waits for the answer.
    bool blocking = false;

    // The asset name of an asset request, else ":Lock", ":Ready" and so on.
    std::string getDescription() const;
};

// Result codes the client itself gives; the server's answers use others.
inline constexpr int32_t resultNotWaited = 5;
inline constexpr int32_t resultNotSent = 6;
inline constexpr int32_t resultNoAnswer = 8;

struct ClientResponse {
    int32_t result = resultNoAnswer;
    // The path the caller reads.
    std::string path;
};

} // namespace ZU::AssetPipe
