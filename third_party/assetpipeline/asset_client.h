#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>
#include <unordered_map>

#include "assetpipeline/asset_pipe.h"
#include "assetpipeline/simple_event.h"

namespace ZU {

// The game's side of the local asset server, a separate process that converts
// source resources on demand. Before reading a resource the game may ask the
// server for it; a blocking request waits for the server's result code and,
// possibly, another path to read instead.
//
// Any thread may request. The connection side (the transport to the server)
// takes the queued requests with takeRequest and hands the server's answers
// to deliverAnswer.
class AssetClient {
public:
    struct Settings {
        // The server may answer with another path to read.
        bool supportsRedirection = false;
        bool disabled = false;
        bool locked = false;
        // No message box before the exit on an unsupported redirection.
        bool noMessageBox = false;
        // Requests are logged to this file when it is set.
        std::string requestLogPath;
    };

    // The meeting point of one blocking request and its answer, shared by
    // every thread that waits for the same request.
    class ClientRequestEvent : public SimpleEvent {
    public:
        // Through the waiting window when the waiting thread owns one.
        bool wait(int timeoutMs) override;

        int32_t result = AssetPipe::resultNoAnswer;
        std::string path;
    };

    explicit AssetClient(Settings settings);
    ~AssetClient();
    AssetClient(const AssetClient&) = delete;
    AssetClient& operator=(const AssetClient&) = delete;

    AssetPipe::ClientResponse requestAsset(std::string_view name, bool blocking);
    AssetPipe::ClientResponse sendRequest(const AssetPipe::ClientRequest& request);
    // Tells the server that the game is ready; one at a time.
    void sendReady();

    void setLocked(bool locked) { locked_ = locked; }
    void setDisabled(bool disabled) { disabled_ = disabled; }
    bool isDisabled() const { return disabled_; }

    // Signalled by the connection side when the server can take requests.
    SimpleEvent& connectedEvent() { return connectedEvent_; }

    // The oldest queued request, waiting up to timeout for one.
    std::optional<AssetPipe::ClientRequest> takeRequest(std::chrono::milliseconds timeout);
    // Wakes every waiter of the outstanding blocking request (type, name) with
    // the server's answer; false when none is outstanding. A later identical
    // request waits for a new answer.
    bool deliverAnswer(AssetPipe::ClientMessageType type, std::string_view name, int32_t result, std::string_view path);

    int32_t waitingThreads() const { return numWaitingThreads_.load(); }

private:
    struct Key {
        AssetPipe::ClientMessageType type;
        std::string name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };

    [[noreturn]] void refuseRedirection();

    std::mutex queueMutex_;
    std::deque<AssetPipe::ClientRequest> requestQueue_;
    std::unordered_map<Key, std::shared_ptr<ClientRequestEvent>, KeyHash> pendingEvents_;
    SimpleEvent connectedEvent_;
    std::counting_semaphore<> requestSemaphore_{0};
    std::mutex readyMutex_;
    bool supportsRedirection_;
    std::atomic<bool> locked_;
    std::atomic<bool> disabled_;
    bool noMessageBox_;
    std::atomic<int32_t> numWaitingThreads_{0};
    std::mutex logMutex_;
    std::ofstream requestLog_;
};

} // namespace ZU
