#include "quenlo/gamelogic/preload_contexts.h"

namespace fx {

void PreloadContextManager::addRef(int32_t context, uint64_t prototypeId)
{
    listOf(context).try_emplace(prototypeId, true);
}

void PreloadContextManager::setContext(int32_t context)
{
    ParticleSystem* particles = registry_.particles();
    List& next = listOf(context);
    for (auto& [id, pending] : next) {
        if (pending && particles)
            particles->fillEffectPrerequisites(id, true);
        pending = false;
    }
    if (context == current_)
        return;
    List& old = listOf(current_);
    // The dock and battle lists differ, except between two battle values.
    if (&old != &next) {
        for (const auto& [id, pending] : old) {
            if (!pending && !next.contains(id) && particles)
                particles->fillEffectPrerequisites(id, false);
        }
    }
    old.clear();
    current_ = context;
}

PreloadContextManager::Scope::Scope()
    : previous_(s_instance), manager_(std::make_unique<PreloadContextManager>(EffectManager::instance()))
{
    s_instance = manager_.get();
}

PreloadContextManager::Scope::~Scope()
{
    s_instance = previous_;
}

} // namespace fx
