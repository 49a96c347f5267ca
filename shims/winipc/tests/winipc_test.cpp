#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "winerror/win_error.h"
#include "winipc/message_pipe.h"
#include "winipc/named_event.h"
#include "winipc/named_mutex.h"
#include "winipc/runtime_root.h"

namespace WinIpc {
namespace {

// Each test gets a runtime root of its own.
class WinIpcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/winipc-test-XXXXXX";
        root_ = ::mkdtemp(pattern);
        ::setenv("SEACLIENT_RUNTIME_DIR", root_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("SEACLIENT_RUNTIME_DIR");
        std::filesystem::remove_all(root_);
    }
    std::string root_;
};

TEST_F(WinIpcTest, RootMustBePrivateToThisUser)
{
    std::string path;
    EXPECT_EQ(runtimeRoot(path), 0u);
    EXPECT_EQ(path, root_);
    ::chmod(root_.c_str(), 0755);
    EXPECT_EQ(runtimeRoot(path), WinError::kAccessDenied);
}

TEST_F(WinIpcTest, NamesEncodeDistinctlyAndStayInsideTheRoot)
{
    const std::u16string names[] = {u"a",
                                    u"A",
                                    u"a.b",
                                    u"a%002Eb",
                                    u"../x",
                                    u"..",
                                    u"a/b",
                                    u"a\\b",
                                    std::u16string(260, u'x'),
                                    std::u16string(261, u'x'),
                                    std::u16string(60, u'/'),
                                    std::u16string(40, u'x') + u"/"};
    std::set<std::string> seen;
    for (const auto& name : names) {
        const std::string encoded = encodeName(name, ObjectKind::Event);
        EXPECT_TRUE(seen.insert(encoded).second) << encoded;
        for (const auto& part : std::filesystem::path(encoded)) {
            EXPECT_NE(part, "..");
            EXPECT_LE(part.string().size(), 210u);
        }
    }
    EXPECT_NE(encodeName(u"a", ObjectKind::Event), encodeName(u"a", ObjectKind::Mutex));
}

TEST_F(WinIpcTest, EventIsSharedByNameAndDiesWithItsLastHandle)
{
    std::unique_ptr<NamedEvent> missing;
    EXPECT_EQ(NamedEvent::open(u"flag", missing), WinError::kFileNotFound);

    std::unique_ptr<NamedEvent> a;
    ASSERT_EQ(NamedEvent::create(u"flag", true, false, a), 0u);
    std::unique_ptr<NamedEvent> b;
    ASSERT_EQ(NamedEvent::open(u"flag", b), 0u);
    EXPECT_EQ(b->wait(0), NamedEvent::WaitResult::Timeout);
    a->set();
    EXPECT_EQ(b->wait(0), NamedEvent::WaitResult::Signalled);
    EXPECT_EQ(b->wait(0), NamedEvent::WaitResult::Signalled); // manual reset stays set
    b.reset();
    a.reset();
    EXPECT_EQ(NamedEvent::open(u"flag", missing), WinError::kFileNotFound);
    ASSERT_EQ(NamedEvent::create(u"flag", true, false, a), 0u);
    EXPECT_EQ(a->wait(0), NamedEvent::WaitResult::Timeout); // a new event
}

TEST_F(WinIpcTest, AutoResetEventHandsOneSignalToOneWaiter)
{
    std::unique_ptr<NamedEvent> a;
    ASSERT_EQ(NamedEvent::create(u"auto", false, true, a), 0u);
    std::unique_ptr<NamedEvent> b;
    ASSERT_EQ(NamedEvent::open(u"auto", b), 0u);
    EXPECT_EQ(b->wait(0), NamedEvent::WaitResult::Signalled);
    EXPECT_EQ(a->wait(0), NamedEvent::WaitResult::Timeout);
}

TEST_F(WinIpcTest, SetWakesABlockedWaiter)
{
    std::unique_ptr<NamedEvent> event;
    ASSERT_EQ(NamedEvent::create(u"", true, false, event), 0u);
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event->set();
    });
    EXPECT_EQ(event->wait(kInfinite), NamedEvent::WaitResult::Signalled);
    setter.join();
}

TEST_F(WinIpcTest, MutexHandlesAreCountedAndGoneWithTheirHolders)
{
    bool exists = true;
    uint32_t handles = 9;
    EXPECT_EQ(NamedMutex::query(u"app", exists, handles), 0u);
    EXPECT_FALSE(exists);
    EXPECT_EQ(handles, 0u);
    std::unique_ptr<NamedMutex> first, second;
    ASSERT_EQ(NamedMutex::create(u"app", first), 0u);
    ASSERT_EQ(NamedMutex::create(u"app", second), 0u);
    NamedMutex::query(u"app", exists, handles);
    EXPECT_TRUE(exists);
    EXPECT_EQ(handles, 2u);
    first.reset();
    second.reset();
    NamedMutex::query(u"app", exists, handles);
    EXPECT_FALSE(exists);
}

