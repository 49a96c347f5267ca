#pragma once

// The choice of server before the application starts: decided without a
// question for a store start, a replay or complete start-up credentials;
// otherwise the login dialog, preset from the stored credentials, asks. The
// scripts' reconnect request runs the same dialog again.

#include <functional>
#include <string>
#include <vector>

#include "resmgr/data_section.h"
#include "win32/win32.h"

namespace OV {

// Answers of the login dialog.
inline constexpr int kDialogStartOffline = 101;
inline constexpr int kDialogLogin = 102;
inline constexpr int kDialogCancel = 103;

// What the login dialog shows and hands back.
struct LoginDialogData {
    const std::vector<std::string>& hostNames;
    const std::vector<std::string>& recentNames;
    const std::vector<std::string>& offlineMaps;
    std::string server;
    std::string username;
    std::string password;
    std::string space;
    std::string preset;
    bool offlineAllowed = false;
};

// Runs the login dialog modally on the monitor; answers one of the codes
// above, anything else when the dialog could not be made.
using LoginDialog = std::function<int(LoginDialogData& data, win32::HMONITOR monitor)>;

// What the selection asks of the process.
struct ServerSelectionHost {
    int platformType = 0;
    std::vector<std::string> hostNames;
    LoginDialog dialog;
    // Loads the GUI URL table once a server is chosen.
    std::function<void()> fetchUrlData;

    // This process: its platform, an empty hosts list and the headless
    // login dialog, which answers with cancel.
    static ServerSelectionHost current();
};

// The `space` of the scripts configuration; empty without one.
std::string scriptsConfigSpace();
// The names of the maps an offline start may choose.
std::vector<std::string> publicMapsList();

// True when the start goes on (a server or the offline mode is chosen),
// false when the user cancelled or the dialog failed.
bool selectServer(const DataSectionPtr& config, const std::string& presetName, bool fromWindow, bool offlineAllowed,
                  const ServerSelectionHost& host = ServerSelectionHost::current());

} // namespace OV
