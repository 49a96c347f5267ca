// The inner API, its game client and its login session against the scripted
// game center.
#include "kpz_api/inner_api.h"

#include <atomic>

#include "game_center_fixture.h"

namespace ZUC::Testing {
namespace {

// Records every notice with the thread it came on.
struct TokenNotices : IAuthTokenCallback {
    void onAuthToken(int32_t status, const KPZAuthToken* token, KPZResult result) override
    {
        std::lock_guard lock(mutex);
        notices.push_back(
            {status, result, std::u16string(token->token), token->hoxId, std::this_thread::get_id() == caller});
        changed.notify_all();
    }
    struct Notice {
        int32_t status;
        KPZResult result;
        std::u16string token;
        uint64_t hoxId;
        bool onCaller;
    };
    std::vector<Notice> waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, timeout, [&] { return notices.size() >= count; });
        return notices;
    }
    std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Notice> notices;
};

class InnerApiTest : public ControllerTest {
protected:
    void TearDown() override
    {
        if (m_api) {
            m_api->Release();
        }
        ControllerTest::TearDown();
    }
    // An initialised instance.
    ZUCApi& api()
    {
        if (!m_api) {
            m_api = new ZUCApi(kFolder);
            m_api->impl().init({0, &m_log});
        }
        return *m_api;
    }
    // An instance prepared for a logged-in user against a running center.
    ZUCApi& preparedApi()
    {
        installGameCenter();
        runGameCenter();
        KPZPrepareRequest request{4, 0};
        EXPECT_EQ(api().Prepare(&request), KPZ_S_OK);
        m_center->taken();
        return api();
    }

    ZUCApi* m_api = nullptr;
};

