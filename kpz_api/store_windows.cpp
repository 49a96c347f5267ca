// The in-game store and the premium-spectate window: asynchronous requests,
// one of each kind at a time, answered on the processor's worker thread.
#include "kpz_api/accessibility_controller.h"
#include "kpz_api/command_processor.h"
#include "kpz_api/commands/cmd_game_store.h"
#include "kpz_api/inner_api.h"
#include "kpz_api/overlay_client.h"

namespace ZUC {

namespace {

constexpr uint32_t kLoggedIn = 30;
constexpr uint32_t kLoginTrusted = 24;
constexpr uint32_t kImported = 14;

// Arms the command, claims slot for its identifier and sends it; done gets
// the reply, the send result and the identifier.
template <class Done>
KPZResult startRequest(ZUCApiImpl& impl, std::unique_ptr<Ipc::Command> command, std::recursive_mutex& mutex,
                       std::u16string& slot, Done done)
{
    const std::u16string id = command->id();
    if (const KPZResult armed = prepareCancellation(*command); armed < 0) {
        return armed;
    }
    {
        std::lock_guard lock(mutex);
        if (!slot.empty()) {
            return KPZ_E_ASYNC_PENDING;
        }
        slot = id;
    }
    impl.commandProcessor().sendAsync(
        std::move(command), [done = std::move(done), id](std::unique_ptr<Ipc::Command> reply, Ipc::HResult sent) {
            done(std::move(reply), sent, id);
        });
    return KPZ_S_OK;
}

// The overlay's id for the commands, after letting it prepare; 0 without one.
uint64_t preparedOverlayId(const ZUCApiImpl& impl)
{
    const auto& overlay = impl.overlayClient();
    if (!overlay) {
        return 0;
    }
    overlay->prepareOverlay();
    return overlay->overlayClientId();
}

// Empties slot and cancels what it held.
KPZResult cancelPending(ZUCApiImpl& impl, std::recursive_mutex& mutex, std::u16string& slot)
{
    std::u16string id;
    {
        std::lock_guard lock(mutex);
        id = std::exchange(slot, {});
    }
    return id.empty() ? KPZ_S_OK : impl.commandProcessor().cancel(id);
}

} // namespace

InGameStore::InGameStore(std::shared_ptr<ZUCApiImpl> impl)
    : m_impl(std::move(impl)), m_pending(std::make_shared<Pending>())
{
}

KPZResult InGameStore::PurchaseProductAsync(const char16_t* storefrontId, const char16_t* itemId,
                                            const char16_t* language, KPZResultCallback callback, void* context)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedIn, kLoginTrusted); gated < 0) {
        return gated;
    }
    if (!storefrontId || !itemId) {
        return KPZ_E_INVALID_ARG;
    }
    const uint64_t overlayId = preparedOverlayId(*impl);
    auto command = std::make_unique<Ipc::Commands::PurchaseItem>(impl->gameFolder(), storefrontId, itemId, 1,
                                                                 language ? language : u"", overlayId);
    return startRequest(*impl, std::move(command), m_pending->mutex, m_pending->purchaseId,
                        [pending = m_pending, callback, context](std::unique_ptr<Ipc::Command> reply, Ipc::HResult sent,
                                                                 const std::u16string&) {
                            {
                                std::lock_guard lock(pending->mutex);
                                pending->purchaseId.clear();
                            }
                            const KPZResult result = Ipc::Commands::readAsyncStoreReply(sent, std::move(reply));
                            if (callback) {
                                callback(context, result);
                            }
                        });
}

KPZResult InGameStore::CancelProductPurchase()
{
    cancelPending(*m_impl, m_pending->mutex, m_pending->purchaseId);
    return KPZ_S_OK;
}

KPZResult InGameStore::OpenStorefront(const char16_t* storefrontId, const char16_t* language,
                                      KPZResultCallback callback, void* context)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedIn, kLoginTrusted); gated < 0) {
        return gated;
    }
    if (!storefrontId) {
        return KPZ_E_INVALID_ARG;
    }
    const uint64_t overlayId = preparedOverlayId(*impl);
    auto command = std::make_unique<Ipc::Commands::OpenStorefront>(impl->gameFolder(), storefrontId,
                                                                   language ? language : u"", overlayId);
    return startRequest(*impl, std::move(command), m_pending->mutex, m_pending->storefrontId,
                        [pending = m_pending, callback, context](std::unique_ptr<Ipc::Command> reply, Ipc::HResult sent,
                                                                 const std::u16string&) {
                            {
                                std::lock_guard lock(pending->mutex);
                                pending->storefrontId.clear();
                            }
                            if (callback) {
                                callback(context, Ipc::Commands::readAsyncStoreReply(sent, std::move(reply)));
                            }
                        });
}

KPZResult InGameStore::CloseStorefront()
{
    cancelPending(*m_impl, m_pending->mutex, m_pending->storefrontId);
    return KPZ_S_OK;
}

PremiumSpectate::PremiumSpectate(std::shared_ptr<ZUCApiImpl> impl)
    : m_impl(std::move(impl)), m_pending(std::make_shared<Pending>())
{
}

KPZResult PremiumSpectate::Open(IPremiumSpectateCallback* callback)
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kLoggedIn, 0); gated < 0) {
        return gated;
    }
    const auto& overlay = impl->overlayClient();
    const bool useOverlay = overlay && overlay->prepareOverlay() == OverlayClientApi::Result::Ok;
    auto command = std::make_unique<Ipc::Commands::OpenPremiumSpectate>(overlay ? overlay->overlayClientId() : 0,
                                                                        impl->gameFolder(), useOverlay);
    return startRequest(*impl, std::move(command), m_pending->mutex, m_pending->spectateId,
                        [pending = m_pending, callback](std::unique_ptr<Ipc::Command> reply, Ipc::HResult sent,
                                                        const std::u16string& id) {
                            const KPZResult result = Ipc::Commands::readAsyncStoreReply(sent, std::move(reply));
                            {
                                std::lock_guard lock(pending->mutex);
                                if (pending->spectateId == id) {
                                    pending->spectateId.clear();
                                }
                            }
                            if (callback) {
                                callback->onClosed(result);
                            }
                        });
}

KPZResult PremiumSpectate::Close()
{
    const auto impl = m_impl;
    if (const KPZResult gated = impl->gate(kImported, 0); gated < 0) {
        return gated;
    }
    return cancelPending(*impl, m_pending->mutex, m_pending->spectateId);
}

} // namespace ZUC
