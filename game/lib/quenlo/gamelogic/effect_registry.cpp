#include "quenlo/gamelogic/effect_registry.h"

#include <Python.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "cstdmf/log.h"
#include "pyscript/init_time_job.h"

namespace fx {

namespace {

constexpr size_t kReservedTimed = 128;
constexpr size_t kScanBatch = 128;
constexpr float kMaxEmitting = 50.f;
constexpr double kLateStop = 10.0;
constexpr double kReplayJump = 5.0;

bool holds(const std::vector<int32_t>& ids, int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Removes, keeping the order of the rest, every element whose id is queued.
template <class T>
void removeQueued(std::vector<T>& list, const std::vector<int32_t>& queue)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&queue](const T& item) { return holds(queue, item.id); }),
               list.end());
}

// The callables go while the interpreter still runs.
class DropCallbacksAtShutdown final : public Script::FiniTimeJob {
public:
    DropCallbacksAtShutdown() : FiniTimeJob(0) {}
    void fini() override { EffectManager::instance().dropScriptCallbacks(); }
};

const DropCallbacksAtShutdown dropCallbacksAtShutdown;

} // namespace

EffectManager::EffectManager()
{
    pendingStarts_.reserve(kReservedTimed);
    autoStops_.reserve(kReservedTimed);
    pendingReleases_.reserve(kReservedTimed);
    releaseQueue_.reserve(kReservedTimed);
}

EffectManager& EffectManager::instance()
{
    static EffectManager manager;
    return manager;
}

EffectServices EffectManager::setServices(const EffectServices& services)
{
    return std::exchange(services_, services);
}

void EffectManager::dropScriptCallbacks()
{
    std::vector<ReleaseCallback> callbacks;
    callbacks.swap(releaseCallbacks_);
}

void EffectManager::resetForTests(int32_t lastId)
{
    entries_.clear();
    pendingStarts_.clear();
    autoStops_.clear();
    pendingReleases_.clear();
    std::vector<ReleaseCallback> callbacks;
    callbacks.swap(releaseCallbacks_);
    releaseQueue_.clear();
    clock_ = lastDeltaTime_ = 0.0;
    lastId_ = lastId;
    replaceExisting = false;
}

EffectManager::EffectEntry* EffectManager::liveEntry(int32_t id)
{
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                     [](const EffectEntry& entry, int32_t key) { return entry.id < key; });
    if (it == entries_.end() || it->id != id || !it->handle.live())
        return nullptr;
    return &*it;
}

uint64_t EffectManager::resolveParticle(const std::string& path)
{
    return services_.particles ? services_.particles->resolveParticle(path) : 0;
}

Effect* EffectManager::findEffect(int32_t id)
{
    EffectEntry* entry = liveEntry(id);
    return entry && services_.particles ? services_.particles->getEffect(entry->handle) : nullptr;
}

int32_t EffectManager::createEffect(uint64_t resourceId, const std::shared_ptr<SceneGraph::Graph>& graph)
{
    ParticleSystem* particles = services_.particles;
    if (particles && particles->effectCount() + 1 >= ParticleSystem::kMaxEffects)
        return 0;
    if (replaceExisting) {
        for (size_t i = 0; i < entries_.size(); ++i)
            releaseEffect(entries_[i].id);
        purgeReleased();
    }
    // During playback a jump of more than 5 s skips effects that would have
    // stopped emitting within it.
    if (particles && services_.replay && services_.replay->isPlayingBack()) {
        if (const EffectPrototype* prototype = particles->findPrototype(resourceId)) {
            const double d = prototype->maxEmittingDuration;
            if (lastDeltaTime_ > d && d != -1.0 && lastDeltaTime_ > kReplayJump)
                return 0;
        }
    }
    // Ids are never reused: once they run out nothing more is made.
    if (lastId_ == std::numeric_limits<int32_t>::max())
        return 0;
    EffectHandle handle = particles ? particles->createEffect(resourceId, graph) : EffectHandle{};
    if (!handle.live()) {
        OV_LOGF(Logging::Level::Error, "Other", "EffectManager::createEffect: Can't load system %lld\n",
                static_cast<long long>(resourceId));
        return 0;
    }
    const int32_t id = ++lastId_;
    pendingStarts_.push_back({id, clock_ + double(0.0001f)});
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                                     [](const EffectEntry& entry, int32_t key) { return entry.id < key; });
    entries_.insert(at, {id, std::move(handle)});
    return id;
}

