#include "resmgr/internal/inflate_context_pool.h"

#include "cstdmf/error_message.h"
#include "resmgr/internal/block_inflate.h"

namespace pfs::internal {

InflateContextPool& InflateContextPool::instance()
{
    static InflateContextPool pool;
    return pool;
}

InflateContextPool::InflateContextPool() : contexts_(new InflateContext[kContextCount])
{
    for (size_t i = 0; i < kContextCount; ++i) {
        InflateContext& context = contexts_[i];
        const int result = inflateInit2(&context.stream, kRawWindowBits);
        if (result != Z_OK)
            CRITICAL_MSG("ZLib decoder error: %d", result);
        context.input.reset(new Bytef[kInputSize]);
        free_.enqueue(&context);
    }
}

InflateContextPool::~InflateContextPool()
{
    for (size_t i = 0; i < kContextCount; ++i)
        inflateEnd(&contexts_[i].stream);
}

} // namespace pfs::internal