TEST_F(InnerApiTest, OperationsBeforePrepareAreNotInitialized)
{
    ZUCApi& inner = api();
    int32_t value = 7;
    char16_t text[256] = {};
    IGameClient* client = nullptr;
    EXPECT_EQ(inner.GetPublication(&value), KPZ_E_NOT_INITIALIZED);
    EXPECT_EQ(inner.IsAnotherGameRunning(nullptr), KPZ_E_NOT_INITIALIZED);
    EXPECT_EQ(inner.GetGameClient(nullptr), KPZ_E_INVALID_ARG);
    EXPECT_EQ(inner.GetGameClient(&client), KPZ_E_NOT_INITIALIZED);
    EXPECT_EQ(inner.Prepare(nullptr), KPZ_E_INVALID_ARG);

    KPZPrepareRequest request{1, 0};
    EXPECT_EQ(inner.Prepare(&request), KPZ_E_NOT_RUNNING);
    EXPECT_EQ(inner.GetGameClient(&client), KPZ_S_OK);
    EXPECT_NE(client, nullptr);
    EXPECT_EQ(inner.GetHardwareId(text), KPZ_E_NOT_INITIALIZED);
    EXPECT_EQ(inner.GetPublication(&value), KPZ_S_OK);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(inner.IsAnotherGameRunning(nullptr), KPZ_E_INVALID_ARG);
    EXPECT_EQ(inner.IsAnotherGameRunning(&value), KPZ_S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(inner.HighlightAnotherInstance(), KPZ_E_UNSPECIFIED);
    EXPECT_EQ(inner.NotifyClientRestart(), KPZ_S_OK);
    EXPECT_EQ(inner.IsZUCInstalled(&value), KPZ_S_OK);
    EXPECT_EQ(value, 0);
    request = {2, 2};
    EXPECT_EQ(inner.Prepare(&request), KPZ_E_INVALID_ARG);
}

TEST_F(InnerApiTest, PrepareRunsTheChecksAndTheGateReverifies)
{
    installGameCenter();
    runGameCenter();
    ZUCApi& inner = api();
    EXPECT_EQ(m_center->taken(), "CheckApiVersion 24.0.1.432; GetOverlayParams; "); // the announcement
    KPZPrepareRequest request{4, 0};
    EXPECT_EQ(inner.Prepare(&request), KPZ_S_OK);
    EXPECT_EQ(m_center->taken(), "CheckApiVersion stat 24.0.1.432; VerifyGameImported; VerifyLogin 0; ");
    int32_t value = 0;
    EXPECT_EQ(inner.IsZUCInstalled(&value), KPZ_S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(inner.IsLoginEnabled(nullptr), KPZ_E_INVALID_ARG);
    EXPECT_EQ(m_center->taken(), "CheckApiVersion 24.0.1.432; ");
    m_fake.reset();
    char16_t text[256] = {};
    EXPECT_EQ(inner.GetHardwareId(text), KPZ_E_NOT_RUNNING);
}

TEST_F(InnerApiTest, StatEventsNeedTerminatedTexts)
{
    ZUCApi& inner = preparedApi();
    std::u16string name(128, u'n');
    EXPECT_EQ(inner.SendStatEvent(name.c_str(), u"{}"), KPZ_E_INVALID_ARG); // c_str's NUL lies beyond 128
    EXPECT_EQ(inner.SendStatEvent(nullptr, u"{}"), KPZ_E_INVALID_ARG);
    EXPECT_EQ(m_center->taken(), "CheckApiVersion 24.0.1.432; CheckApiVersion 24.0.1.432; ");
}

TEST_F(InnerApiTest, InstallationListsAndTextsFillTheirSlots)
{
    ZUCApi& inner = preparedApi();
    m_center->info.installedParts = {u"base", std::u16string(32, u'x'), u"hd"};
    m_center->info.installedAppType = std::u16string(31, u'a');
    IGameClient* client = nullptr;
    ASSERT_EQ(inner.GetGameClient(&client), KPZ_S_OK);

    char16_t parts[3][32];
    for (auto& part : parts) {
        std::fill(std::begin(part), std::end(part), u'?');
    }
    uint32_t count = 0;
    EXPECT_EQ(client->GetInstalledParts(parts, 2, &count), KPZ_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(parts[0][0], u'?');
    EXPECT_EQ(client->GetInstalledParts(parts, 3, &count), KPZ_S_OK);
    EXPECT_EQ(std::u16string(parts[0]), u"base");
    EXPECT_EQ(parts[1][0], u'?'); // 32 characters do not fit and are skipped
    EXPECT_EQ(std::u16string(parts[2]), u"hd");
    EXPECT_EQ(client->GetInstalledParts(nullptr, 3, &count), KPZ_E_INVALID_ARG);

    char16_t appType[32];
    EXPECT_EQ(client->GetInstalledAppType(appType), KPZ_S_OK);
    EXPECT_EQ(std::u16string(appType), m_center->info.installedAppType);
    m_center->info.installedAppType += u'a';
    EXPECT_EQ(client->GetInstalledAppType(appType), KPZ_E_BUFFER_TOO_SMALL);
}

TEST_F(InnerApiTest, OneTokenRequestAtATimeAndCancellationAbortsIt)
{
    ZUCApi& inner = preparedApi();
    ILoginSession* session = nullptr;
    ASSERT_EQ(inner.GetZUCLoginSession(&session), KPZ_S_OK);
    KPZAuthToken token{};
    EXPECT_EQ(session->GenerateAuthToken(&token), KPZ_S_OK);
    EXPECT_EQ(std::u16string(token.token), u"token-text");
    EXPECT_EQ(token.hoxId, 42u);

    m_center->holdTokens = true;
    TokenNotices first;
    EXPECT_EQ(session->GenerateAuthTokenAsync(&first), KPZ_S_OK);
    ASSERT_EQ(first.notices.size(), 1u);
    EXPECT_EQ(first.notices[0].status, 1);
    EXPECT_TRUE(first.notices[0].onCaller);
    TokenNotices second;
    EXPECT_EQ(session->GenerateAuthTokenAsync(&second), KPZ_E_ASYNC_PENDING);
    EXPECT_EQ(session->GenerateAuthToken(&token), KPZ_E_ASYNC_PENDING);
    EXPECT_TRUE(second.notices.empty());

    EXPECT_EQ(session->CancelAuthTokenAsync(), KPZ_S_OK);
    EXPECT_EQ(session->GenerateAuthTokenAsync(&second), KPZ_S_OK);
    auto cancelled = first.waitFor(2);
    ASSERT_EQ(cancelled.size(), 2u);
    EXPECT_EQ(cancelled[1].status, 3);
    EXPECT_EQ(cancelled[1].result, KPZ_E_ABORTED);
    EXPECT_FALSE(cancelled[1].onCaller);

    ASSERT_TRUE(m_center->releaseToken()); // the cancelled one
    ASSERT_TRUE(m_center->releaseToken());
    auto delivered = second.waitFor(2);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].status, 2);
    EXPECT_EQ(delivered[1].token, u"token-text");
    EXPECT_EQ(first.waitFor(3, std::chrono::milliseconds(200)).size(), 2u); // exactly one final notice
    EXPECT_EQ(session->CancelAuthTokenAsync(), KPZ_S_OK);
}

TEST_F(InnerApiTest, RememberMeTokenMustBeTerminated)
{
    ZUCApi& inner = preparedApi();
    ILoginSession* session = nullptr;
    ASSERT_EQ(inner.GetZUCLoginSession(&session), KPZ_S_OK);
    KPZAuthToken token{};
    std::fill(std::begin(token.token), std::end(token.token), u't');
    EXPECT_EQ(session->StoreRememberMeToken(&token, nullptr), KPZ_E_INVALID_ARG);
    EXPECT_EQ(session->StoreRememberMeToken(nullptr, nullptr), KPZ_E_INVALID_ARG);
    EXPECT_EQ(session->GetAuthOption(nullptr, nullptr), KPZ_E_INVALID_ARG);
}

} // namespace
} // namespace ZUC::Testing
