/* The public boundary of kpz_api2: result codes, records and exports. C and
 * C++ callers include this one definition, so caller and library agree on
 * every record byte for byte. Wide text is UTF-16. */
#ifndef KPZ_API_KPZ_API_H
#define KPZ_API_KPZ_API_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(KPZ_API_BUILDING)
#define KPZ_API_EXPORT __attribute__((visibility("default")))
#else
#define KPZ_API_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t KPZResult;

#define KPZ_S_OK ((KPZResult)0x00000000)
#define KPZ_E_VERSION_INCOMPATIBLE ((KPZResult)0x80EE0001)
#define KPZ_E_NOT_INSTALLED ((KPZResult)0x80EE0002)
#define KPZ_E_NOT_RUNNING ((KPZResult)0x80EE0003)
#define KPZ_E_LAUNCH_FAILED ((KPZResult)0x80EE0004)
#define KPZ_E_STARTING ((KPZResult)0x80EE0005)
#define KPZ_E_GAME_NOT_IMPORTED ((KPZResult)0x80EE0006)
#define KPZ_E_IMPORT_FAILED ((KPZResult)0x80EE0007)
#define KPZ_E_IMPORT_STARTED ((KPZResult)0x80EE0008)
#define KPZ_E_NO_USER ((KPZResult)0x80EE0009)
#define KPZ_E_LOGIN_FAILED ((KPZResult)0x80EE000A)
#define KPZ_E_LOGIN_STARTED ((KPZResult)0x80EE000B)
#define KPZ_E_API_VERSION_UNSUPPORTED ((KPZResult)0x80EE000C)
#define KPZ_E_LEGAL_DOCS_NOT_ACCEPTED ((KPZResult)0x80EE000D)
#define KPZ_E_LEGAL_DOCS_REQUESTED ((KPZResult)0x80EE000E)
#define KPZ_E_OTHER_SESSION ((KPZResult)0x80EE000F)
#define KPZ_E_OTHER_SESSION_CLOSE_FAILED ((KPZResult)0x80EE0010)
#define KPZ_E_OTHER_SESSION_CLOSE_REQUESTED ((KPZResult)0x80EE0011)
#define KPZ_E_ANOTHER_GAME_RUNNING ((KPZResult)0x80EE0012)
#define KPZ_E_ANOTHER_GAME_HIGHLIGHTED ((KPZResult)0x80EE0013)
#define KPZ_E_HIGHLIGHT_FAILED ((KPZResult)0x80EE0014)
#define KPZ_E_UPDATE_NOT_FINISHED ((KPZResult)0x80EE0015)
#define KPZ_E_UPDATE_REQUESTED ((KPZResult)0x80EE0016)
#define KPZ_E_UPDATE_START_FAILED ((KPZResult)0x80EE0019)
#define KPZ_E_BAD_GAME_INFO ((KPZResult)0x80EE001A)
#define KPZ_E_ACCOUNT_INCOMPLETE_REQUIRED ((KPZResult)0x80EE001B)
#define KPZ_E_STEAM_NOT_ENABLED ((KPZResult)0x80EE001C)
#define KPZ_E_STEAM_API_NOT_FOUND ((KPZResult)0x80EE001D)
#define KPZ_E_STEAM_API_LINK_FAILED ((KPZResult)0x80EE001E)
#define KPZ_E_STEAM_API_INIT_FAILED ((KPZResult)0x80EE001F)
#define KPZ_E_STEAM_OVERLAY_DISABLED ((KPZResult)0x80EE0020)
#define KPZ_E_UNSPECIFIED ((KPZResult)0x80EE1001)
#define KPZ_E_ABORTED ((KPZResult)0x80EE1002)
#define KPZ_E_NOT_INITIALIZED ((KPZResult)0x80EE1003)
#define KPZ_E_CANCELLED ((KPZResult)0x80EE1004)
#define KPZ_E_NETWORK ((KPZResult)0x80EE1005)
#define KPZ_E_NO_DATA ((KPZResult)0x80EE1006)
#define KPZ_E_INVALID_ARG ((KPZResult)0x80EE1007)
#define KPZ_E_ASYNC_PENDING ((KPZResult)0x80EE1008)
#define KPZ_E_NOT_SUPPORTED ((KPZResult)0x80EE1009)
#define KPZ_E_INTERNAL ((KPZResult)0x80EE2000)
#define KPZ_E_SYNC_FAILED ((KPZResult)0x80EE2001)
#define KPZ_E_SERIALIZATION ((KPZResult)0x80EE2002)
#define KPZ_E_OUT_OF_MEMORY ((KPZResult)0x80EE2003)
#define KPZ_E_BUFFER_TOO_SMALL ((KPZResult)0x80EE2005)
#define KPZ_E_CRITICAL ((KPZResult)0x80EE2006)

