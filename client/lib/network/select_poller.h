#pragma once

#include <vector>

#include "network/event_poller.h"

namespace OV::Mercury {

// The poller of every dispatcher: read, write and error sets of at most
// kMaxSetSize descriptors each, waited on with one poll call.
class SelectPoller final : public EventPoller {
public:
    static constexpr size_t kMaxSetSize = 64;

    int processPendingEvents(double maxWait) override;

    int largestDescriptor() const { return largestDescriptor_; }

private:
    using DescriptorSet = std::vector<int>;

    bool addReadDescriptor(int fd) override;
    bool addWriteDescriptor(int fd) override;
    bool removeReadDescriptor(int fd) override;
    bool removeWriteDescriptor(int fd) override;

    bool addDescriptor(DescriptorSet& set, int fd);
    bool removeDescriptor(DescriptorSet& set, const DescriptorSet& other, int fd);
    void recalculateLargestDescriptor();
    int dispatchReady(int count, const DescriptorSet& readyRead, const DescriptorSet& readyWrite,
                      const DescriptorSet& readyError);

    DescriptorSet readSet_;
    DescriptorSet writeSet_;
    DescriptorSet watchSet_;
    int largestDescriptor_ = -1;
    int writeCount_ = 0;
};

} // namespace OV::Mercury
