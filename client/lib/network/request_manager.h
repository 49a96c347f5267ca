#pragma once

#include <cstdint>
#include <map>

#include "cstdmf/timer_handle.h"
#include "network/bundle.h"
#include "network/input_message_handler.h"
#include "network/reason.h"

namespace OV::Mercury {

class Channel;
class EventDispatcher;
class ReplyMessageHandler;
class RequestManager;

// One pending request: its reply id, its handler and, off-channel, its
// time-out timer.
class Request final : public TimerHandler {
public:
    Request(int32_t replyId, ReplyMessageHandler* handler, void* arg, Channel* channel)
        : replyId_(replyId), handler_(handler), arg_(arg), channel_(channel)
    {
    }
    ~Request() override;

    int32_t replyId() const { return replyId_; }
    ReplyMessageHandler* handler() const { return handler_; }
    void* arg() const { return arg_; }
    Channel* channel() const { return channel_; }
    void setTimer(TimerHandle timer) { timer_ = std::move(timer); }

    // Ends the request: through its timer when it has one, else at once.
    void release();

private:
    void handleTimeout(TimerHandle handle, void* manager) override;
    void onRelease(TimerHandle handle, void* arg) override;

    int32_t replyId_;
    TimerHandle timer_;
    ReplyMessageHandler* handler_;
    void* arg_;
    Channel* channel_;
};

// The pending requests of one network interface, by reply id. Installed as
// the handler of the reply message (id 255); every request ends in exactly
// one call of its handler.
class RequestManager final : public InputMessageHandler {
public:
    static constexpr int32_t kMaxReplyId = 1000000;

    RequestManager(EventDispatcher& dispatcher, bool checksSource);
    RequestManager(const RequestManager&) = delete;
    RequestManager& operator=(const RequestManager&) = delete;
    ~RequestManager() override;

    // Registers a request started on a bundle and writes its reply id there.
    void addRequest(const ReplyExpectation& expectation, Channel* channel);
    void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data) override;
    void failRequestsForChannel(Channel* channel);
    void cancelRequestsFor(ReplyMessageHandler* handler, Reason reason);

    size_t numPending() const { return requests_.size(); }
    int32_t nextReplyId() const { return nextReplyId_; }
    void nextReplyId(int32_t id) { nextReplyId_ = id; }

private:
    friend class Request;

    int32_t takeReplyId();
    template <class Matches, class Notify>
    void endRequests(Matches matches, Notify notify);

    std::map<int32_t, Request*> requests_;
    int32_t nextReplyId_;
    EventDispatcher& dispatcher_;
    bool checksSource_;
};

} // namespace OV::Mercury
