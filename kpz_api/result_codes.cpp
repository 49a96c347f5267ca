#include "kpz_api/result_codes.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "system/text.h"
#include "winerror/win_error.h"

namespace KPZ {

namespace {

const std::map<KPZResult, const char16_t*>& textTable()
{
    // Built once, on first use; a function-local static is initialised once
    // even when several threads ask first.
    static const std::map<KPZResult, const char16_t*> table = {
        {KPZ_S_OK, u"Operation succeeded"},
        {KPZ_E_VERSION_INCOMPATIBLE, u"Critical versions incompatibility detected"},
        {KPZ_E_NOT_INSTALLED, u"RavuRidevi installation is not found in the system"},
        {KPZ_E_NOT_RUNNING, u"Running RavuRidevi instance is not found in the system"},
        {KPZ_E_LAUNCH_FAILED, u"Failed to launch RavuRidevi"},
        {KPZ_E_STARTING, u"RavuRidevi process initialization started"},
        {KPZ_E_GAME_NOT_IMPORTED, u"Game is not imported into RavuRidevi"},
        {KPZ_E_IMPORT_FAILED, u"Failed to import game into RavuRidevi"},
        {KPZ_E_IMPORT_STARTED, u"RavuRidevi has started import process"},
        {KPZ_E_NO_USER, u"RavuRidevi has no logged in user"},
        {KPZ_E_LOGIN_FAILED, u"User login process failed"},
        {KPZ_E_LOGIN_STARTED, u"RavuRidevi has started login process"},
        {KPZ_E_API_VERSION_UNSUPPORTED, u"Current API version is not supported by RavuRidevi"},
        {KPZ_E_LEGAL_DOCS_NOT_ACCEPTED, u"Legal documents are not accepted by user"},
        {KPZ_E_LEGAL_DOCS_REQUESTED, u"RavuRidevi requested user to accept legal documents"},
        {KPZ_E_OTHER_SESSION, u"RavuRidevi is running in another OS session"},
        {KPZ_E_OTHER_SESSION_CLOSE_FAILED,
         u"Failed to request user to close RavuRidevi which is running in another OS session"},
        {KPZ_E_OTHER_SESSION_CLOSE_REQUESTED,
         u"Requested user to close RavuRidevi which is running in another OS session"},
        {KPZ_E_ANOTHER_GAME_RUNNING, u"Another game is running"},
        {KPZ_E_ANOTHER_GAME_HIGHLIGHTED, u"RavuRidevi highlighted another running game"},
        {KPZ_E_HIGHLIGHT_FAILED, u"RavuRidevi failed to highlight another running game"},
        {KPZ_E_UPDATE_NOT_FINISHED, u"Mandatory update operations are not finished"},
        {KPZ_E_UPDATE_REQUESTED, u"RavuRidevi was requested to update the game"},
        {KPZ_E_UPDATE_START_FAILED, u"RavuRidevi cannot start game update"},
        {KPZ_E_BAD_GAME_INFO, u"Bad game info"},
        {KPZ_E_ACCOUNT_INCOMPLETE_REQUIRED, u"Operation requires incomplete account"},
        {KPZ_E_STEAM_NOT_ENABLED, u"Steam integration not enabled"},
        {KPZ_E_STEAM_API_NOT_FOUND, u"Steam API module not found"},
        {KPZ_E_STEAM_API_LINK_FAILED, u"Failed to link with Steam API module"},
        {KPZ_E_STEAM_API_INIT_FAILED, u"Steam API Init failed"},
        {KPZ_E_STEAM_OVERLAY_DISABLED, u"Steam overlay is disabled"},
        {KPZ_E_UNSPECIFIED, u"Unspecified error"},
        {KPZ_E_ABORTED, u"Operation aborted"},
        {KPZ_E_NOT_INITIALIZED, u"Environment was not initialized"},
        {KPZ_E_CANCELLED, u"User has cancelled the operation"},
        {KPZ_E_NETWORK, u"Operation failed due to network error"},
        {KPZ_E_NO_DATA, u"No matching data found"},
        {KPZ_E_INVALID_ARG, u"One or more arguments are invalid"},
        {KPZ_E_ASYNC_PENDING, u"Previous async operation has not finished yet"},
        {KPZ_E_NOT_SUPPORTED, u"Operation is not supported"},
        {KPZ_E_INTERNAL, u"Internal error"},
        {KPZ_E_SYNC_FAILED, u"RavuRidevi synchronization failed"},
        {KPZ_E_SERIALIZATION, u"Internal serialization error"},
        {KPZ_E_OUT_OF_MEMORY, u"Not enough memory to complete operation"},
        {KPZ_E_BUFFER_TOO_SMALL, u"The data area passed to a API call is too small"},
        {KPZ_E_CRITICAL, u"Critical failure"},
    };
    return table;
}

} // namespace

const char16_t* resultText(KPZResult code)
{
    const auto& table = textTable();
    const auto it = table.find(code);
    return it == table.end() ? nullptr : it->second;
}

std::u16string describeResult(KPZResult code)
{
    std::u16string text;
    if (const char16_t* own = resultText(code)) {
        text = own;
    } else {
        text = Text::toUtf16(Text::trim(WinError::message(static_cast<uint32_t>(code))));
    }
    if (text.size() >= KPZ_RESULT_DESCRIPTION_SIZE) {
        text.resize(KPZ_RESULT_DESCRIPTION_SIZE - 1);
    }
    return text;
}

} // namespace KPZ

extern "C" KPZResult KPZApiGetResultDescription(KPZResult code, char16_t* buffer)
{
    if (buffer == nullptr) {
        return KPZ_E_INVALID_ARG;
    }
    char16_t area[KPZ_RESULT_DESCRIPTION_SIZE] = {};
    KPZResult result = KPZ_S_OK;
    try {
        const std::u16string text = KPZ::describeResult(code);
        std::copy(text.begin(), text.end(), area);
    } catch (...) {
        area[0] = 0;
        result = KPZ::kUnexpected;
    }
    std::memcpy(buffer, area, sizeof area);
    return result;
}
