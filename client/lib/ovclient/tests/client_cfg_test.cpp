#include "ovclient/client_cfg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pyscript/script.h"

namespace OV {
namespace {

struct Parsed {
    ClientCfg cfg;
    bool ok = false;
    std::string messages;
};

Parsed parse(std::vector<const char*> args)
{
    Parsed result;
    char buffer[16384] = {};
    ZU::StringBuilder messages(buffer, sizeof(buffer));
    result.ok = parseCommandLine(result.cfg, static_cast<int>(args.size()), args.data(), messages);
    result.messages = buffer;
    return result;
}

TEST(ClientCfg, ResourcePathsAccumulateInOrder)
{
    const struct {
        std::vector<const char*> args;
        std::string resPaths;
    } cases[] = {
        {{"seaclient", "--res", "a", "--res", "b"}, "a;b"},
        {{"seaclient", "-r", "a"}, "a"},
        {{"seaclient", "-r=path", "--res=x;y"}, "path;x;y"},
        {{"seaclient"}, ""},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_TRUE(p.ok) << p.messages;
        EXPECT_EQ(p.cfg.options.resPaths, c.resPaths);
    }
}

TEST(ClientCfg, LatestReplayNameWinsAndOnlyExactExtensionsCount)
{
    const struct {
        std::vector<const char*> args;
        std::optional<std::string> replay;
    } cases[] = {
        {{"seaclient", "a.vemoreplay", "b.vemoreplay"}, "b.vemoreplay"},
        {{"seaclient", "list.vemoreplaylist"}, "list.vemoreplaylist"},
        {{"seaclient", "A.VEMOREPLAY"}, std::nullopt},
        {{"seaclient", "notes.txt", "noextension"}, std::nullopt},
        {{"seaclient", "a.vemoreplay", "other.txt"}, "a.vemoreplay"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_TRUE(p.ok) << p.messages;
        EXPECT_EQ(p.cfg.replayFile, c.replay);
    }
}

TEST(ClientCfg, SwitchesReachTheirFields)
{
    const Parsed ra = parse({"seaclient", "--ra"});
    EXPECT_TRUE(ra.cfg.options.resetPreferences);
    EXPECT_TRUE(ra.cfg.options.safeMode);

    const Parsed safemode = parse({"seaclient", "--safemode"});
    EXPECT_TRUE(safemode.cfg.options.safeMode);
    EXPECT_FALSE(safemode.cfg.options.resetPreferences);

    const Parsed singleDash = parse({"seaclient", "-safe"});
    EXPECT_TRUE(singleDash.cfg.options.safeMode);

    const Parsed flags = parse({"seaclient", "--apptype", "steam", "--enableWebEvents", "--skipBattleResults"});
    EXPECT_EQ(flags.cfg.appType, "steam");
    EXPECT_EQ(flags.cfg.enableWebEvents, true);
    EXPECT_EQ(flags.cfg.skipBattleResults, true);
    EXPECT_EQ(flags.cfg.scriptArgs, std::vector<std::string>{"seaclient"});
    EXPECT_EQ(Script::argv(), std::vector<std::string>{"seaclient"});
}

TEST(ClientCfg, ParseIsLenientAndPublishesTheScriptArguments)
{
    Script::argv().clear();
    const Parsed p = parse({"seaclient", "--safe=", "--res", "-x", "--unknown", "--apptype"});
    EXPECT_TRUE(p.ok) << p.messages;
    EXPECT_EQ(p.messages, "");
    EXPECT_FALSE(p.cfg.options.safeMode) << "an empty value makes a flag false";
    EXPECT_EQ(p.cfg.options.resPaths, "") << "a value switch followed by a switch has no value";
    EXPECT_FALSE(p.cfg.appType.has_value());
    EXPECT_EQ(Script::argv(), std::vector<std::string>{"seaclient"});
    EXPECT_STRNE(p.cfg.options.commandLine, "");
}

TEST(ClientCfg, ApplyCopiesOnlyEngagedValues)
{
    ClientCfg cfg;
    cfg.replayFile = "r.vemoreplay";
    cfg.skipBattleResults = true;
    cfg.offlineSpace = "spaces/01_solomon";
    cfg.offline = false;
    applyClientCfg(cfg);
    const ClientGlobals& globals = clientGlobals();
    EXPECT_EQ(globals.replayFileName, "r.vemoreplay");
    EXPECT_TRUE(globals.skipBattleResults);
    EXPECT_FALSE(globals.enableWebEvents);
    EXPECT_TRUE(globals.offline) << "a space name means offline whatever the flag says";

    applyClientCfg(ClientCfg{});
    EXPECT_EQ(globals.replayFileName, "r.vemoreplay");
}

} // namespace
} // namespace OV
