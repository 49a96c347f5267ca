// The flat bindings over the process-global object. The game folder of that
// object is found from this binary's own folder, which the test marks.
#include "game_center_fixture.h"
#include "kpz_api/kpz_api.h"

namespace ZUC::Testing {
namespace {

class BindingsTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        const fs::path binaryFolder = std::string(Err::toUtf8(KPZ::getLibraryPath()));
        std::ofstream(binaryFolder.parent_path() / "game_info.xml") << "<game/>\n";
    }
    void TearDown() override
    {
        binding_KPZApiFreeGlobalInstance();
        ControllerTest::TearDown();
    }
};

TEST_F(BindingsTest, TheGlobalObjectIsCreatedOnceAtATime)
{
    KPZPrepareRequest request{0, 0};
    int32_t value = 0;
    EXPECT_EQ(binding_KPZApiPrepare(&request), KPZ_E_CRITICAL);
    EXPECT_EQ(binding_KPZApiGetPublication(&value), KPZ_E_CRITICAL);
    EXPECT_EQ(binding_KPZApiOpenGame(), KPZ_E_CRITICAL);
    EXPECT_EQ(binding_KPZApiFreeGlobalInstance(), KPZ_E_CRITICAL);
    EXPECT_EQ(binding_KPZApiCreateGlobalInstance(KPZ_API_VERSION + 1), KPZ_E_VERSION_INCOMPATIBLE);
    EXPECT_EQ(binding_KPZApiCreateGlobalInstance(KPZ_API_VERSION), KPZ_S_OK);
    EXPECT_EQ(binding_KPZApiCreateGlobalInstance(KPZ_API_VERSION), KPZ_E_CRITICAL);
    EXPECT_EQ(binding_KPZApiPrepare(&request), KPZ_S_OK);
    EXPECT_EQ(binding_KPZApiGetPublication(&value), KPZ_S_OK);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(binding_KPZApiFreeGlobalInstance(), KPZ_S_OK);
    EXPECT_EQ(binding_KPZApiCreateGlobalInstanceEx(KPZ_API_VERSION, nullptr), KPZ_S_OK);
    EXPECT_EQ(binding_KPZApiGetPublication(&value), KPZ_E_NOT_INITIALIZED);
    EXPECT_EQ(binding_KPZApiTakeLog(nullptr), KPZ_E_INVALID_ARG);
    EXPECT_EQ(binding_KPZApiGetProductPurchaseStatus(nullptr), KPZ_E_INVALID_ARG);
}

TEST_F(BindingsTest, CellsFollowTheRequests)
{
    installGameCenter();
    runGameCenter();
    ASSERT_EQ(binding_KPZApiCreateGlobalInstance(KPZ_API_VERSION), KPZ_S_OK);
    KPZPrepareRequest request{4, 0};
    ASSERT_EQ(binding_KPZApiPrepare(&request), KPZ_S_OK);

    KPZResult purchase = 0;
    ASSERT_EQ(binding_KPZApiPurchaseProductAsync(u"shop", u"ship", nullptr), KPZ_S_OK);
    EXPECT_EQ(binding_KPZApiGetProductPurchaseStatus(&purchase), KPZ_S_OK);
    EXPECT_EQ(purchase, KPZ_E_ASYNC_PENDING);
    m_center->storeStatus = 2;
    ASSERT_TRUE(m_center->answerStore(1));
    for (int i = 0; i < 500 && purchase == KPZ_E_ASYNC_PENDING; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        binding_KPZApiGetProductPurchaseStatus(&purchase);
    }
    EXPECT_EQ(purchase, KPZ_E_CANCELLED);

    int32_t status = -1;
    KPZAuthToken token{};
    KPZResult code = 0;
    m_center->holdTokens = true;
    ASSERT_EQ(binding_KPZApiGenerateAuthTokenAsync(), KPZ_S_OK);
    EXPECT_EQ(binding_KPZApiGetGenerateAuthTokenStatus(&status, nullptr, nullptr), KPZ_S_OK);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(binding_KPZApiGenerateAuthTokenAsync(), KPZ_E_ASYNC_PENDING);
    ASSERT_TRUE(m_center->releaseToken());
    for (int i = 0; i < 500 && status == 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        binding_KPZApiGetGenerateAuthTokenStatus(&status, &token, &code);
    }
    EXPECT_EQ(status, 2);
    EXPECT_EQ(code, KPZ_S_OK);
    EXPECT_EQ(std::u16string(token.token), u"token-text");

    // A cancelled request may report after a newer one started; its result
    // never reaches the newer cell.
    ASSERT_EQ(binding_KPZApiGenerateAuthTokenAsync(), KPZ_S_OK);
    EXPECT_EQ(binding_KPZApiCancelAuthTokenAsync(), KPZ_S_OK);
    ASSERT_EQ(binding_KPZApiGenerateAuthTokenAsync(), KPZ_S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(binding_KPZApiGetGenerateAuthTokenStatus(&status, nullptr, &code), KPZ_S_OK);
    EXPECT_EQ(status, 1);
    m_center->answerStore(0);
    m_center->releaseToken();
    m_center->releaseToken();
}

TEST_F(BindingsTest, TheLogSinkHandsItsTextOutInPieces)
{
    installGameCenter();
    runGameCenter();
    std::vector<char16_t> buffer(10240, u'?');
    ASSERT_EQ(binding_KPZApiTakeLog(buffer.data()), KPZ_S_OK); // whatever earlier tests left
    ASSERT_EQ(binding_KPZApiCreateGlobalInstance(KPZ_API_VERSION), KPZ_S_OK);
    m_center->importStatus = 3;
    m_center->importMessage = std::u16string(10000, u'a') + std::u16string(5000, u'b');
    KPZPrepareRequest request{2, 0};
    EXPECT_EQ(binding_KPZApiPrepare(&request), KPZ_E_GAME_NOT_IMPORTED);
    ASSERT_EQ(binding_KPZApiTakeLog(buffer.data()), KPZ_S_OK);
    const std::u16string first(buffer.data());
    EXPECT_EQ(first.size(), 10239u);
    EXPECT_EQ(first.substr(9999, 2), u"ab");
    ASSERT_EQ(binding_KPZApiTakeLog(buffer.data()), KPZ_S_OK);
    EXPECT_EQ(std::u16string(buffer.data()), std::u16string(4761, u'b'));
}

} // namespace
} // namespace ZUC::Testing
