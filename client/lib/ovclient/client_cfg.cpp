#include "ovclient/client_cfg.h"

#include <string_view>

#include "cstdmf/process_command_line.h"
#include "cstdmf/string_conversion.h"
#include "pyscript/script.h"

namespace OV {
namespace {

using ZU::ArgParser::Context;

bool isReplayFileName(std::string_view argument)
{
    const auto dot = argument.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string_view extension = argument.substr(dot);
    return extension == ".vemoreplay" || extension == ".vemoreplaylist";
}

// The process command line as narrow (UTF-8) text, converted once.
const char* narrowCommandLine()
{
    static const std::string text = [] {
        std::string narrow;
        ov_wideToUtf8String(OVUtil::commandLine(), narrow);
        return narrow;
    }();
    return text.c_str();
}

} // namespace

void declareSwitches(Context& context, ClientCfg* cfg)
{
    // Declared as the remainder so that every positional argument reaches it
    // and the latest replay name wins, as its help text promises; a single
    // positional slot would only ever see the first.
    context.argument(Context::ArgumentType::Remainder, "<filename>.vemoreplay[list]")
        .help("VEMo replay or replay list filename. If used multiple times, the latest will be selected.")
        .handler([cfg](std::string_view argument) {
            if (isReplayFileName(argument)) {
                cfg->replayFile = std::string(argument);
            }
            return true;
        });
    context.argument(Context::ArgumentType::Value, "res")
        .shortName("r")
        .help(
            "Override default virtual filesystem paths from paths.xml with a given semicolon-separated set of "
            "paths. If used multiple times, paths are accumulated.")
        .handler([cfg](std::string_view value) {
            std::string& paths = cfg->options.resPaths;
            if (!paths.empty()) {
                paths += ';';
            }
            paths += value;
            return true;
        });
    context.argument(Context::ArgumentType::Flag, "safe")
        .alias("safe")
        .help("Launch client without mods.")
        .bind(&cfg->options.safeMode);
    context.argument(Context::ArgumentType::Flag, "safemode").help("Same as --safe").bind(&cfg->options.safeMode);
    context.argument(Context::ArgumentType::Flag, "ra")
        .alias("ra")
        .help("Reset and backup all preferences and launch client without mods.")
        .bind(&cfg->options.resetPreferences);
    context.argument(Context::ArgumentType::Value, "apptype").help("Client app_type").bind(&cfg->appType);
    context.argument(Context::ArgumentType::Flag, "enableWebEvents")
        .help("Send web events about replay start/stop.")
        .bind(&cfg->enableWebEvents);
    context.argument(Context::ArgumentType::Flag, "skipBattleResults")
        .help("Close the client when a replay playback is finished.")
        .bind(&cfg->skipBattleResults);
}

bool parseCommandLine(ClientCfg& cfg, int argc, const char* const* argv, ZU::StringBuilder& messages)
{
    if (argc > 0) {
        cfg.scriptArgs.emplace_back(argv[0]);
    }
    const bool parsed = ZU::ArgParser::parseArgs(
        argc, argv, [&cfg](Context& context) { declareSwitches(context, &cfg); }, &messages);
    if (!parsed) {
        return false;
    }
    if (cfg.scriptArgs.size() > maxScriptArgs) {
        messages.appendf("Too many script arguments, max = %zu", maxScriptArgs);
        return false;
    }
    Script::argv() = cfg.scriptArgs;
    cfg.options.safeMode = cfg.options.safeMode || cfg.options.resetPreferences;
    cfg.options.commandLine = narrowCommandLine();
    return true;
}

ClientGlobals& clientGlobals()
{
    static ClientGlobals globals;
    return globals;
}

void applyClientCfg(const ClientCfg& cfg)
{
    ClientGlobals& globals = clientGlobals();
    if (cfg.replayFile) {
        globals.replayFileName = *cfg.replayFile;
    }
    if (cfg.enableWebEvents) {
        globals.enableWebEvents = *cfg.enableWebEvents;
    }
    if (cfg.skipBattleResults) {
        globals.skipBattleResults = *cfg.skipBattleResults;
    }
    if (cfg.noErrorDialogs) {
        globals.noErrorDialogs = true;
    }
    if (cfg.loginName) {
        globals.loginName = cfg.loginName;
    }
    if (cfg.password) {
        globals.password = cfg.password;
    }
    if (cfg.server) {
        globals.server = cfg.server;
    }
    if (cfg.offlineSpace) {
        globals.offlineSpace = *cfg.offlineSpace;
        globals.offline = true;
    } else if (cfg.offline) {
        globals.offline = *cfg.offline;
    }
    if (cfg.offlineWeather) {
        globals.offlineWeather = *cfg.offlineWeather;
    }
    if (cfg.offlineSpawnPoint) {
        globals.offlineSpawnPoint = cfg.offlineSpawnPoint;
    }
    if (cfg.offlineSpawnDirection) {
        globals.offlineSpawnDirection = cfg.offlineSpawnDirection;
    }
}

} // namespace OV
