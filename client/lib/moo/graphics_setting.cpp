#include "moo/graphics_setting.h"

#include <algorithm>
#include <mutex>

#include "cstdmf/log.h"
#include "cstdmf/main_thread_mark.h"
#include "cstdmf/simple_thread.h"
#include "moo/graphics_preferences.h"
#include "moo/render_context.h"

namespace Moo {

namespace {

std::unique_ptr<GraphicsSetting::Registry>& registrySlot()
{
    static std::unique_ptr<GraphicsSetting::Registry> slot;
    return slot;
}

// Selections made off the main thread, applied by the next frame.
struct SelectionQueue {
    std::recursive_mutex lock;
    std::vector<std::pair<GraphicsSettingPtr, int32_t>> entries;
};

SelectionQueue& selectionQueue()
{
    static SelectionQueue queue;
    return queue;
}

bool onMainThread()
{
    return SimpleThread::currentId() == mainThreadID();
}

} // namespace

GraphicsSetting::GraphicsSetting(std::shared_ptr<preferences::SchemeItem> schemeItem, std::string label,
                                 std::string description, std::string localization, int32_t activeOption, bool delayed,
                                 bool restartRequired)
    : schemeItem_(std::move(schemeItem)), label_(std::move(label)), description_(std::move(description)),
      localization_(std::move(localization)), activeOption_(activeOption), delayed_(delayed),
      restartRequired_(restartRequired)
{
}

GraphicsSetting::~GraphicsSetting() = default;

void GraphicsSetting::onOptionSelected(int32_t optionIndex)
{
    for (const Listener& listener : listeners_) {
        listener(optionIndex);
    }
}

void GraphicsSetting::checkActiveOption() const
{
    if (activeOption_ < 0 || activeOption_ >= static_cast<int32_t>(options_.size())) {
        OV_LOGF(Logging::Level::Error, "Other", "The '%s' setting has invalid selected index '%i'\n", label_,
                activeOption_);
    }
}

void GraphicsSetting::activate(int32_t index)
{
    activeOption_ = index;
    checkActiveOption();
    onOptionSelected(index);
}

bool GraphicsSetting::selectOptionByLabel(const std::string& optionLabel, bool force)
{
    const auto found = std::find_if(options_.begin(), options_.end(),
                                    [&](const Option& option) { return option.label == optionLabel; });
    if (found == options_.end()) {
        return false;
    }
    const auto index = static_cast<int32_t>(found - options_.begin());
    if (onMainThread()) {
        // Listeners may create or drop device objects: what the render
        // context recorded so far runs first.
        if (RenderContext* context = RenderContext::instance(); context != nullptr && context->deviceReady()) {
            context->flushImmediateCommandList();
        }
        selectOptionPriv(index, force);
    } else {
        SelectionQueue& queue = selectionQueue();
        std::lock_guard lock(queue.lock);
        queue.entries.emplace_back(this, index);
    }
    return true;
}

bool GraphicsSetting::selectOptionPriv(int32_t index, bool force)
{
    const auto count = static_cast<int32_t>(options_.size());
    int32_t i = std::max(std::min(index, count - 1), 0);
    if (!force) {
        while (i < count && !options_[i].isSupported) {
            ++i;
        }
        if (i >= count) {
            OV_LOGF(Logging::Level::Error, "Moo",
                    "GraphicsSetting::selectOptionPriv - no supported option found for %s graphic setting\n", label_);
            return false;
        }
    }
    if (!delayed_ || force) {
        if (i == activeOption_ && !force) {
            return false;
        }
        activate(i);
        return true;
    }

    auto& pending = registry().pendingOptions;
    const auto entry =
        std::find_if(pending.begin(), pending.end(), [this](const auto& held) { return held.first.get() == this; });
    if (entry == pending.end()) {
        if (i != activeOption_) {
            pending.emplace_back(this, i);
        }
        return false;
    }
    if (i == activeOption_) {
        pending.erase(entry);
        return false;
    }
    entry->second = i;
    return true;
}

GraphicsSetting::Registry& GraphicsSetting::registry()
{
    auto& slot = registrySlot();
    if (!slot) {
        slot = std::make_unique<Registry>();
    }
    return *slot;
}

GraphicsSettingPtr GraphicsSetting::getFromLabel(const std::string& label)
{
    const auto& settings = registry().settings;
    const auto found = settings.find(label);
    return found != settings.end() ? found->second : nullptr;
}

bool GraphicsSetting::add(const GraphicsSettingPtr& setting)
{
    return registry().settings.emplace(setting->label(), setting).second;
}

void GraphicsSetting::applyPendingOptions()
{
    auto& pending = registry().pendingOptions;
    while (!pending.empty()) {
        // Taken off first, so a listener that selects again starts anew.
        const auto [setting, index] = pending.front();
        pending.erase(pending.begin());
        setting->activate(index);
    }
}

void GraphicsSetting::applyQueuedSelections()
{
    if (!onMainThread()) {
        return;
    }
    SelectionQueue& queue = selectionQueue();
    std::unique_lock lock(queue.lock, std::try_to_lock);
    if (!lock.owns_lock()) {
        return;
    }
    // Queued selections skip the support test and the delayed handling.
    const auto entries = std::exchange(queue.entries, {});
    for (const auto& [setting, index] : entries) {
        setting->activate(index);
    }
}

void GraphicsSetting::resetRegistry(std::unique_ptr<Registry> replacement)
{
    std::unique_ptr<Registry> previous = std::move(registrySlot());
    registrySlot() = std::move(replacement);
}

} // namespace Moo
