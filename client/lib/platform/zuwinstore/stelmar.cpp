#include "platform/zuwinstore/stelmar.h"

#include <optional>
#include <set>
#include <unordered_map>

#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "winmodule/module.h"

namespace stelmar {
namespace {

// Main thread only, as every caller of the bridge.
struct Library {
    std::string name = "Stelmar.dll";
    std::optional<WinModule::Module> module;
    bool reportedLoad = false;
    std::unordered_map<std::string, void*> entries;
    std::set<std::string> reportedEntries;
};

Library& library()
{
    static Library instance;
    return instance;
}

void* bind(const char* entry)
{
    Library& lib = library();
    if (const auto found = lib.entries.find(entry); found != lib.entries.end()) {
        return found->second;
    }
    if (!lib.module) {
        lib.module.emplace(WinModule::Module::load(lib.name));
    }
    if (!*lib.module) {
        if (!lib.reportedLoad) {
            lib.reportedLoad = true;
            OV_LOG(Logging::Level::Error, "WinStore", "Could not load the store bridge \"{}\": {}\n", lib.name,
                   lib.module->errorText());
        }
        return nullptr;
    }
    void* address = lib.module->entry(entry);
    if (!address && lib.reportedEntries.insert(entry).second) {
        OV_LOG(Logging::Level::Error, "WinStore", "The store bridge \"{}\" has no entry \"{}\"\n", lib.name, entry);
    }
    if (address) {
        lib.entries.emplace(entry, address);
    }
    return address;
}

template <class Function>
Function entry(const char* name)
{
    return reinterpret_cast<Function>(bind(name));
}

} // namespace

void useLibrary(const std::string& moduleName)
{
    Library& lib = library();
    lib.entries.clear();
    lib.reportedEntries.clear();
    lib.reportedLoad = false;
    lib.module.reset();
    lib.name = moduleName;
}

// Each wrapper: the bound entry, or the failure answer without it.
#define OV_STELMAR_CALL(name, failure, ...)                 \
    if (auto* function = entry<decltype(&::name)>(#name)) { \
        return function(__VA_ARGS__);                       \
    }                                                       \
    return failure

int32_t UWP_Init()
{
    OV_STELMAR_CALL(UWP_Init, kUnavailable);
}
int32_t UWP_Login_Init(UwpTokenResponseCallback token, UwpLogoutResponseCallback logout)
{
    OV_STELMAR_CALL(UWP_Login_Init, kUnavailable, token, logout);
}
UwpStoreContext UWP_InitStoreContext(void* window)
{
    OV_STELMAR_CALL(UWP_InitStoreContext, nullptr, window);
}
int32_t UWP_SetAppConnectionProtocol(const char16_t* protocol, const char16_t* appService)
{
    OV_STELMAR_CALL(UWP_SetAppConnectionProtocol, kUnavailable, protocol, appService);
}
int32_t UWP_FetchStoreProducts(UwpStoreContext context, UwpProductsFetchedCallback callback)
{
    OV_STELMAR_CALL(UWP_FetchStoreProducts, kUnavailable, context, callback);
}
void UWP_Update()
{
    OV_STELMAR_CALL(UWP_Update, void());
}
void UWP_UpdateIAPStore(UwpStoreContext context)
{
    OV_STELMAR_CALL(UWP_UpdateIAPStore, void(), context);
}
int32_t UWP_Login(const char16_t* text)
{
    OV_STELMAR_CALL(UWP_Login, kUnavailable, text);
}
int32_t UWP_Logout()
{
    OV_STELMAR_CALL(UWP_Logout, kUnavailable);
}
bool UWP_IsUserLoggedIn()
{
    OV_STELMAR_CALL(UWP_IsUserLoggedIn, false);
}
int32_t UWP_GetUserRegion(char16_t* region, int32_t size)
{
    OV_STELMAR_CALL(UWP_GetUserRegion, kUnavailable, region, size);
}
void UWP_ShowUI(const char16_t* text)
{
    OV_STELMAR_CALL(UWP_ShowUI, void(), text);
}
int32_t UWP_SetLocalizedString(const char16_t* key, const char16_t* text)
{
    OV_STELMAR_CALL(UWP_SetLocalizedString, kUnavailable, key, text);
}
uint32_t UWP_PurchaseProduct(UwpStoreContext context, const char16_t* product, UwpPurchaseCallback callback)
{
    OV_STELMAR_CALL(UWP_PurchaseProduct, uint32_t(kUnavailable), context, product, callback);
}
uint32_t UWP_SendReceipt(UwpStoreContext context, const char16_t* a, const char16_t* b, const char16_t* c,
                         const char16_t* d, const char16_t* e, UwpReceiptCallback callback)
{
    OV_STELMAR_CALL(UWP_SendReceipt, uint32_t(kUnavailable), context, a, b, c, d, e, callback);
}
uint32_t UWP_FulfillLocked(UwpStoreContext context, const char16_t* first, const char16_t* second)
{
    OV_STELMAR_CALL(UWP_FulfillLocked, uint32_t(kUnavailable), context, first, second);
}
int32_t UWP_Debug_FulfillAll(UwpStoreContext context, const char16_t* text)
{
    OV_STELMAR_CALL(UWP_Debug_FulfillAll, kUnavailable, context, text);
}
uint32_t UWP_GenerateWinStoreIdKey(UwpStoreContext context, UwpIdKeyCallback callback, const char16_t* text)
{
    OV_STELMAR_CALL(UWP_GenerateWinStoreIdKey, uint32_t(kUnavailable), context, callback, text);
}
int32_t UWP_LastStoreErrorInfo(UwpStoreContext context)
{
    OV_STELMAR_CALL(UWP_LastStoreErrorInfo, kUnavailable, context);
}
int32_t UWP_MatchUsersAsync(UwpStoreContext context, UwpMatchUsersCallback callback)
{
    OV_STELMAR_CALL(UWP_MatchUsersAsync, kUnavailable, context, callback);
}
int32_t UWP_SetMicroStoreUrl(UwpStoreContext context, const char16_t* first, const char16_t* second)
{
    OV_STELMAR_CALL(UWP_SetMicroStoreUrl, kUnavailable, context, first, second);
}
void UWP_ReleaseStoreContext(UwpStoreContext context)
{
    OV_STELMAR_CALL(UWP_ReleaseStoreContext, void(), context);
}

#undef OV_STELMAR_CALL

std::string storeErrorDescription(UwpStoreContext context, int32_t code)
{
    char16_t buffer[512] = {};
    if (auto* function = entry<decltype(&::UWP_GetIAPStoreErrorDesc)>("UWP_GetIAPStoreErrorDesc")) {
        function(context, code, buffer);
    }
    buffer[511] = u'\0';
    std::string text;
    ov_wideToUtf8String(buffer, text);
    return text;
}

} // namespace stelmar
