#pragma once

// Objects the render context builds in `init` and destroys in `fini` that
// hold nothing yet: the full-screen quad, the render-target cache, the
// effect interface with its view constants, and the two rings, which know
// their per-frame size but own no device buffer until drawing needs one.

#include <cstdint>

namespace Moo {

class RenderContext;

class FullscreenQuad {};

class RenderTargetCache {};

class EffectInterface {
public:
    explicit EffectInterface(RenderContext& context) : context_(context) {}
    RenderContext& context() const { return context_; }

private:
    RenderContext& context_;
};

class ViewConstants {
public:
    explicit ViewConstants(EffectInterface& effectInterface) : effectInterface_(effectInterface) {}

private:
    [[maybe_unused]] EffectInterface& effectInterface_;
};

// The render context's vertex ring is sized 128 KiB per frame.
inline constexpr uint32_t renderContextRingFrameBytes = 0x20000;

class RingVertexBuffer {
public:
    void init(uint32_t frameBytes) { frameSize = frameBytes; }
    void releaseBuffer() { frameSize = 0; }
    uint32_t frameSize = 0;
};

class RingIndexBuffer {
public:
    static constexpr uint32_t defaultFrameIndices = 1024;
    void init() { frameSize = defaultFrameIndices; }
    void releaseBuffer() { frameSize = 0; }
    uint32_t frameSize = 0;
};

} // namespace Moo
