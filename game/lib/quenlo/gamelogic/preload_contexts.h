#pragma once

// The effect preload lists of the dock and of battle. Scripts add the
// effects each context needs; switching the context prepares the pending
// effects of the new one and drops the prepared effects that only the old
// one needed.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "quenlo/gamelogic/effect_registry.h"

namespace fx {

class PreloadContextManager {
public:
    static constexpr int32_t kDock = 0;
    static constexpr int32_t kBattle = 1;

    // Prepares and drops through the particle runtime of `registry`.
    explicit PreloadContextManager(EffectManager& registry) : registry_(registry) {}

    // Adds a prototype to a context's list as pending, unless it is there.
    void addRef(int32_t context, uint64_t prototypeId);
    void setContext(int32_t context);

    int32_t currentContext() const { return current_; }
    // Prototype id -> still to be prepared.
    using List = std::unordered_map<uint64_t, bool>;
    const List& list(int32_t context) const { return context == kDock ? dock_ : battle_; }

    // The manager of the running world, or null outside one.
    static PreloadContextManager* instance() { return s_instance; }

    // The world's manager, published while the scope lives.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PreloadContextManager* previous_;
        std::unique_ptr<PreloadContextManager> manager_;
    };

private:
    List& listOf(int32_t context) { return context == kDock ? dock_ : battle_; }

    static inline PreloadContextManager* s_instance = nullptr;

    EffectManager& registry_;
    int32_t current_ = kDock;
    List dock_;
    List battle_;
};

} // namespace fx
