#include "fake_stelmar.h"

#include <string>

namespace {

FakeStelmar g_fake;
void* const kContext = &g_fake;

std::string narrow(const char16_t* text)
{
    std::string result;
    for (; text && *text; ++text) {
        result += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return result;
}

void record(std::string line)
{
    g_fake.calls.push_back(std::move(line));
}

std::string context(UwpStoreContext c)
{
    return c == kContext ? "ctx" : c ? "other" : "null";
}

void deliver(const char* pump)
{
    std::vector<std::function<void()>> due;
    due.swap(g_fake.pending);
    g_fake.delivering = pump;
    for (auto& answer : due) {
        g_fake.deliveredFrom.push_back(pump);
        answer();
    }
    g_fake.delivering.clear();
}

} // namespace

extern "C" {

FakeStelmar* fakeStelmar()
{
    return &g_fake;
}

int32_t UWP_Init()
{
    record("UWP_Init");
    return 0;
}
int32_t UWP_Login_Init(UwpTokenResponseCallback token, UwpLogoutResponseCallback logout)
{
    record("UWP_Login_Init");
    g_fake.token = token;
    g_fake.logout = logout;
    return 0;
}
UwpStoreContext UWP_InitStoreContext(void* window)
{
    record(std::string("UWP_InitStoreContext ") + (window ? "window" : "null"));
    return kContext;
}
int32_t UWP_SetAppConnectionProtocol(const char16_t* protocol, const char16_t* appService)
{
    record("UWP_SetAppConnectionProtocol " + narrow(protocol) + " " + narrow(appService));
    return 0;
}
int32_t UWP_FetchStoreProducts(UwpStoreContext c, UwpProductsFetchedCallback callback)
{
    record("UWP_FetchStoreProducts " + context(c));
    g_fake.products = callback;
    return g_fake.fetchResult;
}
void UWP_Update()
{
    record("UWP_Update");
    deliver("UWP_Update");
}
void UWP_UpdateIAPStore(UwpStoreContext c)
{
    record("UWP_UpdateIAPStore " + context(c));
    deliver("UWP_UpdateIAPStore");
}
int32_t UWP_Login(const char16_t* text)
{
    record("UWP_Login " + narrow(text));
    return 0;
}
int32_t UWP_Logout()
{
    record("UWP_Logout");
    return 0;
}
bool UWP_IsUserLoggedIn()
{
    return g_fake.loggedIn;
}
int32_t UWP_GetUserRegion(char16_t* region, int32_t size)
{
    record("UWP_GetUserRegion " + std::to_string(size));
    const std::u16string& text = g_fake.region;
    const size_t n = text.size() < size_t(size) ? text.size() : size_t(size);
    text.copy(region, n);
    if (n < size_t(size)) {
        region[n] = u'\0';
    }
    return 0;
}
void UWP_ShowUI(const char16_t* text)
{
    record("UWP_ShowUI '" + narrow(text) + "'");
}
int32_t UWP_SetLocalizedString(const char16_t* key, const char16_t* text)
{
    record("UWP_SetLocalizedString " + narrow(key) + " " + narrow(text));
    return 0;
}
uint32_t UWP_PurchaseProduct(UwpStoreContext c, const char16_t* product, UwpPurchaseCallback callback)
{
    record("UWP_PurchaseProduct " + context(c) + " " + narrow(product));
    g_fake.purchase = callback;
    return g_fake.purchaseResult;
}
uint32_t UWP_SendReceipt(UwpStoreContext c, const char16_t* a, const char16_t* b, const char16_t* d, const char16_t* e,
                         const char16_t* f, UwpReceiptCallback callback)
{
    record("UWP_SendReceipt " + context(c) + " " + narrow(a) + narrow(b) + narrow(d) + narrow(e) + narrow(f));
    g_fake.receipt = callback;
    return g_fake.receiptResult;
}
uint32_t UWP_FulfillLocked(UwpStoreContext c, const char16_t* first, const char16_t* second)
{
    record("UWP_FulfillLocked " + context(c) + " " + narrow(first) + " " + narrow(second));
    return g_fake.fulfillLockedResult;
}
int32_t UWP_Debug_FulfillAll(UwpStoreContext c, const char16_t* text)
{
    record("UWP_Debug_FulfillAll " + context(c) + " " + narrow(text));
    return g_fake.fulfillAllResult;
}
uint32_t UWP_GenerateWinStoreIdKey(UwpStoreContext c, UwpIdKeyCallback callback, const char16_t* text)
{
    record("UWP_GenerateWinStoreIdKey " + context(c) + " " + narrow(text));
    g_fake.idKey = callback;
    return g_fake.idKeyResult;
}
void UWP_GetIAPStoreErrorDesc(UwpStoreContext, int32_t code, char16_t* description)
{
    const std::string text = "store error " + std::to_string(code);
    size_t i = 0;
    for (; i < text.size() && i < 511; ++i) {
        description[i] = static_cast<char16_t>(text[i]);
    }
    description[i] = u'\0';
}
int32_t UWP_LastStoreErrorInfo(UwpStoreContext c)
{
    record("UWP_LastStoreErrorInfo " + context(c));
    return g_fake.lastStoreError;
}
int32_t UWP_MatchUsersAsync(UwpStoreContext c, UwpMatchUsersCallback callback)
{
    record("UWP_MatchUsersAsync " + context(c));
    g_fake.matchUsers = callback;
    return 0;
}
int32_t UWP_SetMicroStoreUrl(UwpStoreContext c, const char16_t* first, const char16_t* second)
{
    record("UWP_SetMicroStoreUrl " + context(c) + " " + narrow(first) + " " + narrow(second));
    return 0;
}
void UWP_ReleaseStoreContext(UwpStoreContext c)
{
    record("UWP_ReleaseStoreContext " + context(c));
}
}
