// The in-game store and premium spectate against the scripted game center.
#include <atomic>
#include <future>

#include "game_center_fixture.h"
#include "kpz_api/inner_api.h"
#include "system/text.h"

namespace ZUC::Testing {
namespace {

// Results delivered to a store callback, by context.
struct Results {
    static void record(void* context, KPZResult result)
    {
        auto* self = static_cast<Results*>(context);
        std::lock_guard lock(self->mutex);
        self->results.push_back(result);
        self->changed.notify_all();
    }
    std::vector<KPZResult> waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, timeout, [&] { return results.size() >= count; });
        return results;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<KPZResult> results;
};

struct Closed : IPremiumSpectateCallback {
    void onClosed(KPZResult result) override { promise.set_value(result); }
    std::promise<KPZResult> promise;
};

class StoreSpectateTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        installGameCenter();
        runGameCenter();
        m_api = new ZUCApi(kFolder);
        m_api->impl().init({0, nullptr});
        KPZPrepareRequest request{4, 0};
        EXPECT_EQ(m_api->Prepare(&request), KPZ_S_OK);
        ASSERT_EQ(m_api->GetInGameStore(&m_store), KPZ_S_OK);
        ASSERT_EQ(m_api->GetPremiumSpectate(&m_spectate), KPZ_S_OK);
        m_setUpCalls = m_center->taken();
    }
    void TearDown() override
    {
        if (m_api) {
            m_api->Release();
        }
        m_center->answerStore(0); // lets the game center's side of what is left end
        ControllerTest::TearDown();
    }
    // The calls the game center saw, without the gate's version checks.
    std::string storeCalls()
    {
        std::string calls = m_center->taken();
        for (size_t at; (at = calls.find("CheckApiVersion 24.0.1.432; ")) != std::string::npos;) {
            calls.erase(at, 28);
        }
        return calls;
    }

    std::string m_setUpCalls;
    ZUCApi* m_api = nullptr;
    IInGameStore* m_store = nullptr;
    IPremiumSpectate* m_spectate = nullptr;
};

TEST_F(StoreSpectateTest, OnePurchaseAtATimeWhileAStorefrontMayOpen)
{
    Results purchase, second, storefront;
    EXPECT_EQ(m_store->PurchaseProductAsync(u"shop", nullptr, nullptr, &Results::record, &purchase), KPZ_E_INVALID_ARG);
    EXPECT_EQ(m_store->PurchaseProductAsync(u"shop", u"ship", nullptr, &Results::record, &purchase), KPZ_S_OK);
    EXPECT_EQ(m_store->PurchaseProductAsync(u"shop", u"ship", u"en", &Results::record, &second), KPZ_E_ASYNC_PENDING);
    EXPECT_EQ(m_store->OpenStorefront(u"shop", u"en", &Results::record, &storefront), KPZ_S_OK);
    m_center->storeStatus = 4; // a network error is not told apart
    ASSERT_TRUE(m_center->answerStore(2));
    EXPECT_EQ(purchase.waitFor(1), std::vector<KPZResult>{KPZ_E_UNSPECIFIED});
    EXPECT_EQ(storefront.waitFor(1), std::vector<KPZResult>{KPZ_E_UNSPECIFIED});
    EXPECT_TRUE(second.waitFor(1, std::chrono::milliseconds(100)).empty());
    EXPECT_EQ(storeCalls(), "PurchaseItem shop/ship/ x1 overlay 0; OpenStorefront shop/en overlay 0; ");

    m_center->storeStatus = 1;
    EXPECT_EQ(m_store->PurchaseProductAsync(u"shop", u"ship", nullptr, nullptr, nullptr), KPZ_S_OK);
    ASSERT_TRUE(m_center->answerStore(1));
}

