#pragma once

// How scripts reach the visual scripts of the camera's space. The spaces
// subsystem, which owns one System per space, installs its implementation at
// start-up and removes it at shutdown; without one there is no camera space
// and script calls that need it do nothing.

namespace vs {

class System;

class SpaceScripts {
public:
    virtual ~SpaceScripts() = default;
    // The System of the camera space; null without a camera space.
    virtual System* cameraSpaceScripts() = 0;
};

void setSpaceScripts(SpaceScripts* spaces);
// The System of the camera space, or null.
System* cameraSpaceScripts();

} // namespace vs
