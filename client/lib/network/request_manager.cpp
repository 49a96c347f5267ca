#include "network/request_manager.h"

#include "cstdmf/log.h"
#include "network/channel.h"
#include "network/event_dispatcher.h"
#include "network/reply_message_handler.h"
#include "network/timestamp.h"

namespace OV::Mercury {

namespace {

constexpr uint8_t kReplyId = 255;

NubException failure(Reason reason)
{
    return NubException{reason, Address::NONE};
}

} // namespace

Request::~Request()
{
    timer_.cancel();
}

void Request::release()
{
    if (timer_.isSet())
        timer_.cancel(); // its onRelease deletes the request
    else
        delete this;
}

void Request::handleTimeout(TimerHandle handle, void* manager)
{
    static_cast<RequestManager*>(manager)->requests_.erase(replyId_);
    handler_->handleException(failure(REASON_TIMER_EXPIRED), arg_);
    release();
    handle = TimerHandle();
}

void Request::onRelease(TimerHandle handle, void*)
{
    timer_ = TimerHandle();
    delete this;
    handle = TimerHandle();
}

RequestManager::RequestManager(EventDispatcher& dispatcher, bool checksSource)
    : nextReplyId_(10101 + static_cast<int32_t>(EventTimeStampProvider::getEventTimestamp() % 100000)),
      dispatcher_(dispatcher), checksSource_(checksSource)
{
}

RequestManager::~RequestManager()
{
    if (!requests_.empty())
        OV_LOGF(Logging::Level::Info, nullptr, "RequestManager::~RequestManager: Num pending reply handlers = %zu\n",
                requests_.size());
    while (!requests_.empty()) {
        Request* request = requests_.begin()->second;
        requests_.erase(requests_.begin());
        request->handler()->handleShuttingDown(failure(REASON_SHUTTING_DOWN), request->arg());
        request->release();
    }
}

int32_t RequestManager::takeReplyId()
{
    int32_t id = nextReplyId_;
    if (id > kMaxReplyId)
        id = 1;
    nextReplyId_ = id + 1;
    return id;
}

void RequestManager::addRequest(const ReplyExpectation& expectation, Channel* channel)
{
    const int32_t id = takeReplyId();

    // An id still pending when the ids come round again: that request has
    // waited through a million others and will not be answered now. End it,
    // so that its handler still hears exactly one outcome.
    const auto previous = requests_.find(id);
    if (previous != requests_.end()) {
        Request* stale = previous->second;
        requests_.erase(previous);
        OV_LOGF(Logging::Level::Info, nullptr,
                "RequestManager::addRequest: Reply id %d reused while still pending; failing the old request\n", id);
        stale->handler()->handleException(failure(REASON_TIMER_EXPIRED), stale->arg());
        stale->release();
    }

    auto* request = new Request(id, expectation.handler, expectation.arg, channel);
    if (channel == nullptr)
        request->setTimer(dispatcher_.addOnceOffTimer(expectation.timeoutMicros, request, this, "UnnamedTimer"));
    requests_[id] = request;
    if (expectation.replyIdLocation != nullptr)
        Packet::storeLittleEndian(expectation.replyIdLocation, id);
}

void RequestManager::handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data)
{
    if (header.id != kReplyId) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "RequestManager::handleMessage( %s ): received the wrong kind of message!\n", source.c_str());
        return;
    }
    if (header.length < 4) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "RequestManager::handleMessage( %s ): received a corrupted reply message (length %d)!\n",
                source.c_str(), header.length);
        return;
    }
    const auto* idBytes = static_cast<const uint8_t*>(data.retrieve(4));
    if (data.error()) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "RequestManager::handleMessage( %s ): received a corrupted reply message (length %d)!\n",
                source.c_str(), header.length);
        return;
    }
    const auto id = Packet::loadLittleEndian<int32_t>(idBytes);
    header.length -= 4;

    const auto it = requests_.find(id);
    if (it == requests_.end()) {
        OV_LOGF(Logging::Level::Info, nullptr,
                "RequestManager::handleMessage( %s ): Couldn't find handler for reply id 0x%08x (maybe it timed "
                "out?)\n",
                source.c_str(), static_cast<uint32_t>(id));
        data.finish();
        return;
    }
    Request* request = it->second;
    if (checksSource_ && request->channel() != nullptr && source != request->channel()->addr()) {
        OV_LOGF(Logging::Level::Info, nullptr,
                "RequestManager::handleMessage: Got reply to request %d from unexpected source %s\n", id,
                source.c_str());
        return;
    }
    requests_.erase(it);
    request->handler()->handleMessage(source, header, data, request->arg());
    request->release();
}

template <class Matches, class Notify>
void RequestManager::endRequests(Matches matches, Notify notify)
{
    // Handlers may add or end requests while this runs: each step looks up
    // the next id afresh.
    auto it = requests_.begin();
    while (it != requests_.end()) {
        const int32_t id = it->first;
        Request* request = it->second;
        if (matches(*request)) {
            requests_.erase(it);
            notify(*request);
            request->release();
        }
        it = requests_.upper_bound(id);
    }
}

void RequestManager::failRequestsForChannel(Channel* channel)
{
    endRequests([channel](const Request& request) { return request.channel() == channel; },
                [](const Request& request) {
                    request.handler()->handleException(failure(REASON_CHANNEL_LOST), request.arg());
                });
}

void RequestManager::cancelRequestsFor(ReplyMessageHandler* handler, Reason reason)
{
    endRequests([handler](const Request& request) { return request.handler() == handler; },
                [handler, reason](const Request& request) {
                    if (reason == REASON_SHUTTING_DOWN)
                        handler->handleShuttingDown(failure(reason), request.arg());
                    else
                        handler->handleException(failure(reason), request.arg());
                });
}

} // namespace OV::Mercury
