#include "cstdmf/simple_thread.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "cstdmf/log.h"

namespace {

thread_local std::string currentThreadName;
thread_local uint32_t currentThreadId = 0;

// Made by the starter, owned by the new thread once it exists; the entry
// frees it before the body runs.
struct StartRecord {
    void* argument = nullptr;
    SimpleThread::Body body = nullptr;
    std::string name;

    std::mutex mutex;
    std::condition_variable cv;
    uint32_t id = 0;
    bool gateOpen = false;
};

void* threadEntry(void* parameter)
{
    auto* record = static_cast<StartRecord*>(parameter);
    {
        std::unique_lock lock(record->mutex);
        record->id = SimpleThread::currentId();
        record->cv.notify_all();
        record->cv.wait(lock, [record] { return record->gateOpen; });
    }
    void* const argument = record->argument;
    const SimpleThread::Body body = record->body;
    currentThreadName = std::move(record->name);
    delete record;
    body(argument);
    return nullptr;
}

} // namespace

SimpleThread::~SimpleThread()
{
    join();
}

SimpleThread& SimpleThread::init(const char* name, Body body, void* argument, uint32_t stackSize)
{
    attached_ = false;
    id_ = 0;

    auto* record = new StartRecord;
    record->argument = argument;
    record->body = body;
    record->name = std::string(name).substr(0, kMaxNameLength);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize);
    const int created = pthread_create(&handle_, &attributes, threadEntry, record);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        OV_LOGF(Logging::Level::Error, nullptr, "SimpleThread::init: could not start thread '%s': %s\n",
                record->name.c_str(), std::strerror(created));
        delete record;
        return *this;
    }
    attached_ = true;

    // The thread waits at the gate until it carries its name.
    std::unique_lock lock(record->mutex);
    record->cv.wait(lock, [record] { return record->id != 0; });
    id_ = record->id;
    setName(id_, record->name.c_str());
    record->gateOpen = true;
    record->cv.notify_all();
    return *this;
}

void SimpleThread::join()
{
    if (!attached_)
        return;
    pthread_join(handle_, nullptr);
    attached_ = false;
}

void SimpleThread::setName(uint32_t threadId, const char* name)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%u/comm", threadId);
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The kernel keeps 15 bytes of a thread's name.
    [[maybe_unused]] const ssize_t written = ::write(fd, name, strnlen(name, 15));
    ::close(fd);
}

const std::string& SimpleThread::currentName()
{
    return currentThreadName;
}

uint32_t SimpleThread::currentId()
{
    if (currentThreadId == 0)
        currentThreadId = uint32_t(gettid());
    return currentThreadId;
}
