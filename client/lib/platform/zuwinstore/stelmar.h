#pragma once

// Calls into the store bridge "Stelmar.dll", loaded by the first call and
// bound entry by entry on first use. A bridge that cannot be loaded, or an
// entry it lacks, is logged once under "WinStore"; such a call does nothing
// and fails: a null context, status kUnavailable, an empty text or false.

#include <string>

#include "platform/zuwinstore/stelmar_api.h"

namespace stelmar {

inline constexpr int32_t kUnavailable = -1;

// The bridge's module name; tests point it at a fake. Forgets what was bound.
void useLibrary(const std::string& moduleName);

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
// The description of a store status code (512 units at most).
std::string storeErrorDescription(UwpStoreContext context, int32_t code);
int32_t UWP_LastStoreErrorInfo(UwpStoreContext context);
int32_t UWP_MatchUsersAsync(UwpStoreContext context, UwpMatchUsersCallback callback);
int32_t UWP_SetMicroStoreUrl(UwpStoreContext context, const char16_t* first, const char16_t* second);
void UWP_ReleaseStoreContext(UwpStoreContext context);

} // namespace stelmar
