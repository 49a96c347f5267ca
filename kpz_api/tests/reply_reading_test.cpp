#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "kpz_api/commands/cmd_account_language.h"
#include "kpz_api/commands/cmd_game_store.h"
#include "kpz_api/commands/cmd_login_tokens.h"
#include "kpz_api/commands/cmd_verify_docs_login.h"

namespace Ipc::Commands {
namespace {

template <class T, class Fill>
std::unique_ptr<Command> replyOf(Fill fill)
{
    auto reply = std::make_unique<T>();
    fill(*reply);
    return reply;
}

TEST(ReplyReadingTest, HardwareIdAndLanguages)
{
    char16_t buffer[256];
    std::fill(std::begin(buffer), std::end(buffer), u'?');
    EXPECT_EQ(readHardwareId(0, replyOf<GetHardwareId>([](auto& c) { c.data.status = 1; }), buffer), KPZ_S_OK);
    EXPECT_EQ(buffer[0], u'?'); // empty text: the buffer is left alone
    EXPECT_EQ(readHardwareId(0, replyOf<GetHardwareId>([](auto& c) {
                                 c.data.status = 2;
                                 c.data.hardwareId = u"hw";
                             }),
                             buffer),
              KPZ_E_UNSPECIFIED);
    EXPECT_EQ(readHardwareId(0, replyOf<GetHardwareId>([](auto& c) { c.data.hardwareId = u"hw"; }), buffer), KPZ_S_OK);
    EXPECT_EQ(std::u16string(buffer), u"hw");
    EXPECT_EQ(buffer[255], 0);
    EXPECT_EQ(readHardwareId(static_cast<HResult>(0x80070002), nullptr, buffer), static_cast<HResult>(0x80070002));
    EXPECT_EQ(readHardwareId(0, nullptr, buffer), KPZ_E_UNSPECIFIED);
    EXPECT_EQ(readHardwareId(0, std::make_unique<VerifyLogin>(), buffer), KPZ_E_UNSPECIFIED); // another class

    char16_t language[8] = {};
    EXPECT_EQ(readGameLanguage(0, replyOf<GetGameLanguage>([](auto& c) { c.data.language = u"en"; }), language),
              KPZ_S_OK);
    EXPECT_EQ(std::u16string(language), u"en");
    EXPECT_EQ(readGameLanguage(0, replyOf<GetGameLanguage>([](auto& c) { c.data.status = 2; }), language),
              KPZ_E_GAME_NOT_IMPORTED);
    EXPECT_EQ(readZUCLanguage(0, replyOf<GetZUCLanguage>([](auto& c) { c.data.language = u"12345678"; }), language),
              KPZ_E_BUFFER_TOO_SMALL);
}

TEST(ReplyReadingTest, StatusTables)
{
    char16_t value[1024];
    struct Case {
        int32_t status;
        KPZResult option;
        KPZResult completeAccount;
        KPZResult loadToken;
    };
    for (const Case& c :
         {Case{0, KPZ_E_UNSPECIFIED, KPZ_E_UNSPECIFIED, KPZ_S_OK}, Case{1, KPZ_S_OK, KPZ_S_OK, KPZ_S_OK},
          Case{2, KPZ_E_UNSPECIFIED, KPZ_E_UNSPECIFIED, KPZ_E_UNSPECIFIED},
          Case{3, KPZ_E_NO_USER, KPZ_E_GAME_NOT_IMPORTED, KPZ_E_NO_USER},
          Case{4, KPZ_E_GAME_NOT_IMPORTED, KPZ_E_NO_USER, KPZ_E_GAME_NOT_IMPORTED},
          Case{5, KPZ_E_NO_DATA, KPZ_E_ACCOUNT_INCOMPLETE_REQUIRED, KPZ_E_NO_DATA},
          Case{9, KPZ_E_UNSPECIFIED, KPZ_E_UNSPECIFIED, KPZ_E_UNSPECIFIED}}) {
        EXPECT_EQ(readAuthenticationOption(
                      0, replyOf<GetAuthenticationOption>([&](auto& r) { r.data.status = c.status; }), value),
                  c.option)
            << c.status;
        EXPECT_EQ(readCompleteAccount(0, replyOf<CompleteAccount>([&](auto& r) {
                                          r.result = static_cast<CompleteAccount::Result>(c.status);
                                      })),
                  c.completeAccount)
            << c.status;
        KPZAuthToken token{};
        EXPECT_EQ(readLoadHoxToken2(0, replyOf<LoadHoxToken2>([&](auto& r) {
                                        r.data.status = static_cast<HoxToken2Data::Status>(c.status);
                                    }),
                                    token, nullptr),
                  c.loadToken)
            << c.status;
    }
    EXPECT_EQ(readCompleteAccount(0, nullptr), KPZ_E_CRITICAL);

    int32_t enabled = 7;
    EXPECT_EQ(readLoginIsEnabled(0, std::make_unique<CheckLoginIsEnabled>(u"G"), enabled), KPZ_E_UNSPECIFIED);
    EXPECT_EQ(enabled, 7);
    EXPECT_EQ(readLoginIsEnabled(0, replyOf<CheckLoginIsEnabled>([](auto& r) {
                                     r.data.status = 0;
                                     r.data.enabled = true;
                                 }),
                                 enabled),
              KPZ_S_OK);
    EXPECT_EQ(enabled, 1);

    struct Purchase {
        int32_t status;
        KPZResult result;
        const char16_t* text;
    };
    for (const Purchase& p :
         {Purchase{0, KPZ_E_UNSPECIFIED, u"none"}, Purchase{1, KPZ_S_OK, u"success"},
          Purchase{2, KPZ_E_CANCELLED, u"cancelled"}, Purchase{3, KPZ_E_UNSPECIFIED, u"unknown error"},
          Purchase{4, KPZ_E_UNSPECIFIED, u"network error"}, Purchase{5, KPZ_E_NO_USER, u"authentication error"},
          Purchase{6, KPZ_E_GAME_NOT_IMPORTED, u"game not found"}, Purchase{7, KPZ_E_UNSPECIFIED, u"unknown error"}}) {
        const auto status = static_cast<Detail::PurchaseStatus>(p.status);
        EXPECT_EQ(readAsyncStoreReply(0, replyOf<PurchaseItem>([&](auto& r) { r.status = status; })), p.result);
        EXPECT_EQ(readAsyncStoreReply(0, replyOf<OpenStorefront>([&](auto& r) { r.status = status; })), p.result);
        EXPECT_EQ(std::u16string(Detail::purchaseStatusText(status)), p.text);
    }
    EXPECT_EQ(readAsyncStoreReply(kAbort, nullptr), KPZ_E_ABORTED);
    EXPECT_EQ(readAsyncStoreReply(0, replyOf<OpenPremiumSpectate>([](auto& r) { r.onCloseResult = true; })), KPZ_S_OK);
    EXPECT_EQ(readAsyncStoreReply(0, std::make_unique<OpenPremiumSpectate>()), KPZ_E_UNSPECIFIED);
}

TEST(ReplyReadingTest, TokensFitTheirSlotsOrNothingIsDelivered)
{
    KPZAuthToken token{};
    token.hoxId = 99;
    EXPECT_EQ(
        readHoxToken1(0, replyOf<QueryHoxToken1>([](auto& r) { r.data.token = std::u16string(128, u't'); }), token),
        KPZ_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(token.token[0], 0);
    EXPECT_EQ(
        readHoxToken1(0, replyOf<QueryHoxToken1>([](auto& r) { r.data.token = std::u16string(127, u't'); }), token),
        KPZ_S_OK);
    EXPECT_EQ(std::u16string(token.token), std::u16string(127, u't'));
    EXPECT_EQ(token.hoxId, 99u); // empty id text: the id stays
    EXPECT_EQ(readHoxToken1(0, replyOf<QueryHoxToken1>([](auto& r) { r.data.hoxId = u"12ab"; }), token), KPZ_S_OK);
    EXPECT_EQ(token.hoxId, 12u);

    KPZLoginInfo info{};
    EXPECT_EQ(readLoginInfo(0, replyOf<GetLoginInfo>([](auto& r) {
                                r.info.realm = std::u16string(64, u'r');
                                r.info.accountId = u"5";
                            }),
                            info),
              KPZ_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(info.accountId, 0u);
    EXPECT_EQ(readLoginInfo(0, replyOf<GetLoginInfo>([](auto& r) {
                                r.info.realm = std::u16string(63, u'r');
                                r.info.extra = std::u16string(64, u'x');
                            }),
                            info),
              KPZ_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(info.realm[0], 0);
    EXPECT_EQ(readLoginInfo(0, replyOf<GetLoginInfo>([](auto& r) {
                                r.info.realm = std::u16string(63, u'r');
                                r.info.accountId = u"18446744073709551616"; // beyond 64 bits
                                r.info.flag = true;
                            }),
                            info),
              KPZ_S_OK);
    EXPECT_EQ(std::u16string(info.realm), std::u16string(63, u'r'));
    EXPECT_EQ(info.accountId, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(info.flag, 1u);

    char16_t description[1024];
    const auto longDescription = [](auto& r) {
        r.data.token = u"t";
        r.data.description = std::u16string(2000, u'd');
    };
    EXPECT_EQ(readLoadHoxToken2(0, replyOf<LoadHoxToken2>(longDescription), token, nullptr), KPZ_S_OK);
    EXPECT_EQ(readLoadHoxToken2(0, replyOf<LoadHoxToken2>(longDescription), token, description),
              KPZ_E_BUFFER_TOO_SMALL);
}

TEST(ReplyReadingTest, AsyncTokenOutcomes)
{
    TokenOutcome aborted = readHoxToken1Async(kAbort, nullptr);
    EXPECT_EQ(aborted.state, 3);
    EXPECT_EQ(aborted.result, KPZ_E_ABORTED);
    const KPZAuthToken zero{};
    EXPECT_EQ(std::memcmp(&aborted.token, &zero, sizeof zero), 0);
    EXPECT_EQ(readHoxToken1Async(static_cast<HResult>(0x80070002), nullptr).state, 4);
    TokenOutcome delivered = readHoxToken1Async(0, replyOf<QueryHoxToken1>([](auto& r) {
                                                    r.data.token = u"tok";
                                                    r.data.hoxId = u"7";
                                                }));
    EXPECT_EQ(delivered.state, 2);
    EXPECT_EQ(delivered.token.hoxId, 7u);
    EXPECT_EQ(readHoxToken1Async(0, replyOf<QueryHoxToken1>([](auto& r) { r.data.status = 2; })).result,
              KPZ_E_CANCELLED);
}

TEST(ReplyReadingTest, RequestsAreCheckedBeforeAnythingIsMade)
{
    KPZAuthToken token{};
    std::fill(std::begin(token.token), std::end(token.token), u'x');
    std::unique_ptr<SaveHoxToken2> save;
    EXPECT_EQ(makeSaveHoxToken2(u"G", token, nullptr, save), KPZ_E_INVALID_ARG);
    EXPECT_FALSE(save);
    token.token[127] = 0;
    token.hoxId = std::numeric_limits<uint64_t>::max();
    ASSERT_EQ(makeSaveHoxToken2(u"G", token, nullptr, save), KPZ_S_OK);
    EXPECT_EQ(save->data.hoxId, u"18446744073709551615");
    EXPECT_EQ(save->data.token.size(), 127u);
    token.hoxId = 0;
    makeSaveHoxToken2(u"G", token, u"desc", save);
    EXPECT_EQ(save->data.hoxId, u"0");
    EXPECT_EQ(save->data.description, u"desc");

    std::unique_ptr<SendStatEvent> event;
    const std::u16string name127(127, u'n');
    std::u16string name128(129, u'n');
    name128[128] = 0;
    EXPECT_EQ(makeSendStatEvent(u"G", name127.c_str(), u"body", event), KPZ_S_OK);
    EXPECT_EQ(event->data.name, name127);
    event.reset();
    EXPECT_EQ(makeSendStatEvent(u"G", name128.c_str(), u"body", event), KPZ_E_INVALID_ARG);
    EXPECT_EQ(makeSendStatEvent(u"G", u"n", nullptr, event), KPZ_E_INVALID_ARG);
    EXPECT_FALSE(event);
}

} // namespace
} // namespace Ipc::Commands
