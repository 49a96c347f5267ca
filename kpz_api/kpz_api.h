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