/* The buffer of KPZApiGetResultDescription, in UTF-16 units. */
#define KPZ_RESULT_DESCRIPTION_SIZE 1024

typedef struct KPZPrepareRequest {
    uint64_t requirements;
    int32_t mayAct;
} KPZPrepareRequest;

typedef struct KPZAuthToken {
    char16_t token[128];
    uint64_t hoxId;
} KPZAuthToken;

/* The fields end at byte 780; natural alignment makes the record 784 bytes,
 * and the library writes all of them. */
typedef struct KPZLoginInfo {
    char16_t realm[64];
    char16_t accountName[256];
    char16_t extra[64];
    uint64_t accountId;
    uint32_t flag;
} KPZLoginInfo;

typedef void (*KPZResultCallback)(void* context, KPZResult result);

/* The one packed API version this library accepts: 24.0.1.432. */
#define KPZ_API_VERSION ((uint64_t)0x00180000000101B0ull)

/* Public interfaces. In C++ they are classes of virtual operations in the
 * order below (no destructor, no data); C calls the same objects through the
 * tables of function pointers, passing the object first. The order is part of
 * the binary interface. Texts are UTF-16 arrays of the sizes stated. */
#ifdef __cplusplus
}

class IKPZAuthTokenCallback {
public:
    virtual void onAuthToken(int32_t status, const KPZAuthToken* token, KPZResult code) = 0;
};

class IKPZLogCallback {
public:
    virtual void onLog(const char16_t* text) = 0;
};

class IKPZPremiumSpectateCallback {
public:
    virtual void onClosed(KPZResult result) = 0;
};

class IKPZGameClient {
public:
    virtual KPZResult OpenGame() = 0;
    virtual KPZResult UpdateGame() = 0;
    virtual KPZResult RepairGame() = 0;
    virtual KPZResult GetLanguage(char16_t* language8) = 0;
    virtual KPZResult GetInstalledDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count) = 0;
    virtual KPZResult GetSelectedDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count) = 0;
    virtual KPZResult GetInstalledAppType(char16_t* appType32) = 0;
    virtual KPZResult GetSelectedClientType(char16_t* clientType32) = 0;
    virtual KPZResult GetInstalledParts(char16_t (*entries)[32], uint32_t capacity, uint32_t* count) = 0;
};

class IKPZLoginSession {
public:
    virtual KPZResult GetLoginInfo(KPZLoginInfo* info) = 0;
    virtual KPZResult GenerateAuthToken(KPZAuthToken* token) = 0;
    virtual KPZResult GenerateAuthTokenAsync(IKPZAuthTokenCallback* callback) = 0;
    virtual KPZResult CancelAuthTokenAsync() = 0;
    virtual KPZResult StoreRememberMeToken(const KPZAuthToken* token, const char16_t* description1024) = 0;
    virtual KPZResult GetRememberMeToken(KPZAuthToken* token, char16_t* description1024) = 0;
    virtual KPZResult GetAuthOption(const char* key, char16_t* value1024) = 0;
    virtual KPZResult RequestCompleteAccount() = 0;
    virtual KPZResult GetAccountAttribute(const char* key, char16_t* value1024) = 0;
};

class IKPZInGameStore {
public:
    virtual KPZResult PurchaseProductAsync(const char16_t* storefrontId, const char16_t* itemId,
                                           const char16_t* language, KPZResultCallback callback, void* context) = 0;
    virtual KPZResult CancelProductPurchase() = 0;
    virtual KPZResult OpenStorefront(const char16_t* storefrontId, const char16_t* language, KPZResultCallback callback,
                                     void* context) = 0;
    virtual KPZResult CloseStorefront() = 0;
};

class IKPZPremiumSpectate {
public:
    virtual KPZResult Open(IKPZPremiumSpectateCallback* callback) = 0;
    virtual KPZResult Close() = 0;
};

