#pragma once

// A user-visible quality choice of the renderer: a label, named options of
// which some may be unusable on this machine, and the active option. Render
// systems look a setting up by label, keep what they need of each option
// and listen for changes. A selection takes effect at once on the main
// thread, is queued from other threads until the next frame, or, for a
// "delayed" setting, waits until the pending selections are committed.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

namespace preferences {
struct SchemeItem;
}

namespace Moo {

class GraphicsSetting : public SafeReferenceCountBase<StandardDeleter> {
public:
    using Listener = std::function<void(int32_t optionIndex)>;

    struct Option {
        std::shared_ptr<preferences::SchemeItem> schemeItem;
        std::string label;
        std::string description;
        std::string localization;
        bool isSupported = true;
        int32_t level = -1; // free for a consumer's own per-option value
        std::any value;
    };

    class Registry {
    public:
        std::map<std::string, SmartPointer<GraphicsSetting>> settings;
        // Held-back selections of delayed settings, one per setting, in the
        // order of their first selection.
        std::vector<std::pair<SmartPointer<GraphicsSetting>, int32_t>> pendingOptions;
        bool restarting = false;
    };

    GraphicsSetting(std::shared_ptr<preferences::SchemeItem> schemeItem, std::string label, std::string description,
                    std::string localization, int32_t activeOption, bool delayed, bool restartRequired);
    ~GraphicsSetting() override;

    // Calls every listener in registration order.
    virtual void onOptionSelected(int32_t optionIndex);

    void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }

    // False when no option has that label (compared byte for byte).
    bool selectOptionByLabel(const std::string& optionLabel, bool force);
    // The selection itself, on the main thread.
    bool selectOptionPriv(int32_t index, bool force);
    // Logs an active option outside the options; changes nothing.
    void checkActiveOption() const;

    static Registry& registry();
    // Null when no setting has that label.
    static SmartPointer<GraphicsSetting> getFromLabel(const std::string& label);
    // A label already present keeps its first setting; answers whether
    // this one was taken.
    static bool add(const SmartPointer<GraphicsSetting>& setting);
    static void applyPendingOptions();
    // On the main thread, once per frame: the selections queued from other
    // threads. Skips the frame when the queue is busy.
    static void applyQueuedSelections();
    // Installs `replacement` (may be null) and destroys the previous registry.
    static void resetRegistry(std::unique_ptr<Registry> replacement);

    const std::string& label() const { return label_; }
    const std::string& description() const { return description_; }
    const std::string& localization() const { return localization_; }
    const std::shared_ptr<preferences::SchemeItem>& schemeItem() const { return schemeItem_; }
    std::vector<Option>& options() { return options_; }
    const std::vector<Option>& options() const { return options_; }
    int32_t activeOption() const { return activeOption_; }
    bool delayed() const { return delayed_; }
    bool restartRequired() const { return restartRequired_; }

private:
    // activeOption := index, checked, and the listeners told.
    void activate(int32_t index);

    absl::InlinedVector<Listener, 2> listeners_;
    std::shared_ptr<preferences::SchemeItem> schemeItem_;
    std::string label_;
    std::string description_;
    std::string localization_;
    std::vector<Option> options_;
    int32_t activeOption_;
    bool delayed_;
    bool restartRequired_;
};

using GraphicsSettingPtr = SmartPointer<GraphicsSetting>;

} // namespace Moo
