#include <gtest/gtest.h>

#include <cctype>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/tests/script_harness.h"
#include "vivox_client/py_vivox_client.h"
#include "vivox_client/vivox_client.h"

namespace vivox {
namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

// Records each call and answers with the number of calls so far.
class FakeClient : public VivoxClient {
public:
    std::vector<std::string> calls;

    int32_t joinChannel(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                        const std::string& e, const std::string& f) override
    {
        return note("join " + a + b + c + d + e + f);
    }
    int32_t leaveChannel() override { return note("leave"); }
    int32_t enableMicrophone(bool enabled) override { return note("mic " + std::to_string(enabled)); }
    int32_t setLocalMicVolume(int32_t volume) override { return note("micVolume " + std::to_string(volume)); }
    int32_t setLocalSpeakerVolume(int32_t volume) override { return note("speakerVolume " + std::to_string(volume)); }
    int32_t getLocalMicVolume() override { return note("getMicVolume"); }
    int32_t getLocalSpeakerVolume() override { return note("getSpeakerVolume"); }
    int32_t mutePlayer(const std::string& user, bool muted) override
    {
        return note("mute " + user + " " + std::to_string(muted));
    }
    std::map<std::string, std::string> getCaptureDevices() override
    {
        note("devices");
        return {{"d1", "Headset"}, {"d2", "Webcam"}};
    }
    int32_t setCaptureDevice(const std::string& id) override { return note("device " + id); }
    int32_t refreshCaptureDevices() override { return note("refresh"); }
    std::string test() override
    {
        note("test");
        return "VivoxClient";
    }

private:
    int32_t note(std::string call)
    {
        calls.push_back(std::move(call));
        return int32_t(calls.size());
    }
};

class PyVivoxClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setEngineVivoxClient(&client_);
        ASSERT_EQ(run("import Orvane, VivoxClient\nv = Orvane.vivoxClient()"), "");
    }
    void TearDown() override
    {
        ASSERT_EQ(run("v = None"), "");
        setEngineVivoxClient(nullptr);
    }

    FakeClient client_;
};

TEST_F(PyVivoxClientTest, MethodsForwardToTheEngineClient)
{
    const std::pair<const char*, const char*> cases[] = {
        {"v.joinChannel('a', 'b', 'c', 'd', 'e', 'f')", "1"},
        {"v.leaveChannel()", "2"},
        {"v.enableMicrophone(True)", "3"},
        {"v.setLocalMicVolume(40)", "4"},
        {"v.setLocalSpeakerVolume(-3)", "5"},
        {"v.getLocalMicVolume()", "6"},
        {"v.getLocalSpeakerVolume()", "7"},
        {"v.mutePlayer('bob', False)", "8"},
        {"sorted(v.getCaptureDevices().items())", "[('d1', 'Headset'), ('d2', 'Webcam')]"},
        {"v.setCaptureDevice('d2')", "10"},
        {"v.refreshCaptureDevices()", "11"},
        {"v.test()", "'VivoxClient'"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_EQ(client_.calls, (std::vector<std::string>{"join abcdef", "leave", "mic 1", "micVolume 40",
                                                       "speakerVolume -3", "getMicVolume", "getSpeakerVolume",
                                                       "mute bob 0", "devices", "device d2", "refresh", "test"}));
}

TEST_F(PyVivoxClientTest, ArgumentsAreChecked)
{
    EXPECT_EQ(eval("v.mutePlayer('bob')"), "TypeError: mutePlayer() expects 2 arguments of types OV::string, bool");
    EXPECT_EQ(eval("v.setLocalMicVolume('x')"), "TypeError: () argument 1 must be set to an int");
    EXPECT_EQ(eval("v.leaveChannel(1)"), "TypeError: leaveChannel() takes no arguments.");
    EXPECT_TRUE(client_.calls.empty());
}

TEST_F(PyVivoxClientTest, TheTypeIsClosed)
{
    const std::string repr = eval("repr(v)");
    const std::string prefix = "'VivoxClient.VivoxClient at 0x";
    ASSERT_EQ(repr.size(), prefix.size() + 16 + 1) << repr;
    EXPECT_EQ(repr.substr(0, prefix.size()), prefix);
    for (size_t i = prefix.size(); i < prefix.size() + 16; ++i) {
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(repr[i]))) << repr;
    }
    EXPECT_EQ(eval("type(v) is VivoxClient.VivoxClient"), "True");
    EXPECT_EQ(eval("(VivoxClient.VivoxClient.__module__, VivoxClient.VivoxClient.__name__)"),
              "('VivoxClient', 'VivoxClient')");
    EXPECT_EQ(run("class Mine(VivoxClient.VivoxClient): pass").substr(0, 10), "TypeError:");
    EXPECT_EQ(run("v.extra = 1").substr(0, 15), "AttributeError:");
    EXPECT_EQ(run("v.test = 1").substr(0, 15), "AttributeError:");
    EXPECT_EQ(run("VivoxClient.VivoxClient()").substr(0, 12), "SystemError:");
}

TEST(VivoxClientFunction, NeedsTheEngineClientsVoiceChat)
{
    EXPECT_EQ(eval("__import__('Orvane').vivoxClient()"),
              "RuntimeError: vivoxClient: the engine client has no voice-chat client");
    EXPECT_EQ(eval("__import__('Orvane').vivoxClient(1)"), "TypeError: vivoxClient() takes no arguments.");
}

} // namespace
} // namespace vivox