class IKPZApi {
public:
    virtual KPZResult Release() = 0;
    virtual KPZResult Prepare(const KPZPrepareRequest* request) = 0;
    virtual KPZResult GetGameClient(IKPZGameClient** out) = 0;
    virtual KPZResult GetKPZLoginSession(IKPZLoginSession** out) = 0;
    virtual KPZResult IsAnotherGameRunning(int32_t* running) = 0;
    virtual KPZResult HighlightAnotherInstance() = 0;
    virtual KPZResult IsKPZInstalled(int32_t* installed) = 0;
    virtual KPZResult GetHardwareId(char16_t* hardwareId256) = 0;
    virtual KPZResult GetKPZLanguage(char16_t* language8) = 0;
    virtual KPZResult IsLoginEnabled(int32_t* enabled) = 0;
    virtual KPZResult NotifyClientRestart() = 0;
    virtual KPZResult GetPublication(int32_t* publication) = 0;
    virtual KPZResult SendStatEvent(const char16_t* name128, const char16_t* body8192) = 0;
    virtual KPZResult GetPremiumSpectate(IKPZPremiumSpectate** out) = 0;
    virtual KPZResult GetInGameStore(IKPZInGameStore** out) = 0;
};

extern "C" {
#else

typedef struct IKPZAuthTokenCallback IKPZAuthTokenCallback;
typedef struct IKPZLogCallback IKPZLogCallback;
typedef struct IKPZPremiumSpectateCallback IKPZPremiumSpectateCallback;
typedef struct IKPZGameClient IKPZGameClient;
typedef struct IKPZLoginSession IKPZLoginSession;
typedef struct IKPZInGameStore IKPZInGameStore;
typedef struct IKPZPremiumSpectate IKPZPremiumSpectate;
typedef struct IKPZApi IKPZApi;

struct IKPZAuthTokenCallbackTable {
    void (*onAuthToken)(IKPZAuthTokenCallback* self, int32_t status, const KPZAuthToken* token, KPZResult code);
};
struct IKPZAuthTokenCallback {
    const struct IKPZAuthTokenCallbackTable* table;
};

struct IKPZLogCallbackTable {
    void (*onLog)(IKPZLogCallback* self, const char16_t* text);
};
struct IKPZLogCallback {
    const struct IKPZLogCallbackTable* table;
};

struct IKPZPremiumSpectateCallbackTable {
    void (*onClosed)(IKPZPremiumSpectateCallback* self, KPZResult result);
};
struct IKPZPremiumSpectateCallback {
    const struct IKPZPremiumSpectateCallbackTable* table;
};

struct IKPZGameClientTable {
    KPZResult (*OpenGame)(IKPZGameClient* self);
    KPZResult (*UpdateGame)(IKPZGameClient* self);
    KPZResult (*RepairGame)(IKPZGameClient* self);
    KPZResult (*GetLanguage)(IKPZGameClient* self, char16_t* language8);
    KPZResult (*GetInstalledDlc)(IKPZGameClient* self, char16_t (*entries)[128], uint32_t capacity, uint32_t* count);
    KPZResult (*GetSelectedDlc)(IKPZGameClient* self, char16_t (*entries)[128], uint32_t capacity, uint32_t* count);
    KPZResult (*GetInstalledAppType)(IKPZGameClient* self, char16_t* appType32);
    KPZResult (*GetSelectedClientType)(IKPZGameClient* self, char16_t* clientType32);
    KPZResult (*GetInstalledParts)(IKPZGameClient* self, char16_t (*entries)[32], uint32_t capacity, uint32_t* count);
};
struct IKPZGameClient {
    const struct IKPZGameClientTable* table;
};

struct IKPZLoginSessionTable {
    KPZResult (*GetLoginInfo)(IKPZLoginSession* self, KPZLoginInfo* info);
    KPZResult (*GenerateAuthToken)(IKPZLoginSession* self, KPZAuthToken* token);
    KPZResult (*GenerateAuthTokenAsync)(IKPZLoginSession* self, IKPZAuthTokenCallback* callback);
    KPZResult (*CancelAuthTokenAsync)(IKPZLoginSession* self);
    KPZResult (*StoreRememberMeToken)(IKPZLoginSession* self, const KPZAuthToken* token,
                                      const char16_t* description1024);
    KPZResult (*GetRememberMeToken)(IKPZLoginSession* self, KPZAuthToken* token, char16_t* description1024);
    KPZResult (*GetAuthOption)(IKPZLoginSession* self, const char* key, char16_t* value1024);
    KPZResult (*RequestCompleteAccount)(IKPZLoginSession* self);
    KPZResult (*GetAccountAttribute)(IKPZLoginSession* self, const char* key, char16_t* value1024);
};
struct IKPZLoginSession {
    const struct IKPZLoginSessionTable* table;
};

struct IKPZInGameStoreTable {
    KPZResult (*PurchaseProductAsync)(IKPZInGameStore* self, const char16_t* storefrontId, const char16_t* itemId,
                                      const char16_t* language, KPZResultCallback callback, void* context);
    KPZResult (*CancelProductPurchase)(IKPZInGameStore* self);
    KPZResult (*OpenStorefront)(IKPZInGameStore* self, const char16_t* storefrontId, const char16_t* language,
                                KPZResultCallback callback, void* context);
    KPZResult (*CloseStorefront)(IKPZInGameStore* self);
};
struct IKPZInGameStore {
    const struct IKPZInGameStoreTable* table;
};

struct IKPZPremiumSpectateTable {
    KPZResult (*Open)(IKPZPremiumSpectate* self, IKPZPremiumSpectateCallback* callback);
    KPZResult (*Close)(IKPZPremiumSpectate* self);
};
struct IKPZPremiumSpectate {
    const struct IKPZPremiumSpectateTable* table;
};

struct IKPZApiTable {
    KPZResult (*Release)(IKPZApi* self);
    KPZResult (*Prepare)(IKPZApi* self, const KPZPrepareRequest* request);
    KPZResult (*GetGameClient)(IKPZApi* self, IKPZGameClient** out);
    KPZResult (*GetKPZLoginSession)(IKPZApi* self, IKPZLoginSession** out);
    KPZResult (*IsAnotherGameRunning)(IKPZApi* self, int32_t* running);
    KPZResult (*HighlightAnotherInstance)(IKPZApi* self);
    KPZResult (*IsKPZInstalled)(IKPZApi* self, int32_t* installed);
    KPZResult (*GetHardwareId)(IKPZApi* self, char16_t* hardwareId256);
    KPZResult (*GetKPZLanguage)(IKPZApi* self, char16_t* language8);
    KPZResult (*IsLoginEnabled)(IKPZApi* self, int32_t* enabled);
    KPZResult (*NotifyClientRestart)(IKPZApi* self);
    KPZResult (*GetPublication)(IKPZApi* self, int32_t* publication);
    KPZResult (*SendStatEvent)(IKPZApi* self, const char16_t* name128, const char16_t* body8192);
    KPZResult (*GetPremiumSpectate)(IKPZApi* self, IKPZPremiumSpectate** out);
    KPZResult (*GetInGameStore)(IKPZApi* self, IKPZInGameStore** out);
};
struct IKPZApi {
    const struct IKPZApiTable* table;
};

#endif

/* What KPZApiCreateInstanceEx reads: 12 bytes, logCallback at offset 4. */
#pragma pack(push, 4)
typedef struct KPZApiInitParams {
    int32_t reserved;
    IKPZLogCallback* logCallback;
} KPZApiInitParams;
#pragma pack(pop)

/* An API object for the packed version (only KPZ_API_VERSION is accepted);
 * the caller owns it until its Release. */
KPZ_API_EXPORT KPZResult KPZApiCreateInstance(uint64_t version, IKPZApi** out);
KPZ_API_EXPORT KPZResult KPZApiCreateInstanceEx(uint64_t version, const KPZApiInitParams* params, IKPZApi** out);

/* The same operations over one process-global object. Without it every
 * binding but the two creations and binding_KPZApiTakeLog answers
 * KPZ_E_CRITICAL. The asynchronous ones leave their results in cells that
 * the Get...Status bindings read; binding_KPZApiTakeLog takes up to 10239
 * units of the collected log into a buffer of 10240. */
KPZ_API_EXPORT KPZResult binding_KPZApiCreateGlobalInstance(uint64_t version);
KPZ_API_EXPORT KPZResult binding_KPZApiCreateGlobalInstanceEx(uint64_t version, const KPZApiInitParams* params);
KPZ_API_EXPORT KPZResult binding_KPZApiFreeGlobalInstance(void);
KPZ_API_EXPORT KPZResult binding_KPZApiTakeLog(char16_t* buffer10240);
KPZ_API_EXPORT KPZResult binding_KPZApiPrepare(const KPZPrepareRequest* request);
KPZ_API_EXPORT KPZResult binding_KPZApiIsKPZInstalled(int32_t* installed);
KPZ_API_EXPORT KPZResult binding_KPZApiIsAnotherGameRunning(int32_t* running);
KPZ_API_EXPORT KPZResult binding_KPZApiIsLoginEnabled(int32_t* enabled);
KPZ_API_EXPORT KPZResult binding_KPZApiNotifyClientRestart(void);
KPZ_API_EXPORT KPZResult binding_KPZApiGetPublication(int32_t* publication);
KPZ_API_EXPORT KPZResult binding_KPZApiHighlightAnotherInstance(void);
KPZ_API_EXPORT KPZResult binding_KPZApiGetHardwareId(char16_t* hardwareId256);
KPZ_API_EXPORT KPZResult binding_KPZApiGetKPZLanguage(char16_t* language8);
KPZ_API_EXPORT KPZResult binding_KPZApiSendStatEvent(const char16_t* name128, const char16_t* body8192);
KPZ_API_EXPORT KPZResult binding_KPZApiOpenGame(void);
KPZ_API_EXPORT KPZResult binding_KPZApiUpdateGame(void);
KPZ_API_EXPORT KPZResult binding_KPZApiRepairGame(void);
KPZ_API_EXPORT KPZResult binding_KPZApiGetGameLanguage(char16_t* language8);
KPZ_API_EXPORT KPZResult binding_KPZApiGetInstalledDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count);
KPZ_API_EXPORT KPZResult binding_KPZApiGetSelectedDlc(char16_t (*entries)[128], uint32_t capacity, uint32_t* count);
KPZ_API_EXPORT KPZResult binding_KPZApiGetInstalledAppType(char16_t* appType32);
KPZ_API_EXPORT KPZResult binding_KPZApiGetSelectedClientType(char16_t* clientType32);
KPZ_API_EXPORT KPZResult binding_KPZApiGetInstalledParts(char16_t (*entries)[32], uint32_t capacity, uint32_t* count);
KPZ_API_EXPORT KPZResult binding_KPZApiGetLoginInfo(KPZLoginInfo* info);
KPZ_API_EXPORT KPZResult binding_KPZApiGenerateAuthToken(KPZAuthToken* token);
KPZ_API_EXPORT KPZResult binding_KPZApiCancelAuthTokenAsync(void);
KPZ_API_EXPORT KPZResult binding_KPZApiStoreRememberMeToken(const KPZAuthToken* token, const char16_t* description1024);
KPZ_API_EXPORT KPZResult binding_KPZApiGetRememberMeToken(KPZAuthToken* token, char16_t* description1024);
KPZ_API_EXPORT KPZResult binding_KPZApiGetAuthOption(const char* key, char16_t* value1024);
KPZ_API_EXPORT KPZResult binding_KPZApiRequestCompleteAccount(void);
KPZ_API_EXPORT KPZResult binding_KPZApiGetAccountAttribute(const char* key, char16_t* value1024);
KPZ_API_EXPORT KPZResult binding_KPZApiPremiumSpectateClose(void);
KPZ_API_EXPORT KPZResult binding_KPZApiCancelProductPurchase(void);
KPZ_API_EXPORT KPZResult binding_KPZApiCloseStorefront(void);
KPZ_API_EXPORT KPZResult binding_KPZApiGenerateAuthTokenAsync(void);
KPZ_API_EXPORT KPZResult binding_KPZApiGetGenerateAuthTokenStatus(int32_t* status, KPZAuthToken* token,
                                                                  KPZResult* code);
