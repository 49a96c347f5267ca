#include "chunk/chunk_manager.h"

#include "chunk/chunk.h"
#include "chunk/chunk_space.h"
#include "chunk/load_space_task.h"
#include "cstdmf/bg_task_manager.h"
#include "cstdmf/log.h"

#include <vector>

namespace {
bool managerGone = false;
}

bool ChunkManager::exists()
{
    return !managerGone;
}

ChunkManager& ChunkManager::instance()
{
    static ChunkManager manager;
    return manager;
}

ChunkManager::ChunkManager() = default;

ChunkManager::~ChunkManager()
{
    fini();
    cameraSpace_.reset();
    managerGone = true;
}

bool ChunkManager::init(std::unique_ptr<forest::ForestSystem> forestSystem, DataSectionPtr config, void* loadContext)
{
    cameraTransform_ = Matrix::identity();
    cameraSpace_.reset();
    cameraChunk_ = nullptr;
    forestSystem_ = std::move(forestSystem);
    if (forestSystem_)
        forestSystem_->init();
    loadContext_ = loadContext;
    initialised_ = true;
    if (config) {
        useHeightMapPng_ = config->readBool("chunkManager/useHeightMapPng", false);
        useChunks_ = config->readBool("chunkManager/useChunks", false);
    }
    return true;
}

bool ChunkManager::fini()
{
    if (!initialised_)
        return false;
    setCameraSpace(nullptr);
    clearAllSpaces(false);
    spaces_.clear();
    if (forestSystem_) {
        forestSystem_->fini();
        forestSystem_.reset();
    }
    initialised_ = false;
    return true;
}

SmartPointer<ChunkSpace> ChunkManager::space(uint32_t id, bool create)
{
    if (const auto it = spaces_.find(id); it != spaces_.end())
        return it->second;
    if (!create)
        return nullptr;
    if (id == 0) {
        OV_LOGF(Logging::Level::Error, "Chunk", "Somebody tried to create space with NULL Space ID %d\n", 0);
        return nullptr;
    }
    return SmartPointer<ChunkSpace>(new ChunkSpace(id));
}

void ChunkManager::clearAllSpaces(bool keepLocalSpaces)
{
    // Releasing a space changes the map, so walk a copy of the ids.
    std::vector<uint32_t> ids;
    ids.reserve(spaces_.size());
    for (const auto& entry : spaces_)
        ids.push_back(entry.first);
    for (uint32_t id : ids) {
        const auto it = spaces_.find(id);
        if (it == spaces_.end())
            continue;
        SmartPointer<ChunkSpace> space(it->second);
        if (id < kFirstLocalSpaceId || !keepLocalSpaces)
            space->delMapping();
    }
}

void ChunkManager::enterSpace(uint32_t id, ChunkSpace* space)
{
    spaces_.try_emplace(id, space);
}

void ChunkManager::leaveSpace(uint32_t id, const ChunkSpace* space)
{
    if (const auto it = spaces_.find(id); it != spaces_.end() && it->second == space)
        spaces_.erase(it);
}

void ChunkManager::setCameraSpace(const SmartPointer<ChunkSpace>& space)
{
    if (space == cameraSpace_)
        return;
    if (cameraSpace_ && cameraSpace_->isActive()) {
        cameraSpace_->setActive(false);
        if (cameraSpace_->isLoaded())
            cameraSpace_->deactivateContent();
        if (services_)
            services_->removeFinishedEffects();
    }
    cameraSpace_ = space;
    cameraChunk_ = nullptr;
    if (cameraSpace_ && !cameraSpace_->isActive()) {
        cameraSpace_->setActive(true);
        if (cameraSpace_->isLoaded())
            cameraSpace_->activateContent();
    }
}

void ChunkManager::camera(const Matrix& transform, const SmartPointer<ChunkSpace>& space)
{
    setCameraSpace(space);
    if (!cameraSpace_)
        return;
    cameraTransform_ = transform;
    const Vector3 position = transform.axis(3);
    Vector3 probe = position;
    float nearPlane = 0.f;
    if (services_ && services_->cameraNearPlane(nearPlane)) {
        const Vector3 forward = transform.axis(2);
        probe = {probe.x + forward.x * nearPlane, probe.y + forward.y * nearPlane, probe.z + forward.z * nearPlane};
    }
    cameraChunk_ = cameraSpace_->chunkAtPoint(probe);
    if (!cameraChunk_)
        return;
    if (Chunk* under = cameraSpace_->chunkAtPoint(position))
        cameraChunk_ = under;
    if (!cameraChunk_->isBound())
        cameraChunk_ = nullptr;
}

SmartPointer<LoadSpaceTask> ChunkManager::createLoadSpaceTask(const SmartPointer<ChunkSpace>& space,
                                                              std::function<void()> onLoaded)
{
    return new LoadSpaceTask(space, std::move(onLoaded), loadContext_);
}

TaskManager* ChunkManager::taskManager() const
{
    return tasks_ ? tasks_ : BgTaskManager::instance();
}
