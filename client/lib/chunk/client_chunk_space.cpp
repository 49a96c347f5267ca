#include "chunk/client_chunk_space.h"

#include "chunk/chunk_manager.h"
#include "chunk/chunk_space.h"
#include "cstdmf/background_task.h"
#include "cstdmf/task_manager.h"

#include <vector>

namespace {

// Looks for content that outlived a cleared space; a leak may still be
// going away, so it is reported only on the last of four checks.
class SpaceLeakReportingTask : public BackgroundTask {
public:
    explicit SpaceLeakReportingTask(ClientChunkSpace& space) : BackgroundTask("SpaceLeakReportingTask"), space_(&space)
    {
    }

    void doBackgroundTask(TaskManager& manager) override { manager.addMainThreadTask(this); }

    void doMainThreadTask(TaskManager& manager) override { check(&manager); }

    void check(TaskManager* manager)
    {
        const bool final = manager == nullptr || !manager->acceptsTasks() || attemptsLeft_ == 0;
        const SpaceSceneGraph* graph = space_->sceneGraph();
        const bool graphLeak = graph && graph->nodeCount() >= 2;
        if (graphLeak && final)
            graph->debugReport();
        if (final || !graphLeak)
            return;
        --attemptsLeft_;
        manager->addBackgroundTask(this, ChunkSpace::kLoadingPriority);
    }

private:
    SmartPointer<ClientChunkSpace> space_;
    int attemptsLeft_ = 3;
};

} // namespace

ClientChunkSpace::ClientChunkSpace(uint32_t id) : BaseChunkSpace(id)
{
    tickingItems_.reserve(256);
    if (ChunkWorldServices* services = ChunkManager::instance().worldServices())
        sceneGraph_ = services->createSceneGraph(kSceneGraphNodes);
    if (sceneGraph_)
        sceneGraph_->setActive(false);
}

ClientChunkSpace::~ClientChunkSpace()
{
    std::lock_guard lock(contentLock_);
    tickingItems_.clear();
}

void ClientChunkSpace::addTickingItem(ChunkItem& item)
{
    std::lock_guard lock(contentLock_);
    tickingItems_.try_emplace(&item, &item);
}

void ClientChunkSpace::removeTickingItem(ChunkItem& item)
{
    std::lock_guard lock(contentLock_);
    tickingItems_.erase(&item);
}

size_t ClientChunkSpace::tickingItemCount() const
{
    std::lock_guard lock(contentLock_);
    return tickingItems_.size();
}

void ClientChunkSpace::tick(float dTime)
{
    std::lock_guard lock(contentLock_);
    // A snapshot, since an item may leave the set (and so the hash map may
    // change) while it ticks; the references keep each item alive.
    std::vector<SmartPointer<ChunkItem>> items;
    items.reserve(tickingItems_.size());
    for (const auto& entry : tickingItems_)
        items.push_back(entry.second);
    for (const auto& item : items)
        item->tick(dTime);
}

void ClientChunkSpace::clear()
{
    {
        std::lock_guard lock(contentLock_);
        tickingItems_.clear();
    }
    BaseChunkSpace::clear();
}

void ClientChunkSpace::activateContent()
{
    if (sceneGraph_)
        sceneGraph_->setActive(true);
}

void ClientChunkSpace::deactivateContent()
{
    if (sceneGraph_)
        sceneGraph_->setActive(false);
}

void ClientChunkSpace::reportLeaks()
{
    SmartPointer<SpaceLeakReportingTask> task(new SpaceLeakReportingTask(*this));
    task->check(ChunkManager::instance().taskManager());
}

bool chunkSpaceTransform(Vector4& value)
{
    const SmartPointer<ChunkSpace>& space = ChunkManager::instance().cameraSpace();
    if (!space)
        return true;
    const float s = space->chunkSize();
    const float x0 = float(space->minGridX()) * s;
    const float w = float(space->maxGridX() + 1) * s - x0;
    const float z0 = float(space->minGridZ()) * s;
    const float d = float(space->maxGridZ() + 1) * s - z0;
    value = {1.f / w, -1.f / d, -x0 / w, 1.f + z0 / d};
    return true;
}
