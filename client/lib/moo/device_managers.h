#pragma once

// The process-wide managers that need a device: the render context creates
// each once its device exists and destroys them at shutdown. They list
// nothing yet.

#include <memory>

namespace Moo {

template <typename Manager>
struct DeviceManager {
    static std::unique_ptr<Manager>& instance()
    {
        static std::unique_ptr<Manager> manager;
        return manager;
    }
    static void createIfAbsent()
    {
        if (!instance()) {
            instance() = std::make_unique<Manager>();
        }
    }
};

class EffectManager : public DeviceManager<EffectManager> {};
class TextureManager : public DeviceManager<TextureManager> {};
class VisualManager : public DeviceManager<VisualManager> {};
class MaterialManager : public DeviceManager<MaterialManager> {};
class GeometryManager : public DeviceManager<GeometryManager> {};

} // namespace Moo
