#include "chunk/chunk_space.h"

#include "chunk/chunk_manager.h"
#include "chunk/load_space_task.h"
#include "cstdmf/log.h"
#include "cstdmf/task_manager.h"

ChunkSpace::ChunkSpace(uint32_t id) : ClientChunkSpace(id)
{
    ChunkManager::instance().enterSpace(id, this);
}

ChunkSpace::~ChunkSpace()
{
    OV_LOG(Logging::Level::Info, "Chunk", "Space final cleanup [id={}]\n", id());
    // No leak check: it would hold the space being destroyed.
    removeMapping();
    // Only our own entry: a second space made for a taken id never entered.
    if (ChunkManager::exists())
        ChunkManager::instance().leaveSpace(id(), this);
    dropLoadingTask();
}

GeometryMapping* ChunkSpace::setMapping(const Matrix& transform, const std::string& path, bool loadNow)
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
    if (loadNow)
        startLoading(nullptr);
    return mapping.get();
}

void ChunkSpace::startLoading(std::function<void()> onLoaded)
{
    if (loadingTask_ || loaded_ || !mapping())
        return;
    loadingTask_ = ChunkManager::instance().createLoadSpaceTask(this, std::move(onLoaded));
    TaskManager* tasks = ChunkManager::instance().taskManager();
    if (tasks && tasks->acceptsTasks())
        tasks->addBackgroundTask(loadingTask_, kLoadingPriority);
}

void ChunkSpace::dropLoadingTask()
{
    std::lock_guard lock(loadingLock_);
    loadingTask_.reset();
}

void ChunkSpace::finishLoading()
{
    if (!loadingTask_ || loaded_)
        return;
    loadingTask_->cancel();
    dropLoadingTask();
    if (active_)
        activateContent();
    ClientChunkSpace::finishLoading();
    loaded_ = true;
    loadingProgress_ = 1.f;
}

void ChunkSpace::delMapping()
{
    if (removeMapping())
        reportLeaks();
}

bool ChunkSpace::removeMapping()
{
    if (!mapping())
        return false;
    if (active_ && ChunkManager::exists())
        ChunkManager::instance().camera(Matrix::identity(), nullptr);
    OV_LOG(Logging::Level::Info, "Chunk", "Deleting space mapping {} [id={}]\n", mapping()->path(), id());
    mapping()->condemn();
    if (loadingTask_) {
        if (!loaded_)
            loadingTask_->cancel();
        dropLoadingTask();
    }
    loaded_ = false;
    loadingProgress_ = 0.f;
    clear();
    return true;
}
