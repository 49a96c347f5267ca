#pragma once

#include "chunk/client_chunk_space.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class LoadSpaceTask;

// The concrete space: binds a folder's content to the space, loads it in
// the background and switches it on and off as the camera enters and
// leaves. Spaces are made only by ChunkManager::space.
class ChunkSpace : public ClientChunkSpace {
public:
    // The priority of loading tasks among background work.
    static constexpr int32_t kLoadingPriority = 64;

    explicit ChunkSpace(uint32_t id);
    ~ChunkSpace() override;

    bool isLoaded() const override { return loaded_; }
    bool isActive() const override { return active_; }
    void setActive(bool active) { active_ = active; }
    // Binds the loaded content; called on the main thread by the loading
    // task.
    void finishLoading() override;

    // Maps the folder at path into the space and builds its grid, loading
    // it at once when loadNow is set; a folder the space cannot take is
    // refused with an error and null. A mapping already held is removed
    // first.
    GeometryMapping* setMapping(const Matrix& transform, const std::string& path, bool loadNow);
    // Removes the mapping and everything loaded from it.
    void delMapping();
    // Queues the loading of the mapped content; onLoaded runs on the main
    // thread after binding. A space loading or loaded drops onLoaded.
    void startLoading(std::function<void()> onLoaded);

    float loadingProgress() const { return loadingProgress_.load(); }
    void setLoadingProgress(float progress) { loadingProgress_ = progress; }
    // Held by the loading task's background body throughout, so dropping
    // the task waits for a running body.
    std::recursive_mutex& loadingLock() { return loadingLock_; }
    const SmartPointer<LoadSpaceTask>& loadingTask() const { return loadingTask_; }

private:
    void dropLoadingTask();
    // Removes the mapping without the leak check; false without one.
    bool removeMapping();

    std::recursive_mutex loadingLock_;
    SmartPointer<LoadSpaceTask> loadingTask_;
    std::atomic<float> loadingProgress_{0.f};
    bool loaded_ = false;
    bool active_ = false;
};
