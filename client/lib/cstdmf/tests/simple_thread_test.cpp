#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "cstdmf/simple_thread.h"

namespace {

std::string commOf(uint32_t threadId)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

struct Observed {
    std::string name;
    std::string comm;
    uint32_t id = 0;
    size_t stackSize = 0;
};

void observe(void* argument)
{
    auto* observed = static_cast<Observed*>(argument);
    observed->name = SimpleThread::currentName();
    observed->id = SimpleThread::currentId();
    observed->comm = commOf(observed->id);
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &observed->stackSize);
    pthread_attr_destroy(&attributes);
}

TEST(SimpleThreadTest, BodyRunsNamedWithItsFullNameKeptAndFifteenBytesShown)
{
    Observed observed;
    SimpleThread thread;
    thread.init("Immediate queue thread 12", observe, &observed);
    ASSERT_TRUE(thread.started());
    const uint32_t id = thread.id();
    thread.join();
    EXPECT_EQ(observed.name, "Immediate queue thread 12");
    EXPECT_EQ(observed.comm, "Immediate queue");
    EXPECT_EQ(observed.id, id);
    EXPECT_NE(id, uint32_t(gettid()));
    EXPECT_FALSE(thread.started());
}

TEST(SimpleThreadTest, NamesAreKeptUpTo260Bytes)
{
    Observed observed;
    const std::string longName(300, 'n');
    SimpleThread().init(longName.c_str(), observe, &observed).join();
    EXPECT_EQ(observed.name, longName.substr(0, 260));
}

TEST(SimpleThreadTest, AStackSizeIsReservedForTheThread)
{
    Observed observed;
    SimpleThread().init("GPU Submission Thread", observe, &observed, 0x200000).join();
    EXPECT_GE(observed.stackSize, 0x200000u);
}

TEST(SimpleThreadTest, JoinWithoutAThreadReturnsAtOnce)
{
    SimpleThread thread;
    thread.join();
    EXPECT_EQ(thread.id(), 0u);
    EXPECT_TRUE(SimpleThread::currentName().empty());
}

} // namespace
