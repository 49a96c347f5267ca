#pragma once

// What the Steam script objects share: the Steam back-end they were made
// under, while it is still the published one.

namespace zusteam {

class ZUSteam;

// The published manager's Steam back-end, or null under another store.
ZUSteam* currentSteam();

// An object's hold on the back-end it was made under: it answers the
// back-end only while that is still the published one, so an object kept
// past the manager's end reads as detached instead of reaching freed state.
class SteamHold {
public:
    explicit SteamHold(ZUSteam* steam) : steam_(steam) {}
    ZUSteam* get() const;

private:
    ZUSteam* steam_;
};

} // namespace zusteam
