// Archives of the overlay, login, account, game, store and spectate commands.
#include <gtest/gtest.h>

#include "archive_bytes.h"
#include "kpz_api/commands/cmd_account_language.h"
#include "kpz_api/commands/cmd_game_store.h"
#include "kpz_api/commands/cmd_login_tokens.h"
#include "kpz_api/commands/cmd_overlay.h"
#include "kpz_api/protocol.h"

namespace Ipc::Commands {
namespace {

const std::u16string kId(32, u'A');

std::vector<char> encodedOne(std::unique_ptr<Command> command)
{
    CommandList list;
    list.push_back(std::move(command));
    return createProtocol()->encode(list);
}

// The message of one command of the given class and version, its own fields
// added by fields.
template <class Fields>
std::vector<char> messageOf(const std::string& name, uint32_t version, Fields fields)
{
    ArchiveBytes bytes;
    bytes.header().u64(1).firstOfClass(1, "Ipc::Commands::" + name, version, true).base(kId, false);
    fields(bytes);
    return bytes.bytes();
}

template <class T>
std::unique_ptr<T> decodedOne(const std::vector<char>& message)
{
    CommandList list = createProtocol()->decode(message);
    EXPECT_EQ(list.size(), 1u);
    T* typed = list.empty() ? nullptr : dynamic_cast<T*>(list[0].get());
    if (typed) {
        list[0].release();
    }
    return std::unique_ptr<T>(typed);
}

TEST(OverlayCommandsTest, OverlayParamsFollowTheirVersion)
{
    auto params = std::make_unique<GetOverlayParams>(u"D", true);
    const std::u16string id = params->id();
    EXPECT_EQ(encodedOne(std::move(params)), [&] {
        ArchiveBytes b;
        b.header().u64(1).firstOfClass(1, "Ipc::Commands::GetOverlayParams", 3, true).base(id, false);
        b.wide(u"D").u8(1).wide(u"").i32(0).u8(0);
        return b.bytes();
    }());
    auto v1 = decodedOne<GetOverlayParams>(
        messageOf("GetOverlayParams", 1, [](ArchiveBytes& b) { b.wide(u"D").u8(1).wide(u"/o/overlay.so"); }));
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->overlayClientPath, u"/o/overlay.so");
    EXPECT_EQ(v1->graphicsApi, GetOverlayParams::GraphicsApi::Unknown);
    EXPECT_FALSE(v1->overlayFlag);
    EXPECT_STREQ(reinterpret_cast<const char*>(graphicsApiText(GetOverlayParams::GraphicsApi::D3D12)),
                 reinterpret_cast<const char*>(u"D3D12"));
    EXPECT_EQ(std::u16string(graphicsApiText(static_cast<GetOverlayParams::GraphicsApi>(3))), u"???");
}

TEST(OverlayCommandsTest, OverlayInitResultIsFolderAndThreeValues)
{
    auto report = std::make_unique<ReportOverlayInitResult>(u"D", false, 0x1234, true);
    EXPECT_TRUE(report->isCancellable());
    const std::u16string id = report->id();
    ArchiveBytes b;
    b.header().u64(1).firstOfClass(1, "Ipc::Commands::ReportOverlayInitResult", 1, true).base(id, false);
    b.wide(u"D").u8(0).u32(0x1234).u8(1);
    EXPECT_EQ(encodedOne(std::move(report)), b.bytes());
}

TEST(LoginCommandsTest, LoginInfoFieldsFollowTheirVersion)
{
    auto v1 = decodedOne<GetLoginInfo>(
        messageOf("GetLoginInfo", 1, [](ArchiveBytes& b) { b.wide(u"eu").wide(u"name").wide(u"42").i32(1); }));
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->info.accountId, u"42");
    EXPECT_EQ(v1->gameFolder, u"");
    EXPECT_EQ(v1->info.extra, u"");
    auto v2 = decodedOne<GetLoginInfo>(messageOf("GetLoginInfo", 2, [](ArchiveBytes& b) {
        b.wide(u"eu").wide(u"name").wide(u"42").i32(1).wide(u"G").wide(u"x");
    }));
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->gameFolder, u"G");
    EXPECT_EQ(v2->info.extra, u"x");
    EXPECT_FALSE(v2->info.flag);

    auto info = std::make_unique<GetLoginInfo>(u"G");
    const std::u16string id = info->id();
    ArchiveBytes b;
    b.header().u64(1).firstOfClass(1, "Ipc::Commands::GetLoginInfo", 3, true).base(id, false);
    b.wide(u"").wide(u"").wide(u"").i32(0).wide(u"G").wide(u"").u8(0);
    EXPECT_EQ(encodedOne(std::move(info)), b.bytes());
}