TEST_F(StoreSpectateTest, CancellingAPurchaseReportsItAborted)
{
    Results purchase;
    EXPECT_EQ(m_store->CancelProductPurchase(), KPZ_S_OK);
    EXPECT_EQ(m_store->PurchaseProductAsync(u"shop", u"ship", nullptr, &Results::record, &purchase), KPZ_S_OK);
    EXPECT_EQ(m_store->CancelProductPurchase(), KPZ_S_OK);
    EXPECT_EQ(purchase.waitFor(1), std::vector<KPZResult>{KPZ_E_ABORTED});
    EXPECT_EQ(m_store->PurchaseProductAsync(u"shop", u"ship", nullptr, nullptr, nullptr), KPZ_S_OK);
    ASSERT_TRUE(m_center->answerStore(1)); // the cancelled one may not have reached the game center
}

TEST_F(StoreSpectateTest, SpectateWithoutOverlayAndItsOutcomes)
{
    EXPECT_EQ(m_spectate->Close(), KPZ_S_OK);
    EXPECT_EQ(m_spectate->Open(nullptr), KPZ_S_OK);
    EXPECT_EQ(m_spectate->Open(nullptr), KPZ_E_ASYNC_PENDING);
    EXPECT_EQ(m_spectate->Close(), KPZ_S_OK);
    Closed closed;
    auto result = closed.promise.get_future();
    m_center->spectateResult = false;
    EXPECT_EQ(m_spectate->Open(&closed), KPZ_S_OK);
    ASSERT_TRUE(m_center->answerStore(2));
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), KPZ_E_UNSPECIFIED);
    EXPECT_NE(storeCalls().find("OpenPremiumSpectate overlay 0 unused; "), std::string::npos);
}

// With the overlay module the game center names loaded at the start, the
// requests carry its id and spectate uses it when it is ready.
class StoreSpectateOverlayTest : public StoreSpectateTest {
protected:
    void SetUp() override
    {
        ::setenv("FAKE_OVERLAY_PREPARE_RESULT", "0", 1);
        m_center->overlayPath = Text::toUtf16(FAKE_OVERLAY);
        StoreSpectateTest::SetUp();
    }
    void TearDown() override
    {
        StoreSpectateTest::TearDown();
        ::unsetenv("FAKE_OVERLAY_PREPARE_RESULT");
    }
};

TEST_F(StoreSpectateOverlayTest, RequestsCarryTheOverlayOfTheInstance)
{
    EXPECT_EQ(m_spectate->Open(nullptr), KPZ_S_OK);
    EXPECT_EQ(m_store->OpenStorefront(u"shop", nullptr, nullptr, nullptr), KPZ_S_OK);
    ASSERT_TRUE(m_center->answerStore(2));
    std::string calls = m_setUpCalls + storeCalls();
    for (int i = 0; i < 500 && calls.find("ReportOverlayInitResult 0; ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the report is not awaited
        calls += storeCalls();
    }
    EXPECT_NE(calls.find("ReportOverlayInitResult 0; "), std::string::npos) << calls;
    EXPECT_NE(calls.find("OpenPremiumSpectate overlay 1234605616436508552 use; "), std::string::npos) << calls;
    EXPECT_NE(calls.find("OpenStorefront shop/ overlay 1234605616436508552; "), std::string::npos) << calls;
}

// Releasing with every kind in flight: the processor stops its workers and no
// completion runs against the destroyed parts.
TEST_F(StoreSpectateTest, ReleaseWithRequestsInFlight)
{
    Results purchase, storefront;
    Closed closed;
    EXPECT_EQ(m_store->PurchaseProductAsync(u"shop", u"ship", nullptr, &Results::record, &purchase), KPZ_S_OK);
    EXPECT_EQ(m_store->OpenStorefront(u"shop", nullptr, &Results::record, &storefront), KPZ_S_OK);
    EXPECT_EQ(m_spectate->Open(&closed), KPZ_S_OK);
    ASSERT_TRUE(m_center->answerStore(0));
    // The game center answers whatever reached it while the release runs;
    // the requests that never reach it are answered by TearDown.
    std::thread answering([&] { m_center->answerStore(0); });
    m_api->Release();
    m_api = nullptr;
    answering.join();
    // Whatever was delivered came once; nothing came after the release.
    EXPECT_LE(purchase.waitFor(2, std::chrono::milliseconds(100)).size(), 1u);
    EXPECT_LE(storefront.waitFor(2, std::chrono::milliseconds(1)).size(), 1u);
}

} // namespace
} // namespace ZUC::Testing
