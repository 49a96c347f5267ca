#pragma once

// A particle runtime for the effect registry's tests: effects are plain
// records whose counts, ages, lifetimes and prototypes the test sets.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quenlo/gamelogic/effect_registry.h"

namespace fx::testing {

class FakeEffect final : public Effect {
public:
    void start() override
    {
        isRunning = true;
        updates = 0;
        ++starts;
        startedAt = ++startSequence;
    }
    bool running() const override { return isRunning; }
    void clearRunning() override { isRunning = false; }
    void removeLights() override { ++lightRemovals; }
    void clearAttachments() override {}
    uint32_t updateCount() const override { return updates; }
    float maxRemainingLifetime() const override { return lifetime; }
    const EffectPrototype& prototype() const override { return proto; }
    SceneGraph::NodeHandle node() const override { return ownNode; }
    const std::vector<uint64_t>& textureUsages() const override { return textures; }
    float age() const override { return effectAge; }
    uint64_t resourceId() const override { return resource; }
    void setAlphaMultiplier(float value) override { alpha = value; }
    uint32_t intensityCount() const override { return uint32_t(intensities.size()); }
    float intensity(uint32_t index) const override { return intensities.at(index); }
    void setIntensity(uint32_t index, float value) override { intensities.at(index) = std::clamp(value, 0.f, 1.f); }
    void setInvisible(bool value) override { invisible = value; }

    bool isRunning = false;
    uint32_t updates = 0;
    float lifetime = 1.f;
    int starts = 0;
    int startedAt = 0;
    inline static int startSequence = 0;
    int lightRemovals = 0;
    EffectPrototype proto;
    SceneGraph::NodeHandle ownNode;
    std::vector<uint64_t> textures{7};
    float effectAge = 0.f;
    uint64_t resource = 0;
    float alpha = 1.f;
    std::vector<float> intensities{0.5f};
    bool invisible = false;
};

class FakeParticles final : public ParticleSystem {
public:
    uint32_t effectCount() const override { return extraLive + uint32_t(effects.size()); }
    EffectHandle createEffect(uint64_t resourceId, const std::shared_ptr<SceneGraph::Graph>& graph) override
    {
        if (resourceId == kBroken)
            return {};
        auto effect = std::make_shared<FakeEffect>();
        const auto found = prototypes.find(resourceId);
        if (found != prototypes.end())
            effect->proto = found->second;
        const std::shared_ptr<SceneGraph::Graph> owner = graph ? graph : fallbackGraph;
        effect->resource = resourceId;
        effect->ownNode = {owner, owner->createNode(SceneGraph::Graph::kNoParent, Matrix::identity())};
        const uint16_t slot = nextSlot++;
        effects[slot] = effect;
        last = effect.get();
        return {effect, slot};
    }
    Effect* getEffect(const EffectHandle& handle) override
    {
        const auto found = effects.find(handle.slot);
        return found == effects.end() ? nullptr : found->second.get();
    }
    void destroyEffect(EffectHandle& handle) override
    {
        effects.erase(handle.slot);
        ++destroyed;
        handle = {};
    }
    const EffectPrototype* findPrototype(uint64_t resourceId) override
    {
        const auto found = prototypes.find(resourceId);
        return found == prototypes.end() ? nullptr : &found->second;
    }
    const EffectPrototype* findPrototype(const std::string& path) override
    {
        const auto found = prototypesByPath.find(path);
        return found == prototypesByPath.end() ? nullptr : &found->second;
    }
    std::string resourcePathForName(const std::string& bareName) override
    {
        const auto found = names.find(bareName);
        return found == names.end() ? std::string() : found->second;
    }
    void fillEffectPrerequisites(uint64_t id, bool fill) override { (fill ? filled : dropped).push_back(id); }
    void purgeCachedParticles() override { ++purges; }

    // "fx/<n>" resolves to n.
    uint64_t resolveParticle(const std::string& path) override { return std::stoull(path.substr(3)); }
    FakeEffect* effect(int32_t id) { return static_cast<FakeEffect*>(EffectManager::instance().findEffect(id)); }

    static constexpr uint64_t kBroken = 1234;
    uint32_t extraLive = 0;
    std::map<uint16_t, std::shared_ptr<FakeEffect>> effects;
    std::map<uint64_t, EffectPrototype> prototypes;
    std::map<std::string, EffectPrototype> prototypesByPath;
    std::map<std::string, std::string> names;
    std::vector<uint64_t> filled;
    std::vector<uint64_t> dropped;
    int purges = 0;
    std::shared_ptr<SceneGraph::Graph> fallbackGraph = std::make_shared<SceneGraph::Graph>();
    uint16_t nextSlot = 0;
    int destroyed = 0;
    FakeEffect* last = nullptr;
};

class FakeReplay final : public ReplayState {
public:
    bool isPlayingBack() const override { return playing; }
    bool playing = false;
};

class RecordingTextures final : public TextureUsages {
public:
    void releaseUsages(const std::vector<uint64_t>& list) override { released.push_back(list); }
    std::vector<std::vector<uint64_t>> released;
};

class FakeCamera final : public CameraSpace {
public:
    std::shared_ptr<SceneGraph::Graph> cameraSpaceGraph() const override { return graph; }
    std::shared_ptr<SceneGraph::Graph> graph;
};

// Installs the fakes on a fresh registry for one test.
class ScopedFakeEffects {
public:
    ScopedFakeEffects()
    {
        EffectManager::instance().resetForTests();
        previous_ = EffectManager::instance().setServices({&particles, &replay, &textures, &camera});
    }
    ~ScopedFakeEffects()
    {
        EffectManager::instance().resetForTests();
        EffectManager::instance().setServices(previous_);
    }

    FakeParticles particles;
    FakeReplay replay;
    RecordingTextures textures;
    FakeCamera camera;

private:
    EffectServices previous_;
};

} // namespace fx::testing
