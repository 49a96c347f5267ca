#include "chunk/chunk_space.h"

#include "chunk/chunk_manager.h"
#include "cstdmf/log.h"

ChunkSpace::ChunkSpace(uint32_t id) : BaseChunkSpace(id)
{
    ChunkManager::instance().enterSpace(id, this);
}

ChunkSpace::~ChunkSpace()
{
    OV_LOG(Logging::Level::Info, "Chunk", "Space final cleanup [id={}]\n", id());
    if (mapping())
        delMapping();
    // Only our own entry: a second space made for a taken id never entered.
    ChunkManager::instance().leaveSpace(id(), this);
}

void ChunkSpace::delMapping()
{
    if (!mapping())
        return;
    if (active_)
        ChunkManager::instance().camera(Matrix::identity(), nullptr);
    OV_LOG(Logging::Level::Info, "Chunk", "Deleting space mapping {} [id={}]\n", mapping()->path(), id());
    mapping()->condemn();
    loaded_ = false;
    clear();
}
