#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ovapp/app_options.h"
#include "zuCore/arg_parser.h"
#include "zuCore/string_builder.h"

namespace OV {

// What the command line says, read once at start-up.
struct ClientCfg {
    // Options that no switch of this program fills; start-up hands them on.
    bool noErrorDialogs = false;
    std::optional<std::string> loginName;
    std::optional<std::string> password;
    std::optional<std::string> server;
    std::optional<bool> offline;
    std::optional<std::string> offlineSpace;
    std::optional<std::string> offlineWeather;
    std::optional<std::array<float, 3>> offlineSpawnPoint;
    std::optional<std::array<float, 3>> offlineSpawnDirection;

    std::optional<std::string> replayFile;
    std::optional<std::string> renderDocOutput;
    std::vector<std::string> scriptArgs;
    std::optional<bool> enableWebEvents;
    std::optional<bool> skipBattleResults;
    AppOptions options;
    std::optional<std::string> appType;
};

inline constexpr std::size_t maxScriptArgs = 20;

// Parses the program's arguments (argument 0 is the program) into `cfg`;
// parser errors go to `messages`. On failure the fields bound so far keep
// their values and nothing is published.
bool parseCommandLine(ClientCfg& cfg, int argc, const char* const* argv, ZU::StringBuilder& messages);

// Declares the program's switches, bound to `cfg`.
void declareSwitches(ZU::ArgParser::Context& context, ClientCfg* cfg);

// The process-wide values the rest of the client reads.
struct ClientGlobals {
    std::string replayFileName;
    bool enableWebEvents = false;
    bool skipBattleResults = false;
    bool noErrorDialogs = false;
    std::optional<std::string> loginName;
    std::optional<std::string> password;
    std::optional<std::string> server;
    bool offline = false;
    std::string offlineSpace;
    std::string offlineWeather;
    std::optional<std::array<float, 3>> offlineSpawnPoint;
    std::optional<std::array<float, 3>> offlineSpawnDirection;
    // The login values differ from those the scripts saw last time.
    bool loginCredentialsChanged = false;
};

ClientGlobals& clientGlobals();

// Copies the engaged values of `cfg` into the process-wide values.
void applyClientCfg(const ClientCfg& cfg);

} // namespace OV
