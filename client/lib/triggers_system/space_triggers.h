#pragma once

// How scripts reach the triggers of the camera's space. The spaces
// subsystem, which owns one TriggersSystem per space, installs its
// implementation at start-up and removes it at shutdown; without one there
// is no camera space and the script functions do nothing.

namespace Triggers {

class TriggersSystem;

class SpaceTriggers {
public:
    virtual ~SpaceTriggers() = default;
    // The triggers of the camera space; null without a camera space.
    virtual TriggersSystem* cameraSpaceTriggers() = 0;
};

void setSpaceTriggers(SpaceTriggers* spaces);
TriggersSystem* cameraSpaceTriggers();

} // namespace Triggers
