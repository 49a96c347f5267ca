#pragma once

// fx::EffectManager: the process-wide registry of the particle effects that
// game code creates by id. It hands out ids from 1 upward (never reused, 0
// for no effect) and runs each effect's life on its own clock: started at
// the update after its creation, stopped when its prototype's emitting time
// is over, released once its particles have died out, then purged. A script
// callable may be told when its effect is released.
//
// The particle runtime, the replay controller, the texture streaming and
// the camera space live elsewhere; the registry reaches them through the
// small interfaces below. Without a particle runtime every creation fails.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cstdmf/vector3.h"
#include "pyscript/script_object.h"
#include "quenlo/gamelogic/scene_nodes.h"

namespace fx {

// One particle system of an effect prototype: the names of its textures
// and the settings that say whether the glow and motion-vector ones are used.
struct ParticleSystemPrototype {
    std::string effectTexture;
    std::string glowTexture;
    std::string motionVectorTexture;
    int32_t blendType = 0;     // the glow texture counts for 5, 6 and 7
    int32_t animationType = 0; // the motion-vector texture counts for 2
};

struct EffectPrototype {
    // Seconds; negative: emits until stopped.
    float maxEmittingDuration = -1.f;
    std::vector<ParticleSystemPrototype> systems;
};

// The runtime's shared handle of one effect. Live while it holds a
// reference and a valid slot.
struct EffectHandle {
    static constexpr uint16_t kInvalidSlot = 0xFFFF;
    std::shared_ptr<const void> reference;
    uint16_t slot = kInvalidSlot;

    bool live() const { return reference && slot != kInvalidSlot; }
};

// One effect of the particle runtime, as the registry uses it.
class Effect {
public:
    virtual ~Effect() = default;
    // Sets the running flag, resets the age and update count, makes lights.
    virtual void start() = 0;
    virtual bool running() const = 0;
    virtual void clearRunning() = 0;
    virtual void removeLights() = 0;
    virtual void clearAttachments() = 0;
    // Runtime updates since the last start.
    virtual uint32_t updateCount() const = 0;
    virtual float maxRemainingLifetime() const = 0;
    virtual const EffectPrototype& prototype() const = 0;
    // The effect's own scene-graph node.
    virtual SceneGraph::NodeHandle node() const = 0;
    // The ids of the textures the effect uses.
    virtual const std::vector<uint64_t>& textureUsages() const = 0;
    // Seconds of the effect's own updates since its start.
    virtual float age() const = 0;
    // The resource the effect was made from.
    virtual uint64_t resourceId() const = 0;
    virtual void setAlphaMultiplier(float alpha) = 0;
    // The intensities its metadata declares; setIntensity clamps the value
    // to the declared range.
    virtual uint32_t intensityCount() const = 0;
    virtual float intensity(uint32_t index) const = 0;
    virtual void setIntensity(uint32_t index, float value) = 0;
    virtual void setInvisible(bool invisible) = 0;
};

class ParticleSystem {
public:
    static constexpr uint32_t kMaxEffects = 4096;