class PipeTest : public WinIpcTest {
protected:
    void connectPair()
    {
        ASSERT_EQ(PipeServer::listen(u"P", 4, server_), 0u);
        ASSERT_EQ(MessagePipe::connect(u"P", client_), 0u);
        ASSERT_EQ(server_->accept(peer_, 1000), 0u);
    }
    std::unique_ptr<PipeServer> server_;
    std::unique_ptr<MessagePipe> client_;
    std::unique_ptr<MessagePipe> peer_;
};

TEST_F(PipeTest, MissingServerIsFileNotFound)
{
    std::unique_ptr<MessagePipe> client;
    EXPECT_EQ(MessagePipe::connect(u"P", client), WinError::kFileNotFound);
}

TEST_F(PipeTest, MessageLongerThanTheBufferKeepsItsRestForTheNextRead)
{
    connectPair();
    ASSERT_EQ(peer_->write("abcdefgh", 8, 1000), 0u);
    ASSERT_EQ(peer_->write("xy", 2, 1000), 0u);
    char buffer[5] = {};
    uint32_t got = 0;
    EXPECT_EQ(client_->read(buffer, 5, got, 1000), WinError::kMoreData);
    EXPECT_EQ(std::string(buffer, got), "abcde");
    EXPECT_EQ(client_->read(buffer, 5, got, 1000), 0u);
    EXPECT_EQ(std::string(buffer, got), "fgh");
    EXPECT_EQ(client_->read(buffer, 5, got, 1000), 0u);
    EXPECT_EQ(std::string(buffer, got), "xy");
}

TEST_F(PipeTest, LargeMessageTravelsWhole)
{
    connectPair();
    std::vector<char> message(1 << 20, 'q');
    std::thread writer([&] { EXPECT_EQ(peer_->write(message.data(), message.size(), 5000), 0u); });
    std::vector<char> buffer(1 << 20);
    uint32_t got = 0;
    EXPECT_EQ(client_->read(buffer.data(), buffer.size(), got, 5000), 0u);
    writer.join();
    EXPECT_EQ(got, message.size());
    EXPECT_EQ(buffer, message);
}

TEST_F(PipeTest, PeerClosingIsABrokenPipeAndAnOversizedLengthEndsTheConnection)
{
    connectPair();
    char buffer[8];
    uint32_t got = 0;
    peer_.reset();
    EXPECT_EQ(client_->read(buffer, 8, got, 1000), WinError::kBrokenPipe);

    // A peer of its own writes a length prefix beyond the limit.
    const int raw = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, server_->path().c_str());
    ASSERT_EQ(::connect(raw, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(server_->accept(peer_, 1000), 0u);
    const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    ASSERT_EQ(::send(raw, huge, 4, 0), 4);
    EXPECT_EQ(peer_->read(buffer, 8, got, 1000), WinError::kBrokenPipe);
    EXPECT_EQ(peer_->read(buffer, 8, got, 1000), WinError::kInvalidState);
    ::close(raw);
}

TEST_F(PipeTest, CancelEventEndsAWaitButDataAlreadyThereWins)
{
    connectPair();
    std::unique_ptr<NamedEvent> cancel;
    ASSERT_EQ(NamedEvent::create(u"cancel", true, false, cancel), 0u);
    char buffer[8];
    uint32_t got = 0;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cancel->set();
    });
    EXPECT_EQ(client_->read(buffer, 8, got, kInfinite, cancel.get()), WinError::kOperationAborted);
    setter.join();

    ASSERT_EQ(MessagePipe::connect(u"P", client_), 0u);
    ASSERT_EQ(server_->accept(peer_, 1000), 0u);
    ASSERT_EQ(peer_->write("ok", 2, 1000), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(client_->read(buffer, 8, got, kInfinite, cancel.get()), 0u);
    EXPECT_EQ(got, 2u);
}

TEST_F(PipeTest, FullBacklogIsBusy)
{
    ASSERT_EQ(PipeServer::listen(u"P", 0, server_), 0u);
    std::vector<std::unique_ptr<MessagePipe>> held;
    uint32_t result = 0;
    for (int i = 0; i < 8 && result == 0; ++i) {
        std::unique_ptr<MessagePipe> client;
        result = MessagePipe::connect(u"P", client);
        held.push_back(std::move(client));
    }
    EXPECT_EQ(result, WinError::kPipeBusy);
}

} // namespace
} // namespace WinIpc