int32_t EffectManager::createOnNode(uint64_t resourceId, const SceneGraph::NodeHandle& node,
                                    const ScriptObject& callback)
{
    const int32_t id = createEffect(resourceId, node.graph);
    Effect* effect = findEffect(id);
    if (effect == nullptr)
        return 0;
    const SceneGraph::NodeHandle own = effect->node();
    if (node.isLive() && own.graph == node.graph)
        node.graph->addChild(node.index, own.index);
    addReleaseCallback(id, callback);
    return id;
}

int32_t EffectManager::createOnPosition(uint64_t resourceId, const Vector3& position, float yaw,
                                        const ScriptObject& callback)
{
    const std::shared_ptr<SceneGraph::Graph> graph = services_.camera ? services_.camera->cameraSpaceGraph() : nullptr;
    if (!graph)
        return 0;
    const int32_t id = createEffect(resourceId, graph);
    Effect* effect = findEffect(id);
    if (effect == nullptr)
        return 0;
    const SceneGraph::NodeHandle own = effect->node();
    if (own.isLive()) {
        const float c = std::cos(yaw);
        const float s = std::sin(yaw);
        Matrix& local = own.graph->localMatrix(own.index);
        local.setRow(0, {c, 0.f, -s, 0.f});
        local.setRow(1, {0.f, 1.f, 0.f, 0.f});
        local.setRow(2, {s, 0.f, c, 0.f});
        local.setRow(3, {position.x, position.y, position.z, 1.f});
    }
    addReleaseCallback(id, callback);
    return id;
}

bool EffectManager::startEffect(int32_t id)
{
    Effect* effect = findEffect(id);
    if (effect == nullptr || effect->running())
        return false;
    effect->start();
    const float d = std::min(effect->prototype().maxEmittingDuration, kMaxEmitting);
    if (d >= 0.f)
        autoStops_.push_back({id, clock_ + d});
    return true;
}

bool EffectManager::stopEffect(int32_t id, bool detach)
{
    Effect* effect = findEffect(id);
    if (effect == nullptr)
        return false;
    if (detach) {
        const SceneGraph::NodeHandle own = effect->node();
        if (own.isLive())
            own.graph->detach(own.index);
    }
    float linger = effect->maxRemainingLifetime();
    if (effect->running()) {
        effect->clearRunning();
        effect->removeLights();
        effect->clearAttachments();
        if (services_.textures)
            services_.textures->releaseUsages(effect->textureUsages());
    } else if (std::any_of(pendingStarts_.begin(), pendingStarts_.end(),
                           [id](const TimedId& t) { return t.id == id; })) {
        linger = 0.f;
    }
    const auto it =
        std::find_if(pendingReleases_.begin(), pendingReleases_.end(), [id](const TimedId& t) { return t.id == id; });
    if (it != pendingReleases_.end())
        it->time = clock_ + linger;
    else
        pendingReleases_.push_back({id, clock_ + linger});
    return true;
}

bool EffectManager::releaseEffect(int32_t id)
{
    EffectEntry* entry = liveEntry(id);
    if (entry == nullptr || services_.particles == nullptr)
        return false;
    if (Effect* effect = services_.particles->getEffect(entry->handle)) {
        const SceneGraph::NodeHandle own = effect->node();
        if (own.isLive())
            own.graph->detach(own.index);
    }
    services_.particles->destroyEffect(entry->handle);
    releaseQueue_.push_back(id);
    return true;
}

void EffectManager::purgeReleased()
{
    if (releaseQueue_.empty())
        return;
    removeQueued(entries_, releaseQueue_);
    removeQueued(pendingStarts_, releaseQueue_);
    removeQueued(pendingReleases_, releaseQueue_);
    removeQueued(autoStops_, releaseQueue_);
    // The callables leave the list before their references go: dropping the
    // last one may run script code that comes back here.
    std::vector<ReleaseCallback> dropped;
    const auto kept = std::stable_partition(releaseCallbacks_.begin(), releaseCallbacks_.end(),
                                            [this](const ReleaseCallback& c) { return !holds(releaseQueue_, c.id); });
    dropped.assign(std::make_move_iterator(kept), std::make_move_iterator(releaseCallbacks_.end()));
    releaseCallbacks_.erase(kept, releaseCallbacks_.end());
    releaseQueue_.clear();
}

