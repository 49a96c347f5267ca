#include "resmgr/internal/block_buffer_pool.h"

#include <new>
#include <vector>

namespace pfs::internal {
namespace {

constexpr size_t kRefill = 4;

struct ThreadPool {
    std::vector<char*> free;
    ~ThreadPool()
    {
        for (char* buffer : free)
            delete[] buffer;
    }
};

ThreadPool& threadPool()
{
    thread_local ThreadPool pool;
    return pool;
}

} // namespace

char* takeBlockBuffer()
{
    ThreadPool& pool = threadPool();
    if (pool.free.empty()) {
        for (size_t i = 0; i < kRefill; ++i) {
            if (char* buffer = new (std::nothrow) char[kBlockBufferSize])
                pool.free.push_back(buffer);
        }
        if (pool.free.empty())
            return nullptr;
    }
    char* buffer = pool.free.back();
    pool.free.pop_back();
    return buffer;
}

void giveBlockBuffer(char* buffer)
{
    if (buffer != nullptr)
        threadPool().free.push_back(buffer);
}

} // namespace pfs::internal
