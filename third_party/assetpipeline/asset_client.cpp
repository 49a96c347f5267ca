#include "assetpipeline/asset_client.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "assetpipeline/asset_waiting_window.h"
#include "cstdmf/log.h"
#include "zuCore/assert.h"

namespace ZU {

namespace {

constexpr uint64_t fnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t fnvPrime = 0x100000001b3ull;

uint64_t fnv1a(const char* bytes, size_t count)
{
    uint64_t hash = fnvOffsetBasis;
    for (size_t i = 0; i < count; ++i) {
        hash ^= static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(bytes[i])));
        hash *= fnvPrime;
    }
    return hash;
}

} // namespace

size_t AssetClient::KeyHash::operator()(const Key& key) const
{
    const auto type = static_cast<int64_t>(key.type);
    char typeBytes[8];
    for (int i = 0; i < 8; ++i)
        typeBytes[i] = static_cast<char>((static_cast<uint64_t>(type) >> (8 * i)) & 0xFF);
    const uint64_t h1 = fnv1a(typeBytes, sizeof typeBytes);
    const uint64_t h2 = fnv1a(key.name.data(), key.name.size());
    return h1 ^ (h2 + 0x9e3779b97f4a7c15ull + (h1 << 5) + (h1 >> 3));
}

bool AssetClient::ClientRequestEvent::wait(int timeoutMs)
{
    // Only the thread that made the waiting window may run its loop; other
    // threads wait plainly.
    AssetWaitingWindow::WindowImpl* window = AssetWaitingWindow::Detail::pWindow.get();
    if (window && window->ownerThread() == std::this_thread::get_id()) {
        window->waitForEvent(*this);
        return true;
    }
    return SimpleEvent::wait(timeoutMs);
}

AssetClient::AssetClient(Settings settings)
    : supportsRedirection_(settings.supportsRedirection), locked_(settings.locked), disabled_(settings.disabled),
      noMessageBox_(settings.noMessageBox)
{
    if (!settings.requestLogPath.empty())
        requestLog_.open(settings.requestLogPath, std::ios::out | std::ios::app);
}

AssetClient::~AssetClient() = default;

AssetPipe::ClientResponse AssetClient::requestAsset(std::string_view name, bool blocking)
{
    if (disabled_)
        return {AssetPipe::resultNotSent, std::string(name)};
    if (locked_) {
        OV_LOGF(Logging::Level::Error, nullptr, "Tried to request asset %.*s from a locked asset server.\n",
                static_cast<int>(name.size()), name.data());
        return {AssetPipe::resultNotSent, std::string(name)};
    }
    return sendRequest({AssetPipe::ClientMessageType::AssetRequest, std::string(name), blocking});
}

AssetPipe::ClientResponse AssetClient::sendRequest(const AssetPipe::ClientRequest& request)
{
    if (disabled_)
        return {AssetPipe::resultNotSent, request.name};

    if (requestLog_.is_open()) {
        std::lock_guard lock(logMutex_);
        requestLog_ << request.getDescription() << (request.blocking ? " (blocking)" : "") << std::endl;
    }

    std::shared_ptr<ClientRequestEvent> event;
    {
        std::lock_guard lock(queueMutex_);
        requestQueue_.push_back(request);
        requestSemaphore_.release();
        if (request.blocking) {
            // An identical request still outstanding shares its answer.
            std::shared_ptr<ClientRequestEvent>& pending = pendingEvents_[Key{request.type, request.name}];
            if (!pending)
                pending = std::make_shared<ClientRequestEvent>();
            event = pending;
        }
    }

    AssetPipe::ClientResponse response{AssetPipe::resultNotWaited, {}};
    if (event) {
        ++numWaitingThreads_;
        event->wait(-1);
        response = {event->result, event->path};
        --numWaitingThreads_;
        ZU_ASSERT(numWaitingThreads_ >= 0);
    }

    if (!response.path.empty() && !supportsRedirection_)
        refuseRedirection();
    if (response.path.empty())
        response.path = request.name;
    return response;
}

void AssetClient::refuseRedirection()
{
    OV_LOG_TEXT(Logging::Level::Error, nullptr,
                "Asset server has redirected a file request, but this client does not support file redirection "
                "(-redirectOutputToCache).\n");
    if (!noMessageBox_) {
        // Headless: the message box's text goes to standard error.
        std::fputs(
            "AssetPipeline: The asset server has attempted to redirect a file read operation.\n"
            "This client does not yet support file redirection. The application will be closed.\n"
            "To avoid this message in the future configure JIT Compiler to run without the "
            "-redirectOutputToCache parameter.\n",
            stderr);
    }
    Logging::appLogger().dropSinks();
    std::_Exit(-1);
}

void AssetClient::sendReady()
{
    if (disabled_)
        return;
    std::lock_guard lock(readyMutex_);
    sendRequest({AssetPipe::ClientMessageType::Ready, {}, true});
}

std::optional<AssetPipe::ClientRequest> AssetClient::takeRequest(std::chrono::milliseconds timeout)
{
    if (!requestSemaphore_.try_acquire_for(timeout))
        return std::nullopt;
    std::lock_guard lock(queueMutex_);
    AssetPipe::ClientRequest request = std::move(requestQueue_.front());
    requestQueue_.pop_front();
    return request;
}

bool AssetClient::deliverAnswer(AssetPipe::ClientMessageType type, std::string_view name, int32_t result,
                                std::string_view path)
{
    std::shared_ptr<ClientRequestEvent> event;
    {
        std::lock_guard lock(queueMutex_);
        const auto found = pendingEvents_.find(Key{type, std::string(name)});
        if (found == pendingEvents_.end())
            return false;
        event = std::move(found->second);
        pendingEvents_.erase(found);
        event->result = result;
        event->path = std::string(path);
    }
    event->set();
    return true;
}

} // namespace ZU
