// The public adapters over the inner API, against the scripted game center.
#include "kpz_api/public_api.h"

#include <future>

#include "game_center_fixture.h"

namespace ZUC::Testing {
namespace {

struct Token : IKPZAuthTokenCallback {
    void onAuthToken(int32_t status, const KPZAuthToken* token, KPZResult code) override
    {
        std::lock_guard lock(mutex);
        seen.push_back(std::to_string(status) + ":" + std::to_string(code) + ":" + Err::toUtf8(token->token));
        changed.notify_all();
    }
    std::vector<std::string> waitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return seen.size() >= count; });
        return seen;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> seen;
};

class PublicApiTest : public ControllerTest {
protected:
    void TearDown() override
    {
        if (m_api) {
            m_api->Release();
        }
        ControllerTest::TearDown();
    }
    KPZ::KPZApi& api()
    {
        if (!m_api) {
            m_api = new KPZ::KPZApi(kFolder);
            m_api->init({0, nullptr});
        }
        return *m_api;
    }

    KPZ::KPZApi* m_api = nullptr;
};

TEST_F(PublicApiTest, OutRecordsAreWrittenWholeAlsoOnFailure)
{
    char16_t id[256];
    std::fill(std::begin(id), std::end(id), u'?');
    EXPECT_EQ(api().GetHardwareId(id), KPZ_E_NOT_INITIALIZED);
    EXPECT_TRUE(std::all_of(std::begin(id), std::end(id), [](char16_t c) { return c == 0; }));
    EXPECT_EQ(api().GetHardwareId(nullptr), KPZ_E_NOT_INITIALIZED);
    KPZPrepareRequest request{0, 0};
    EXPECT_EQ(api().Prepare(&request), KPZ_S_OK);
    EXPECT_EQ(api().GetHardwareId(nullptr), KPZ_E_NOT_INITIALIZED); // never ready for interaction
    IKPZGameClient* client = nullptr;
    IKPZGameClient* again = nullptr;
    EXPECT_EQ(api().GetGameClient(nullptr), KPZ_S_OK);
    EXPECT_EQ(api().GetGameClient(&client), KPZ_S_OK);
    EXPECT_EQ(api().GetGameClient(&again), KPZ_S_OK);
    EXPECT_EQ(client, again);
    EXPECT_EQ(api().gameFolder(), kFolder);
}

TEST_F(PublicApiTest, AnyNonZeroMayActActs)
{
    installGameCenter();
    runGameCenter();
    m_center->importStatus = 3;
    KPZPrepareRequest request{2, 7};
    EXPECT_EQ(api().Prepare(&request), KPZ_E_IMPORT_STARTED);
}

TEST_F(PublicApiTest, ListsCopyOnlyTheReportedEntriesAndTokensArriveThroughTheWrapper)
{
    installGameCenter();
    runGameCenter();
    KPZPrepareRequest request{4, 0};
    ASSERT_EQ(api().Prepare(&request), KPZ_S_OK);
    m_center->info.installedParts = {u"base"};
    IKPZGameClient* client = nullptr;
    ASSERT_EQ(api().GetGameClient(&client), KPZ_S_OK);
    char16_t parts[2][32] = {{u'?'}, {u'?'}};
    uint32_t count = 0;
    EXPECT_EQ(client->GetInstalledParts(parts, 0, &count), KPZ_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(parts[0][0], u'?');
    EXPECT_EQ(client->GetInstalledParts(parts, 2, &count), KPZ_S_OK);
    EXPECT_EQ(std::u16string(parts[0]), u"base");
    EXPECT_EQ(parts[1][0], u'?');

    IKPZLoginSession* session = nullptr;
    ASSERT_EQ(api().GetKPZLoginSession(&session), KPZ_S_OK);
    Token token;
    EXPECT_EQ(session->GenerateAuthTokenAsync(nullptr), KPZ_E_INVALID_ARG);
    EXPECT_EQ(session->GenerateAuthTokenAsync(&token), KPZ_S_OK);
    EXPECT_EQ(token.waitFor(2), (std::vector<std::string>{"1:0:", "2:0:token-text"}));
}

} // namespace
} // namespace ZUC::Testing
