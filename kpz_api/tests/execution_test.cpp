// The receiving side: commands executed against scripted targets.
#include <gtest/gtest.h>

#include "fake_game_center.h"
#include "kpz_api/command_processor.h"
#include "kpz_api/description.h"
#include "kpz_api/targets.h"
#include "runtime_dir.h"
#include "system/assertion.h"

namespace Ipc::Commands {
namespace {

using namespace Targets;

struct LoginTarget : IVerifyLoginTarget,
                     IGetLoginInfoTarget,
                     ICheckApiVersionTarget,
                     INotifyGameRestartTarget,
                     IReportOverlayInitResultTarget,
                     IOpenStorefrontTarget {
    void verifyLogin(const std::u16string&, int32_t, const std::function<void(const VerifyLogin::Status&)>& cb) override
    {
        cb(VerifyLogin::Status::LoggedIn);
    }
    void getLoginInfo(const Callback& cb) override
    {
        calls += "no folder;";
        cb({});
    }
    void getLoginInfo(const std::u16string& folder, const Callback& cb) override
    {
        calls += "folder " + std::string(folder.begin(), folder.end()) + ";";
        cb({});
    }
    bool checkApiVersion(const std::u16string&, const std::string&, bool) override { return false; }
    void notifyGameRestart(const std::u16string&, const std::function<void()>& onExecuted) override
    {
        handedOver = onExecuted;
    }
    void reportOverlayInitResult(std::u16string, bool, uint32_t, bool) override { calls += "report;"; }
    void openStorefront(const std::u16string&, const std::u16string&, const std::u16string&,
                        std::function<void(Detail::PurchaseStatus)> cb, uint64_t) override
    {
        storefrontCallback = std::move(cb);
    }
    void close() override { calls += "close;"; }

    std::string calls;
    std::function<void()> handedOver;
    std::function<void(Detail::PurchaseStatus)> storefrontCallback;
};

struct Provider : ITargetProvider {
    std::shared_ptr<LoginTarget> target = std::make_shared<LoginTarget>();
    std::shared_ptr<IVerifyLoginTarget> verifyLoginTarget() override { return target; }
    std::shared_ptr<IGetLoginInfoTarget> getLoginInfoTarget() override { return target; }
    std::shared_ptr<ICheckApiVersionTarget> checkApiVersionTarget() override { return target; }
    std::shared_ptr<INotifyGameRestartTarget> notifyGameRestartTarget() override { return target; }
    std::shared_ptr<IReportOverlayInitResultTarget> reportOverlayInitResultTarget() override { return target; }
    std::shared_ptr<IOpenStorefrontTarget> openStorefrontTarget() override { return target; }
};

TEST(ExecutionTest, MissingTargetIsReportedAndNothingRuns)
{
    std::string report;
    Err::setAssertionHandler(
        [&](const char* type, const char* expression, const char*, const char* file, uint32_t, const char* function) {
            report = std::string(type) + " " + expression + " " + file + " " + function;
        });
    ITargetProvider none;
    VerifyLogin login(u"G", 1);
    bool completed = false;
    login.setOnExecuted([&] { completed = true; });
    login.execute(none);
    EXPECT_EQ(report, "assert_fatal m_target commands\\cmd_verify_login Ipc::Commands::VerifyLogin::execute");
    UpdateGame update(u"G", u"");
    update.execute(none);
    EXPECT_EQ(report, "assert_fatal m_target commands\\cmd_update_game Ipc::Commands::UpdateGame::execute");
    Err::setAssertionHandler({});
    EXPECT_FALSE(completed);
    EXPECT_EQ(login.status, VerifyLogin::Status::None);
}

TEST(ExecutionTest, CallbacksFillTheReplyThenComplete)
{
    Provider provider;
    int completions = 0;
    const auto count = [&] { ++completions; };

    VerifyLogin login(u"G", 1);
    login.setOnExecuted(count);
    login.execute(provider);
    EXPECT_EQ(login.status, VerifyLogin::Status::LoggedIn);

    CheckApiVersion api(u"G", "1.0", false);
    api.isSupported = true;
    api.execute(provider); // no handler set: skipped
    EXPECT_FALSE(api.isSupported);

    GetLoginInfo withoutFolder(u"");
    withoutFolder.setOnExecuted(count);
    withoutFolder.execute(provider);
    GetLoginInfo withFolder(u"F");
    withFolder.setOnExecuted(count);
    withFolder.execute(provider);
    EXPECT_EQ(provider.target->calls, "no folder;folder F;");

    NotifyGameRestart restart(u"G");
    restart.setOnExecuted(count);
    restart.execute(provider);
    EXPECT_EQ(completions, 3); // handed over, not invoked
    provider.target->handedOver();
    EXPECT_EQ(completions, 4);

    ReportOverlayInitResult report(u"D", true, 0, true);
    report.setOnExecuted(count);
    report.execute(provider);
    EXPECT_EQ(completions, 5);

    OpenStorefront storefront(u"G", u"s", u"en", 0);
    storefront.setOnExecuted(count);
    storefront.execute(provider);
    provider.target->storefrontCallback(static_cast<Detail::PurchaseStatus>(1));
    storefront.cancelExecution(); // the kept target was dropped by the callback
    EXPECT_EQ(provider.target->calls, "no folder;folder F;report;");
    EXPECT_EQ(static_cast<int32_t>(storefront.status), 1);

    QueryHoxToken1 query(u"G", false);
    query.cancelExecution(); // before execute: nothing
}

TEST(ExecutionTest, Descriptions)
{
    EXPECT_EQ(GetZUCLanguage().description(), u"GetGCLanguage: ()");
    PurchaseItem purchase(u"G", u"s", u"i", -1, u"en", 0);
    purchase.status = static_cast<Detail::PurchaseStatus>(3);
    EXPECT_EQ(purchase.description(),
              u"PurchaseItem {gameFolder: G storefrontId: s itemId: i amount: -1 language: en status: unknown error}");
    GetOverlayParams params(u"D", false);
    params.graphicsApi = static_cast<GetOverlayParams::GraphicsApi>(3);
    EXPECT_EQ(params.description(), u"GetOverlayParams: (clientAppDirectory: D, x64client: 0, graphicsApi: ?\?\?)");
    GetOverlayParams x64(u"D", true);
    x64.graphicsApi = GetOverlayParams::GraphicsApi::D3D11;
    EXPECT_EQ(x64.description(), u"GetOverlayParams: (clientAppDirectory: D, x64client: 1, graphicsApi: D3D11)");
    HoxToken2Data data{u"7", u"secret-token", u"desc", {}};
    const std::u16string saved = SaveHoxToken2(u"G", data).description();
    EXPECT_EQ(saved, u"SaveHoxToken2: (gameFolder: G, hoxId: 7, description: desc)");
    EXPECT_EQ(saved.find(u"secret"), std::u16string::npos);
    EXPECT_EQ(OpenStorefront(u"G", u"s", u"en", 1).description(),
              u"OpenStorefront {gameFolder: G, storefrontId:s, language: en}");
    EXPECT_EQ(OpenPremiumSpectate(18446744073709551615ull, u"G", true).description(),
              u"OpenPremiumSpectate: (overlayClientId: 18446744073709551615, gameFolder: G, useOverlay: 1, "
              u"onCloseResult: 0)");
}

TEST(ExecutionTest, PlaceholdersTakeArgumentsInTheirNumbersOrder)
{
    using Description::format;
    EXPECT_EQ(format(u"%2 and %1", {u"a", u"b"}), u"b and a");
    EXPECT_EQ(format(u"%0 %1", {u"a", u"b"}), u"a b");
    EXPECT_EQ(format(u"%1 %10 %3", {u"a", u"b"}), u"a %10 b");
    EXPECT_EQ(format(u"100% %x", {u"a"}), u"100% %x");
}

class ExecutedByTheFakeTest : public RuntimeDirTest {};

TEST_F(ExecutedByTheFakeTest, TheFakeGameCenterAnswersThroughTargets)
{
    Provider provider;
    FakeGameCenter center(
        [&](const std::vector<char>& request) { return FakeGameCenter::executed(request, provider); });
    CommandProcessor processor(u"KPZ_IPC");
    HResult result = kFail;
    auto reply = processor.send(std::make_unique<VerifyLogin>(u"G", 1), result);
    EXPECT_EQ(result, kOk);
    ASSERT_TRUE(dynamic_cast<VerifyLogin*>(reply.get()));
    EXPECT_EQ(static_cast<VerifyLogin&>(*reply).status, VerifyLogin::Status::LoggedIn);
}

} // namespace
} // namespace Ipc::Commands
