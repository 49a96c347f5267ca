#pragma once

// The trigger volumes of one space. Every frame the player's model is tested
// against each volume (the unit cube mapped through the trigger's world
// transform); when the model's box enters or leaves a volume, the event named
// after the trigger is raised in the space's visual scripts with "origin",
// "activated" and "deactivated". Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cstdmf/matrix.h"
#include "triggers_system/player_model.h"

namespace vs {
class System;
}

namespace Triggers {

class TriggersSystem {
public:
    static constexpr size_t kMaxTriggers = 256;
    static constexpr uint16_t kUnused = 0xFFFF;

    struct Trigger {
        std::string name;
        Matrix transform;
        bool active = false;
    };

    struct PlayerData {
        size_t id = 0;
        // Keeps the model alive; empty when set without a model.
        std::shared_ptr<const PlayerModel> model;
        bool set = false;
    };

    explicit TriggersSystem(vs::System& scripts);
    TriggersSystem(const TriggersSystem&) = delete;
    TriggersSystem& operator=(const TriggersSystem&) = delete;

    // Replaces player data set before (logged).
    void setPlayerData(size_t id, std::shared_ptr<const PlayerModel> model);
    void clearPlayerData();
    const PlayerData& playerData() const { return playerData_; }

    // The new trigger's id (1 to 256; a freed id is handed out next); 0 and
    // logged when every id is in use.
    uint16_t addTrigger(std::string name, const Matrix& transform);
    // Removes the trigger without raising an event; an id not in use
    // changes nothing.
    void removeTrigger(uint16_t id);
    // In dense order.
    const std::vector<Trigger>& triggers() const { return triggers_; }

    // Raises the events of the triggers whose state changed.
    void update();

private:
    PlayerData playerData_;
    std::vector<Trigger> triggers_;
    // Id to dense position (kUnused when not in use); index 0 is never used.
    std::array<uint16_t, kMaxTriggers + 1> positionOfId_;
    // Dense position to id; past the live count, the free ids.
    std::array<uint16_t, kMaxTriggers> idAt_;
    vs::System& scripts_;
};

} // namespace Triggers
