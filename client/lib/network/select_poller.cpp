#include "network/select_poller.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "cstdmf/log.h"
#include "cstdmf/wait_hooks.h"
#include "winsock/socket_errors.h"

namespace OV::Mercury {

namespace {

bool contains(const std::vector<int>& set, int fd)
{
    return std::find(set.begin(), set.end(), fd) != set.end();
}

} // namespace

bool SelectPoller::addDescriptor(DescriptorSet& set, int fd)
{
    if (contains(set, fd))
        return false;
    // A full set still accepts the registration, but the descriptor is never
    // polled; say so, since its handler will never hear from it.
    if (set.size() < kMaxSetSize)
        set.push_back(fd);
    else
        OV_LOGF(Logging::Level::Error, nullptr,
                "SelectPoller::addDescriptor: more than %zu descriptors, fd %d will not be polled\n", kMaxSetSize, fd);
    if (watchSet_.size() < kMaxSetSize && !contains(watchSet_, fd))
        watchSet_.push_back(fd);
    largestDescriptor_ = std::max(largestDescriptor_, fd);
    return true;
}

bool SelectPoller::removeDescriptor(DescriptorSet& set, const DescriptorSet& other, int fd)
{
    const auto it = std::find(set.begin(), set.end(), fd);
    if (it == set.end())
        return false;
    set.erase(it);
    if (!contains(other, fd))
        watchSet_.erase(std::remove(watchSet_.begin(), watchSet_.end(), fd), watchSet_.end());
    if (fd == largestDescriptor_)
        recalculateLargestDescriptor();
    return true;
}

bool SelectPoller::addReadDescriptor(int fd)
{
    return addDescriptor(readSet_, fd);
}

bool SelectPoller::addWriteDescriptor(int fd)
{
    if (!addDescriptor(writeSet_, fd))
        return false;
    ++writeCount_;
    return true;
}

bool SelectPoller::removeReadDescriptor(int fd)
{
    return removeDescriptor(readSet_, writeSet_, fd);
}

bool SelectPoller::removeWriteDescriptor(int fd)
{
    if (!removeDescriptor(writeSet_, readSet_, fd))
        return false;
    --writeCount_;
    return true;
}

void SelectPoller::recalculateLargestDescriptor()
{
    largestDescriptor_ = -1;
    if (!readRegistrations().empty())
        largestDescriptor_ = readRegistrations().rbegin()->first;
    if (!writeRegistrations().empty())
        largestDescriptor_ = std::max(largestDescriptor_, writeRegistrations().rbegin()->first);
}

int SelectPoller::processPendingEvents(double maxWait)
{
    const DescriptorSet readCopy = readSet_;
    const DescriptorSet writeCopy = writeCount_ > 0 ? writeSet_ : DescriptorSet();
    const DescriptorSet watchCopy = watchSet_;
    const double wholeSeconds = std::floor(maxWait);
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(wholeSeconds);
    timeout.tv_nsec = static_cast<long>((maxWait - wholeSeconds) * 1e6) * 1000;

    beforeWait();
    int count = 0;
    DescriptorSet readyRead;
    DescriptorSet readyWrite;
    DescriptorSet readyError;
    if (largestDescriptor_ == -1) {
        const double epsilon = std::numeric_limits<double>::epsilon();
        if (!(maxWait > -epsilon && maxWait < epsilon))
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(maxWait * 1000.0)));
    } else {
        std::vector<pollfd> fds;
        fds.reserve(watchCopy.size());
        for (const int fd : watchCopy) {
            short events = 0;
            if (contains(readCopy, fd))
                events |= POLLIN;
            if (contains(writeCopy, fd))
                events |= POLLOUT;
            fds.push_back(pollfd{fd, events, 0});
        }
        count = ppoll(fds.data(), fds.size(), &timeout, nullptr);
        // A signal cutting the wait short is an empty wait, as select has none.
        if (count < 0 && errno == EINTR)
            count = 0;
        if (count > 0) {
            // Like select, count each descriptor once per set it is ready in.
            for (const pollfd& entry : fds) {
                if (entry.revents & (POLLERR | POLLNVAL))
                    readyError.push_back(entry.fd);
                if ((entry.events & POLLIN) && (entry.revents & (POLLIN | POLLHUP)))
                    readyRead.push_back(entry.fd);
                if ((entry.events & POLLOUT) && (entry.revents & (POLLOUT | POLLHUP)))
                    readyWrite.push_back(entry.fd);
            }
            count = static_cast<int>(readyRead.size() + readyWrite.size() + readyError.size());
        }
    }
    afterWait();

    if (count > 0) {
        // Read and write readiness in registration order, like select's sets.
        const auto byOrder = [](const DescriptorSet& order, DescriptorSet& ready) {
            DescriptorSet sorted;
            for (const int fd : order)
                if (contains(ready, fd))
                    sorted.push_back(fd);
            ready.swap(sorted);
        };
        byOrder(readCopy, readyRead);
        byOrder(writeCopy, readyWrite);
        return dispatchReady(count, readyRead, readyWrite, readyError);
    }
    if (count == -1) {
        OV_LOGF(Logging::Level::Info, nullptr, "SelectPoller::processPendingEvents: error in select(): %s\n",
                Winsock::socketErrorText(Winsock::lastSocketError()));
        return -1;
    }
    return 0;
}

int SelectPoller::dispatchReady(int count, const DescriptorSet& readyRead, const DescriptorSet& readyWrite,
                                const DescriptorSet& readyError)
{
    DescriptorSet handled;
    for (const int fd : readyError) {
        --count;
        Registrations* registrations = &readRegistrations();
        auto it = registrations->find(fd);
        if (it == registrations->end()) {
            registrations = &writeRegistrations();
            it = registrations->find(fd);
        }
        if (it != registrations->end() && !it->second.handleErrorNotification(fd)) {
            // The error handler may have deregistered the descriptor.
            it = registrations->find(fd);
            if (it != registrations->end())
                it->second.handleInputNotification(fd);
        }
        handled.push_back(fd);
    }
    for (const int fd : readyRead) {
        --count;
        if (contains(handled, fd))
            continue;
        const auto it = readRegistrations().find(fd);
        if (it != readRegistrations().end())
            it->second.handleInputNotification(fd);
    }
    for (const int fd : readyWrite) {
        --count;
        if (contains(handled, fd))
            continue;
        const auto it = writeRegistrations().find(fd);
        if (it != writeRegistrations().end())
            it->second.handleInputNotification(fd);
    }
    return count;
}

} // namespace OV::Mercury