KPZ_API_EXPORT KPZResult binding_KPZApiPremiumSpectateOpen(void);
KPZ_API_EXPORT KPZResult binding_KPZApiPremiumSpectateGetCloseResult(KPZResult* result);
KPZ_API_EXPORT KPZResult binding_KPZApiPurchaseProductAsync(const char16_t* storefrontId, const char16_t* itemId,
                                                            const char16_t* language);
KPZ_API_EXPORT KPZResult binding_KPZApiGetProductPurchaseStatus(KPZResult* result);
KPZ_API_EXPORT KPZResult binding_KPZApiOpenStorefront(const char16_t* storefrontId, const char16_t* language);
KPZ_API_EXPORT KPZResult binding_KPZApiGetStorefrontPurchaseStatus(KPZResult* result);

/* The text of a result code: buffer holds KPZ_RESULT_DESCRIPTION_SIZE units
 * and receives a NUL-terminated text of at most 1023. */
KPZ_API_EXPORT KPZResult KPZApiGetResultDescription(KPZResult code, char16_t* buffer);

/* The prompt entry, called by the "rundll32.exe" host with the rest of its
 * command line: "--propose-zuc-install" and a reason. KPZApiMain and
 * KPZApiMainA take UTF-8 text. */
KPZ_API_EXPORT void KPZApiMainW(void* window, void* instance, const char16_t* commandLine, int show);
KPZ_API_EXPORT void KPZApiMain(void* window, void* instance, const char* commandLine, int show);
KPZ_API_EXPORT void KPZApiMainA(void* window, void* instance, const char* commandLine, int show);

#ifdef __cplusplus
}
#endif

#endif
