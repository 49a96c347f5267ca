#pragma once

// The plain C interface of the store bridge library "Stelmar": records,
// callbacks and entry points, as the bridge exports them. The client never
// links against it: each entry is bound by name on its first call
// (stelmar.h). Texts are NUL-terminated UTF-16; status 0 is success.

#include <cstdint>

extern "C" {

using UwpStoreContext = void*;

// Account response statuses.
enum : int32_t {
    UWP_ACCOUNT_SUCCESS = 0,
    UWP_ACCOUNT_DECLINED = 1,
    UWP_ACCOUNT_CANCEL = 2,
    UWP_ACCOUNT_FAIL = 3,
    UWP_ACCOUNT_INTERNAL_ERROR = 255,
};

struct UwpTokenResponse {
    int32_t status;
    int32_t reserved0;
    const char16_t* authToken; // may be null
    const void* reserved1;
    const char16_t* user; // may be null
    int32_t reserved2;
    int32_t providerError;
    const char16_t* providerMessage; // set when providerError is not 0
};

struct UwpLogoutResponse {
    int32_t status;
    int32_t providerError;
    const char16_t* providerMessage; // set when providerError is not 0
};

struct UwpProductList {
    const char16_t* const* products; // read only on success
    int32_t count;
};

using UwpTokenResponseCallback = void (*)(const UwpTokenResponse* response);
using UwpLogoutResponseCallback = void (*)(const UwpLogoutResponse* response);
using UwpProductsFetchedCallback = void (*)(int32_t status, const UwpProductList* list);
using UwpPurchaseCallback = void (*)(int32_t status);
using UwpReceiptCallback = void (*)(uint32_t status, int32_t value, const char16_t* first, const char16_t* second);
using UwpIdKeyCallback = void (*)(uint32_t status, int32_t value, const char16_t* text);
using UwpMatchUsersCallback = void (*)(bool matched);

int32_t UWP_Init();
int32_t UWP_Login_Init(UwpTokenResponseCallback token, UwpLogoutResponseCallback logout);
UwpStoreContext UWP_InitStoreContext(void* window);
int32_t UWP_SetAppConnectionProtocol(const char16_t* protocol, const char16_t* appService);
int32_t UWP_FetchStoreProducts(UwpStoreContext context, UwpProductsFetchedCallback callback);
void UWP_Update();
void UWP_UpdateIAPStore(UwpStoreContext context);
int32_t UWP_Login(const char16_t* text);
int32_t UWP_Logout();
bool UWP_IsUserLoggedIn();
int32_t UWP_GetUserRegion(char16_t* region, int32_t size);
void UWP_ShowUI(const char16_t* text);
int32_t UWP_SetLocalizedString(const char16_t* key, const char16_t* text);
uint32_t UWP_PurchaseProduct(UwpStoreContext context, const char16_t* product, UwpPurchaseCallback callback);
uint32_t UWP_SendReceipt(UwpStoreContext context, const char16_t* a, const char16_t* b, const char16_t* c,
                         const char16_t* d, const char16_t* e, UwpReceiptCallback callback);
uint32_t UWP_FulfillLocked(UwpStoreContext context, const char16_t* first, const char16_t* second);
int32_t UWP_Debug_FulfillAll(UwpStoreContext context, const char16_t* text);
uint32_t UWP_GenerateWinStoreIdKey(UwpStoreContext context, UwpIdKeyCallback callback, const char16_t* text);
void UWP_GetIAPStoreErrorDesc(UwpStoreContext context, int32_t code, char16_t* description);
int32_t UWP_LastStoreErrorInfo(UwpStoreContext context);
int32_t UWP_MatchUsersAsync(UwpStoreContext context, UwpMatchUsersCallback callback);
int32_t UWP_SetMicroStoreUrl(UwpStoreContext context, const char16_t* first, const char16_t* second);
void UWP_ReleaseStoreContext(UwpStoreContext context);
}