void EffectManager::addReleaseCallback(int32_t id, const ScriptObject& object)
{
    PyObject* callable = object.get();
    if (callable == nullptr || callable == Py_None)
        return;
    if (PyInstance_Check(callable)) {
        const ScriptObject call = ScriptObject::steal(PyObject_GetAttrString(callable, "__call__"));
        if (!call) {
            PyErr_Clear();
            return;
        }
    } else if (Py_TYPE(callable)->tp_call == nullptr) {
        return;
    }
    releaseCallbacks_.push_back({id, object});
}

bool EffectManager::notifyReleased(int32_t id)
{
    const auto it = std::find_if(releaseCallbacks_.begin(), releaseCallbacks_.end(),
                                 [id](const ReleaseCallback& c) { return c.id == id; });
    if (it == releaseCallbacks_.end())
        return false;
    // Held here: the call may change the list.
    const ScriptObject callable = it->callable;
    PyObject* result = Script::ask(callable.newRef(), PyTuple_New(0), "EffectManager");
    Py_XDECREF(result);
    return true;
}

void EffectManager::update(double dt)
{
    clock_ += dt;
    lastDeltaTime_ = dt;

    for (size_t i = pendingStarts_.size(); i-- > 0;) {
        if (pendingStarts_[i].time <= clock_) {
            const int32_t id = pendingStarts_[i].id;
            pendingStarts_.erase(pendingStarts_.begin() + std::ptrdiff_t(i));
            startEffect(id);
        }
    }

    for (size_t i = autoStops_.size(); i-- > 0;) {
        TimedId& stop = autoStops_[i];
        Effect* effect = findEffect(stop.id);
        // The emitting time counts from the runtime's second update.
        if (effect && effect->updateCount() == 2) {
            const float d = std::max(std::min(effect->prototype().maxEmittingDuration, kMaxEmitting), 1e-6f);
            stop.time = clock_ + d;
        }
        if (clock_ >= stop.time) {
            const bool late = clock_ - stop.time >= kLateStop;
            if (effect && (effect->updateCount() > 1 || late)) {
                const int32_t id = stop.id;
                autoStops_.erase(autoStops_.begin() + std::ptrdiff_t(i));
                stopEffect(id, false);
            }
        }
    }

    // The callbacks may create, stop, kill or purge: walk a copy of the
    // due ids.
    std::vector<int32_t> due;
    for (const TimedId& release : pendingReleases_) {
        if (release.time <= clock_)
            due.push_back(release.id);
    }
    for (const int32_t id : due) {
        if (findEffect(id)) {
            notifyReleased(id);
            releaseEffect(id);
        } else {
            releaseQueue_.push_back(id);
        }
    }
    purgeReleased();
}

void EffectManager::releaseSceneGraph(const SceneGraph::Graph* graph)
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        Effect* effect = findEffect(entries_[i].id);
        if (effect && effect->node().graph.get() == graph)
            releaseEffect(entries_[i].id);
    }
    purgeReleased();
}

bool EffectManager::matchesSubTree(const Effect& effect, const SceneGraph::NodeHandle& node) const
{
    const SceneGraph::NodeHandle own = effect.node();
    if (!own.isLive() || own.graph != node.graph)
        return false;
    for (uint16_t p = own.graph->parent(own.index);; p = own.graph->parent(p)) {
        if (p == node.index)
            return true;
        if (p == SceneGraph::Graph::kNoParent || !own.graph->isLive(p))
            return false;
    }
}

void EffectManager::releaseSubTree(const SceneGraph::NodeHandle& node)
{
    // Batches of matches; released effects are dead and drop out of the
    // next scan.
    for (;;) {
        std::array<int32_t, kScanBatch> ids;
        size_t count = 0;
        for (const EffectEntry& entry : entries_) {
            Effect* effect = findEffect(entry.id);
            if (effect && matchesSubTree(*effect, node)) {
                ids[count++] = entry.id;
                if (count == kScanBatch)
                    break;
            }
        }
        for (size_t i = 0; i < count; ++i)
            releaseEffect(ids[i]);
        if (count < kScanBatch)
            break;
    }
    purgeReleased();
}

void EffectManager::stopSubTree(const SceneGraph::NodeHandle& node, bool detach)
{
    // Stopped effects may still match: collect every match once, then stop.
    std::vector<int32_t> ids;
    for (const EffectEntry& entry : entries_) {
        Effect* effect = findEffect(entry.id);
        if (effect && matchesSubTree(*effect, node))
            ids.push_back(entry.id);
    }
    for (const int32_t id : ids)
        stopEffect(id, detach);
}

} // namespace fx