    virtual ~ParticleSystem() = default;
    virtual uint32_t effectCount() const = 0;
    // An empty handle when the effect cannot be made.
    virtual EffectHandle createEffect(uint64_t resourceId, const std::shared_ptr<SceneGraph::Graph>& graph) = 0;
    virtual Effect* getEffect(const EffectHandle& handle) = 0;
    // Queues the destruction and empties the handle.
    virtual void destroyEffect(EffectHandle& handle) = 0;
    // The prototype of a resource, or null when there is none.
    virtual const EffectPrototype* findPrototype(uint64_t resourceId) = 0;
    // The resource id of the prototype to make for an effect path at the
    // current particle quality.
    virtual uint64_t resolveParticle(const std::string& path) = 0;
    // The prototype of an effect path as given (no preset, no quality).
    virtual const EffectPrototype* findPrototype(const std::string& path) = 0;
    // The full resource path registered for a bare file name, or empty.
    virtual std::string resourcePathForName(const std::string& bareName) = 0;
    // Prepares (fill) or drops the cached prerequisites of a prototype.
    virtual void fillEffectPrerequisites(uint64_t prototypeId, bool fill) = 0;
    // Drops every cached prerequisite record.
    virtual void purgeCachedParticles() = 0;
};

// Whether a replay is being played back.
class ReplayState {
public:
    virtual ~ReplayState() = default;
    virtual bool isPlayingBack() const = 0;
};

// Texture streaming: the effect no longer needs these textures.
class TextureUsages {
public:
    virtual ~TextureUsages() = default;
    virtual void releaseUsages(const std::vector<uint64_t>& textures) = 0;
};

// The graph of the current camera space, or null when there is none.
class CameraSpace {
public:
    virtual ~CameraSpace() = default;
    virtual std::shared_ptr<SceneGraph::Graph> cameraSpaceGraph() const = 0;
};

// What the registry runs on; null members are the stand-ins that have
// nothing (no effects, no playback, no camera space).
struct EffectServices {
    ParticleSystem* particles = nullptr;
    ReplayState* replay = nullptr;
    TextureUsages* textures = nullptr;
    CameraSpace* camera = nullptr;
};

class EffectManager {
public:
    struct EffectEntry {
        int32_t id = 0;
        EffectHandle handle;
    };
    struct TimedId {
        int32_t id = 0;
        double time = 0.0;
    };
    struct ReleaseCallback {
        int32_t id = 0;
        ScriptObject callable;
    };

    static EffectManager& instance();

    // Wires the services in (the program does it once at start-up; tests
    // install fakes). Returns the previous ones.
    EffectServices setServices(const EffectServices& services);

    int32_t createEffect(uint64_t resourceId, const std::shared_ptr<SceneGraph::Graph>& graph);
    int32_t createOnNode(uint64_t resourceId, const SceneGraph::NodeHandle& node, const ScriptObject& callback);
    int32_t createOnPosition(uint64_t resourceId, const Vector3& position, float yaw, const ScriptObject& callback);
    Effect* findEffect(int32_t id);
    bool startEffect(int32_t id);
    bool stopEffect(int32_t id, bool detach);
    bool releaseEffect(int32_t id);
    void purgeReleased();
    void addReleaseCallback(int32_t id, const ScriptObject& object);
    bool notifyReleased(int32_t id);
    void update(double dt);
    void releaseSceneGraph(const SceneGraph::Graph* graph);
    void releaseSubTree(const SceneGraph::NodeHandle& node);
    void stopSubTree(const SceneGraph::NodeHandle& node, bool detach);

    // Drops the release callbacks; the interpreter's shutdown does it, since
    // the registry outlives the interpreter.
    void dropScriptCallbacks();

    const std::vector<EffectEntry>& entries() const { return entries_; }
    // The prototype's resource id for an effect path; 0 without a runtime.
    uint64_t resolveParticle(const std::string& path);
    // The particle runtime, or null when there is none.
    ParticleSystem* particles() const { return services_.particles; }
    bool replaceExisting = false;

    // Forgets every effect and restarts the clock and the ids after
    // lastId (tests).
    void resetForTests(int32_t lastId = 0);

private:
    EffectManager();

    EffectEntry* liveEntry(int32_t id);
    bool matchesSubTree(const Effect& effect, const SceneGraph::NodeHandle& node) const;

    EffectServices services_;
    std::vector<EffectEntry> entries_;
    std::vector<TimedId> pendingStarts_;
    std::vector<TimedId> autoStops_;
    std::vector<TimedId> pendingReleases_;
    std::vector<ReleaseCallback> releaseCallbacks_;
    std::vector<int32_t> releaseQueue_;
    double clock_ = 0.0;
    double lastDeltaTime_ = 0.0;
    int32_t lastId_ = 0;
};

} // namespace fx
