#include "assetpipeline/asset_client.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "cstdmf/log.h"
#include "cstdmf/tests/capture_sink.h"

namespace {

using ZU::AssetClient;
using ZU::AssetPipe::ClientMessageType;
using ZU::AssetPipe::ClientRequest;
using ZU::AssetPipe::ClientResponse;

AssetClient::Settings settings(bool AssetClient::Settings::*flag)
{
    AssetClient::Settings s;
    if (flag)
        s.*flag = true;
    return s;
}

class AssetClientTest : public ::testing::Test {
protected:
    void SetUp() override { Logging::appLogger().addSink(sink_, Logging::Level::Trace, "%v"); }
    void TearDown() override { Logging::appLogger().removeSink(sink_); }

    // Waits until n threads block in a request.
    static void awaitWaiters(const AssetClient& client, int n)
    {
        while (client.waitingThreads() < n)
            std::this_thread::yield();
    }

    std::shared_ptr<Logging::testing::CaptureSink> sink_ = std::make_shared<Logging::testing::CaptureSink>();
};

TEST_F(AssetClientTest, DisabledClientAnswersItselfAndSendsNothing)
{
    AssetClient client(settings(&AssetClient::Settings::disabled));
    const ClientResponse response = client.requestAsset("a.dds", true);
    EXPECT_EQ(response.result, 6);
    EXPECT_EQ(response.path, "a.dds");
    client.sendReady();
    EXPECT_FALSE(client.takeRequest(std::chrono::milliseconds(0)));
    EXPECT_EQ(sink_->lines(), "");
}

TEST_F(AssetClientTest, LockedClientRefusesAssetsButStillSendsReady)
{
    AssetClient client(settings(&AssetClient::Settings::locked));
    const ClientResponse response = client.requestAsset("a.dds", false);
    EXPECT_EQ(response.result, 6);
    EXPECT_EQ(response.path, "a.dds");
    EXPECT_EQ(sink_->lines(), "Tried to request asset a.dds from a locked asset server.\n");
    EXPECT_FALSE(client.takeRequest(std::chrono::milliseconds(0)));

    std::thread peer([&] {
        const auto request = client.takeRequest(std::chrono::seconds(10));
        ASSERT_TRUE(request);
        EXPECT_EQ(request->type, ClientMessageType::Ready);
        EXPECT_TRUE(request->blocking);
        awaitWaiters(client, 1);
        EXPECT_TRUE(client.deliverAnswer(ClientMessageType::Ready, "", 0, ""));
    });
    client.sendReady();
    peer.join();
}

TEST_F(AssetClientTest, NonBlockingRequestIsQueuedAndNotWaitedFor)
{
    AssetClient client(settings(&AssetClient::Settings::supportsRedirection));
    const ClientResponse response = client.requestAsset("content/GameParams.data", false);
    EXPECT_EQ(response.result, 5);
    EXPECT_EQ(response.path, "content/GameParams.data");
    const auto request = client.takeRequest(std::chrono::milliseconds(0));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->name, "content/GameParams.data");
    EXPECT_FALSE(request->blocking);
    // A late answer finds nobody waiting.
    EXPECT_FALSE(client.deliverAnswer(ClientMessageType::AssetRequest, "content/GameParams.data", 0, "other"));
}

TEST_F(AssetClientTest, IdenticalConcurrentBlockingRequestsShareOneAnswer)
{
    AssetClient client(settings(&AssetClient::Settings::supportsRedirection));
    ClientResponse first;
    ClientResponse second;
    std::thread a([&] { first = client.requestAsset("content/assets.bin", true); });
    std::thread b([&] { second = client.requestAsset("content/assets.bin", true); });
    awaitWaiters(client, 2);
    // Each call queued its own copy of the request.
    EXPECT_TRUE(client.takeRequest(std::chrono::milliseconds(0)));
    EXPECT_TRUE(client.takeRequest(std::chrono::milliseconds(0)));
    EXPECT_FALSE(client.takeRequest(std::chrono::milliseconds(0)));
    EXPECT_TRUE(client.deliverAnswer(ClientMessageType::AssetRequest, "content/assets.bin", 3, "cache/assets.bin"));
    EXPECT_FALSE(client.deliverAnswer(ClientMessageType::AssetRequest, "content/assets.bin", 3, "cache/assets.bin"));
    a.join();
    b.join();
    EXPECT_EQ(first.result, 3);
    EXPECT_EQ(first.path, "cache/assets.bin");
    EXPECT_EQ(second.result, 3);
    EXPECT_EQ(second.path, "cache/assets.bin");
    EXPECT_EQ(client.waitingThreads(), 0);
}

TEST_F(AssetClientTest, EmptyAnswerPathMeansTheRequestedName)
{
    AssetClient client({});
    ClientResponse response;
    std::thread requester([&] { response = client.requestAsset("maps/x.bin", true); });
    awaitWaiters(client, 1);
    EXPECT_TRUE(client.deliverAnswer(ClientMessageType::AssetRequest, "maps/x.bin", 0, ""));
    requester.join();
    EXPECT_EQ(response.result, 0);
    EXPECT_EQ(response.path, "maps/x.bin");
}

TEST_F(AssetClientTest, RedirectionWithoutTheCapabilityEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AssetClient client({});
            std::thread peer([&] {
                while (client.waitingThreads() < 1)
                    std::this_thread::yield();
                client.deliverAnswer(ClientMessageType::AssetRequest, "a.dds", 0, "cache/a.dds");
            });
            peer.detach();
            client.requestAsset("a.dds", true);
        },
        ::testing::ExitedWithCode(255), "attempted to redirect a file read operation");
}

TEST_F(AssetClientTest, RequestLogNamesEveryRequest)
{
    char pattern[] = "/tmp/asset_client_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path logPath = std::filesystem::path(pattern) / "requests.log";
    {
        AssetClient::Settings logged;
        logged.requestLogPath = logPath.string();
        AssetClient client(logged);
        client.requestAsset("a.dds", false);
        std::thread peer([&] {
            client.takeRequest(std::chrono::seconds(10));
            client.takeRequest(std::chrono::seconds(10));
            awaitWaiters(client, 1);
            client.deliverAnswer(ClientMessageType::Ready, "", 0, "");
        });
        client.sendReady();
        peer.join();
    }
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "a.dds\n:Ready (blocking)\n");
    std::filesystem::remove_all(pattern);
}

TEST_F(AssetClientTest, RequestDescriptions)
{
    const std::pair<ClientMessageType, const char*> cases[] = {
        {ClientMessageType::AssetRequest, "x/y.dds"}, {ClientMessageType::Lock, ":Lock"},
        {ClientMessageType::Unlock, ":Unlock"},       {ClientMessageType::Ready, ":Ready"},
        {ClientMessageType::Identify, ":Identify"},   {static_cast<ClientMessageType>(9), ":Unknown"},
    };
    for (const auto& [type, description] : cases)
        EXPECT_EQ((ClientRequest{type, "x/y.dds", false}.getDescription()), description);
    const auto records = sink_->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Critical);
    EXPECT_EQ(records[0].text,
              "ZU::AssetPipe::ClientRequest::getDescription: Unhandled AssetPipe::ClientMessageType 9\n");
}

} // namespace
