#include "network/bundle.h"

#include "network/request_manager.h"

namespace OV::Mercury {

void Bundle::clear(bool)
{
    isFinalised_ = false;
    messageCount_ = 0;
    replyExpectations_.clear();
}

void Bundle::finalise()
{
    if (isFinalised_)
        return;
    doFinalise();
    isFinalised_ = true;
}

void Bundle::registerReplyOrders(RequestManager* requestManager, Channel* channel)
{
    if (requestManager == nullptr)
        return;
    for (const ReplyExpectation& expectation : replyExpectations_)
        requestManager->addRequest(expectation, channel);
}

} // namespace OV::Mercury
