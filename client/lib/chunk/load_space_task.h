#pragma once

#include "chunk/chunk.h"
#include "cstdmf/background_task.h"
#include "cstdmf/smart_pointer.h"

#include <atomic>
#include <functional>
#include <string>

class ChunkSpace;
class GeometryMapping;

// Reads a space's content from its binary form. Installed by the content
// loader in one place at start-up; without one a space loads only from
// chunks.
class BinarySpaceLoader {
public:
    virtual ~BinarySpaceLoader() = default;
    virtual bool loadFromBinary(ChunkSpace& space, Chunk::LoadingInterface& loading) = 0;
};

// Loads the content of a mapped space on a background worker and binds it
// on the main thread, then calls the completion function.
class LoadSpaceTask : public BackgroundTask, public Chunk::LoadingInterface {
public:
    LoadSpaceTask(const SmartPointer<ChunkSpace>& space, std::function<void()> onLoaded, void* loadContext);
    ~LoadSpaceTask() override;

    void doBackgroundTask(TaskManager& manager) override;
    void doMainThreadTask(TaskManager& manager) override;

    bool isCancelled() const override { return BackgroundTask::isCancelled(); }
    bool setProgress(float current, float total) override;
    bool advance(float delta) override;

    const std::string& path() const { return path_; }
    void* loadContext() const { return loadContext_; }

private:
    void loadChunks();
    bool publishProgress();

    SmartPointer<ChunkSpace> space_;
    SmartPointer<GeometryMapping> mapping_;
    std::string path_;
    std::function<void()> onLoaded_;
    void* loadContext_;
    bool binaryLoaded_ = false;
    // Written by the worker, read by the main thread for display.
    std::atomic<float> current_{0.f};
    std::atomic<float> total_{0.f};
};
