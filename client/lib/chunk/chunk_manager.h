#pragma once

#include "chunk/world_services.h"
#include "cstdmf/matrix.h"
#include "cstdmf/smart_pointer.h"
#include "resmgr/data_section.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class BinarySpaceLoader;
class Chunk;
class ChunkSpace;
class LoadSpaceTask;
class TaskManager;

// The process-wide registry of chunk spaces: spaces by id, the camera and
// the space and chunk it is in, and the switches that choose how space
// content loads. The map does not own its spaces: each enters itself when
// made and leaves when destroyed.
class ChunkManager {
public:
    // Ids from here up belong to spaces the client makes itself.
    static constexpr uint32_t kFirstLocalSpaceId = 0x40000000;

    static ChunkManager& instance();
    // False once the manager was destroyed at process exit, for spaces that
    // outlive it.
    static bool exists();

    ChunkManager(const ChunkManager&) = delete;
    ChunkManager& operator=(const ChunkManager&) = delete;

    // Takes the forest system (may be null) and reads the switches from
    // config (may be null). loadContext is handed to loading tasks as it is.
    bool init(std::unique_ptr<forest::ForestSystem> forestSystem, DataSectionPtr config, void* loadContext);
    // Drops the camera space and every space's mapping; false when not
    // initialised.
    bool fini();

    // The space with this id; made when create is set and it is missing.
    SmartPointer<ChunkSpace> space(uint32_t id, bool create);
    // Removes the mapping of every space, keeping those of client-made
    // spaces when keepLocalSpaces is set.
    void clearAllSpaces(bool keepLocalSpaces);

    void setCameraSpace(const SmartPointer<ChunkSpace>& space);
    // Moves the camera: makes space the camera space and finds the bound
    // chunk the camera stands in.
    void camera(const Matrix& transform, const SmartPointer<ChunkSpace>& space);

    // A task that loads the space's content and then calls onLoaded (may
    // be empty) on the main thread.
    SmartPointer<LoadSpaceTask> createLoadSpaceTask(const SmartPointer<ChunkSpace>& space,
                                                    std::function<void()> onLoaded);

    // The background workers loading tasks run on: the one installed, else
    // the general background task manager.
    TaskManager* taskManager() const;
    void setTaskManager(TaskManager* tasks) { tasks_ = tasks; }
    // The reader of binary space content (null for none); not owned.
    BinarySpaceLoader* binaryLoader() const { return binaryLoader_; }
    void setBinaryLoader(BinarySpaceLoader* loader) { binaryLoader_ = loader; }

    // Installs the services of the systems above (null for none); not owned.
    void setWorldServices(ChunkWorldServices* services) { services_ = services; }
    ChunkWorldServices* worldServices() const { return services_; }

    const SmartPointer<ChunkSpace>& cameraSpace() const { return cameraSpace_; }
    Chunk* cameraChunk() const { return cameraChunk_; }
    const Matrix& cameraTransform() const { return cameraTransform_; }
    bool useChunks() const { return useChunks_; }
    bool useHeightMapPng() const { return useHeightMapPng_; }
    forest::ForestSystem* forestSystem() const { return forestSystem_.get(); }
    void* loadContext() const { return loadContext_; }
    bool initialised() const { return initialised_; }

    // Kept by the spaces themselves (see ChunkSpace).
    void enterSpace(uint32_t id, ChunkSpace* space);
    void leaveSpace(uint32_t id, const ChunkSpace* space);
    bool hasSpace(uint32_t id) const { return spaces_.contains(id); }
    size_t spaceCount() const { return spaces_.size(); }

private:
    ChunkManager();
    ~ChunkManager();

    bool initialised_ = false;
    std::map<uint32_t, ChunkSpace*> spaces_;
    Matrix cameraTransform_ = Matrix::identity();
    SmartPointer<ChunkSpace> cameraSpace_;
    Chunk* cameraChunk_ = nullptr;
    bool useChunks_ = false;
    bool useHeightMapPng_ = false;
    std::unique_ptr<forest::ForestSystem> forestSystem_;
    void* loadContext_ = nullptr;
    ChunkWorldServices* services_ = nullptr;
    TaskManager* tasks_ = nullptr;
    BinarySpaceLoader* binaryLoader_ = nullptr;
};
