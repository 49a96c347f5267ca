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

GeometryMapping* ChunkSpace::setMapping(const Matrix& transform, const std::string& path)
{
    SmartPointer<GeometryMapping> mapping(new GeometryMapping(this, transform, path, nullptr));
    if (!mapping->space()) {
        OV_LOG(Logging::Level::Error, "Chunk", "ChunkSpace::addMapping: No space settings file found in {}\n", path);
        mapping->condemn();
        return nullptr;
    }
    // The grid is built on a cleared space, and a loading task of the old
    // folder must never bind under the new mapping.
    delMapping();
    OV_LOG(Logging::Level::Debug, "Chunk", "ChunkSpace::setMapping: Setting {} for space [id={}]\n", path, id());
    adoptGrid(mapping);
    return mapping.get();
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
