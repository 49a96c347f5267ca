#include "chunk/load_space_task.h"

#include "chunk/chunk_manager.h"
#include "chunk/chunk_space.h"
#include "cstdmf/log.h"
#include "cstdmf/task_manager.h"

#include <algorithm>
#include <mutex>

LoadSpaceTask::LoadSpaceTask(const SmartPointer<ChunkSpace>& space, std::function<void()> onLoaded, void* loadContext)
    : BackgroundTask("Space Loading Task."), space_(space), mapping_(space->mapping()),
      path_(mapping_ ? mapping_->path() : std::string()), onLoaded_(std::move(onLoaded)), loadContext_(loadContext)
{
}

LoadSpaceTask::~LoadSpaceTask()
{
    OV_LOG(Logging::Level::Info, "Chunk", "Space loading finished - {}\n", path_);
}

bool LoadSpaceTask::publishProgress()
{
    space_->setLoadingProgress(current_.load() / (total_.load() + 1.f));
    return !isCancelled();
}

bool LoadSpaceTask::setProgress(float current, float total)
{
    total_ = total;
    current_ = std::min(current, total);
    return publishProgress();
}

bool LoadSpaceTask::advance(float delta)
{
    current_ = std::min(current_.load() + delta, total_.load());
    return publishProgress();
}

void LoadSpaceTask::doBackgroundTask(TaskManager& manager)
{
    OV_LOG(Logging::Level::Info, "Chunk", "Space loading started - {} [{}]\n", path_, space_->id());
    {
        std::lock_guard lock(space_->loadingLock());
        const ChunkManager& chunks = ChunkManager::instance();
        if (!isCancelled() && !chunks.useChunks()) {
            BinarySpaceLoader* loader = chunks.binaryLoader();
            binaryLoaded_ = loader && loader->loadFromBinary(*space_, *this);
            OV_LOG(Logging::Level::Debug, "Chunk", "Binary content for {} {}\n", path_,
                   binaryLoaded_ ? "was loaded successfully" : "was not loaded");
            if (!binaryLoaded_ && !isCancelled()) {
                // Nothing to fall back on: the load ends as a cancelled one
                // instead of ending the process.
                OV_LOG(Logging::Level::Error, "Chunk",
                       "failed to load {}space.bin (can't fallback to load from chunks)", path_);
                cancel();
            }
        }
        if (!isCancelled() && !binaryLoaded_)
            loadChunks();
    }
    manager.addMainThreadTask(this);
}

void LoadSpaceTask::loadChunks()
{
    OV_LOG(Logging::Level::Debug, "Chunk", "Falling back to load {} from chunks\n", path_);
    // The space may have moved on to another folder since the task was made.
    if (space_->mapping() != mapping_)
        return;
    for (const Column& column : space_->columns())
        space_->createChunk(column.x, column.z);
    const auto& list = space_->chunks();
    setProgress(0.f, float(list.size()));
    for (const auto& chunk : list) {
        if (!chunk->load(*this) || !advance(1.f))
            break;
    }
}

void LoadSpaceTask::doMainThreadTask(TaskManager&)
{
    // The completion function and the space go on this thread, where their
    // script references may be dropped.
    std::function<void()> onLoaded = std::move(onLoaded_);
    onLoaded_ = nullptr;
    SmartPointer<ChunkSpace> space = std::move(space_);
    if (isCancelled()) {
        OV_LOG(Logging::Level::Info, "Chunk", "Space loading canceled {}\n", path_);
        return;
    }
    OV_LOG(Logging::Level::Info, "Chunk", "Space binding - {}\n", path_);
    space->finishLoading();
    if (onLoaded)
        onLoaded();
}