TEST(LoginCommandsTest, FieldOrdersOfTheTokenAndAccountCommands)
{
    auto query = std::make_unique<QueryHoxToken1>(u"G", true);
    EXPECT_TRUE(query->isCancellable());
    std::u16string id = query->id();
    ArchiveBytes q;
    q.header().u64(1).firstOfClass(1, "Ipc::Commands::QueryHoxToken1", 0, true).base(id, false);
    q.wide(u"G").wide(u"").wide(u"").i32(0).u8(1);
    EXPECT_EQ(encodedOne(std::move(query)), q.bytes());

    auto language = std::make_unique<GetGameLanguage>(u"G");
    id = language->id();
    ArchiveBytes l;
    l.header().u64(1).firstOfClass(1, "Ipc::Commands::GetGameLanguage", 0, true).base(id, false);
    l.wide(u"").i32(0).wide(u"G");
    EXPECT_EQ(encodedOne(std::move(language)), l.bytes());

    auto option = std::make_unique<GetAuthenticationOption>(u"G", "key");
    id = option->id();
    ArchiveBytes o;
    o.header().u64(1).firstOfClass(1, "Ipc::Commands::GetAuthenticationOption", 0, true).base(id, false);
    o.wide(u"G").text("key").wide(u"").i32(0);
    EXPECT_EQ(encodedOne(std::move(option)), o.bytes());

    auto enabled = std::make_unique<CheckLoginIsEnabled>(u"G");
    id = enabled->id();
    ArchiveBytes e;
    e.header().u64(1).firstOfClass(1, "Ipc::Commands::CheckLoginIsEnabled", 0, true).base(id, false);
    e.wide(u"G").u8(0).i32(3); // starts at status 3
    EXPECT_EQ(encodedOne(std::move(enabled)), e.bytes());
}

TEST(GameCommandsTest, FieldsFollowTheirVersion)
{
    auto update0 = decodedOne<UpdateGame>(messageOf("UpdateGame", 0, [](ArchiveBytes& b) { b.wide(u"/g"); }));
    ASSERT_TRUE(update0);
    EXPECT_EQ(update0->installPath, u"/g");
    EXPECT_EQ(readUpdateGame(0, std::move(update0)), KPZ_E_UNSPECIFIED);
    auto update1 =
        decodedOne<UpdateGame>(messageOf("UpdateGame", 1, [](ArchiveBytes& b) { b.wide(u"/g").wide(u"/s"); }));
    ASSERT_TRUE(update1);
    EXPECT_EQ(update1->statusOutputPath, u"/s");
    EXPECT_EQ(static_cast<int32_t>(update1->status), 0);

    auto integrity = decodedOne<VerifyIntegrity>(
        messageOf("VerifyIntegrity", 1, [](ArchiveBytes& b) { b.wide(u"/g").i32(4).u8(0); }));
    EXPECT_EQ(readVerifyIntegrity(0, std::move(integrity)), KPZ_S_OK);

    auto highlight0 = decodedOne<HighlightRunningGame>(
        messageOf("HighlightRunningGame", 0, [](ArchiveBytes& b) { b.u32(77).i32(0); }));
    ASSERT_TRUE(highlight0);
    EXPECT_EQ(highlight0->processId, 77u);
    EXPECT_EQ(highlight0->gameFolder, u"");
    EXPECT_EQ(readHighlightRunningGame(0, std::move(highlight0)), KPZ_S_OK);
    EXPECT_EQ(readHighlightRunningGame(0, std::make_unique<HighlightRunningGame>(u"G", 1)), KPZ_E_UNSPECIFIED);

    for (uint32_t version : {0u, 1u}) {
        auto spectate = decodedOne<OpenPremiumSpectate>(
            messageOf("OpenPremiumSpectate", version, [](ArchiveBytes& b) { b.wide(u"G").u8(1).u8(1).u64(9); }));
        ASSERT_TRUE(spectate);
        EXPECT_EQ(spectate->overlayClientId, 9u);
        EXPECT_TRUE(spectate->onCloseResult);
    }

    auto purchase = std::make_unique<PurchaseItem>(u"G", u"s", u"i", -1, u"en", 5);
    const std::u16string id = purchase->id();
    ArchiveBytes p;
    p.header().u64(1).firstOfClass(1, "Ipc::Commands::PurchaseItem", 0, true).base(id, false);
    p.wide(u"G").wide(u"s").wide(u"i").i32(-1).wide(u"en").i32(0).u64(5);
    EXPECT_EQ(encodedOne(std::move(purchase)), p.bytes());
}

} // namespace
} // namespace Ipc::Commands
