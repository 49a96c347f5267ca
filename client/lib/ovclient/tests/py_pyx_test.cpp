#include <gtest/gtest.h>

#include <string>

#include "ovclient/crash_report_client.h"
#include "pyscript/tests/script_harness.h"

namespace PYX::Client {
namespace {

class PyxModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ScriptHarness::run("import PYX"), ""); }
    void TearDown() override { fini(); }

    std::string value(const std::string& key)
    {
        const auto found = customData().find(key);
        return found == customData().end() ? "<absent>" : found->second;
    }
};

TEST_F(PyxModule, CustomDataFunctions)
{
    struct Case {
        const char* code;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"PYX.addMod('a'); PYX.addMod('b'); PYX.addMod('c')", "mod_list", "a,b,c"},
        {"PYX.addModInfo(''); PYX.addModInfo('b')", "mod_info", "b"},
        {"PYX.setPlayerNickName('x'); PYX.setPlayerNickName('y')", "nickname", "y"},
    };
    for (const auto& c : cases) {
        fini();
        EXPECT_EQ(ScriptHarness::run(c.code), "") << c.code;
        EXPECT_EQ(value(c.key), c.value) << c.code;
    }
}

TEST_F(PyxModule, ArgumentErrors)
{
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"PYX.setPlayerNickName(u'x')",
         "TypeError: () argument 1 must be set to a ScriptString object. Got unicode type instead."},
        {"PYX.addMod(1)", "TypeError: () argument 1 must be set to a ScriptString object. Got int type instead."},
        {"PYX.addModInfo()", "TypeError: addModInfo() expects 1 argument of type ScriptString"},
        {"PYX.collectClientLogs()", "TypeError: collectClientLogs() expects 1 argument of type OV::string"},
        {"PYX.collectClientLogs('a', 'b')", "TypeError: collectClientLogs() expects 1 argument of type OV::string"},
        {"PYX.collectClientLogs(3)", "TypeError: () argument 1 must be set to a string."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptHarness::run(c.code), c.error) << c.code;
}

TEST_F(PyxModule, CollectClientLogsTakesUnicodeOnce)
{
    EXPECT_EQ(ScriptHarness::run("PYX.collectClientLogs(u'x\\u00e9')"), "");
    EXPECT_EQ(ScriptHarness::run("PYX.collectClientLogs('second')"), "");
    char kindText[] = "COLLECT";
    CustomData kind{kindText, 7, 8};
    CustomData comment;
    eventBeginHandler(EventType::Assert, kind, PostEventAction::NotTerminate, "", 0, comment);
    EXPECT_EQ(std::string(comment.data, comment.size), "x\xC3\xA9");
}

} // namespace
} // namespace PYX::Client
