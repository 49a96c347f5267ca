#include "network/machine_daemon.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cstdmf/memory_istream.h"
#include "cstdmf/memory_ostream.h"
#include "tcp_test_support.h"
#include "test_support.h"

namespace OV {
namespace {

using Mercury::testing::Fd;
using Mercury::testing::LoopbackListener;
using Mercury::testing::readExactly;
using Mercury::testing::ScopedCapture;
using Mercury::testing::sendAll;

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

std::string frame(const std::string& body)
{
    const auto n = static_cast<uint32_t>(body.size());
    return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + body;
}

// Reads one framed request and answers it as script says, on its own thread.
class FakeDaemon {
public:
    using Script = std::function<void(int fd, const std::string& request)>;

    explicit FakeDaemon(Script script)
        : thread_([this, script] {
              Fd peer = listener_.accept();
              if (peer.get() < 0)
                  return;
              const std::string header = readExactly(peer.get(), 4);
              if (header.size() < 4)
                  return;
              const auto* b = reinterpret_cast<const uint8_t*>(header.data());
              const uint32_t n = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
              request_ = readExactly(peer.get(), n);
              script(peer.get(), request_);
          })
    {
    }
    ~FakeDaemon()
    {
        if (thread_.joinable())
            thread_.join();
    }

    uint16_t port() const { return listener_.port(); }
    // The request packet's first message.
    std::unique_ptr<MachineGuardMessage> request()
    {
        thread_.join();
        MGMPacket packet;
        MemoryIStream in(request_.data(), static_cast<int32_t>(request_.size()));
        packet.read(in);
        in.finish();
        if (packet.size() == 0)
            return nullptr;
        MemoryOStream copy;
        packet.message(0).seqSent = false;
        packet.message(0).writeImpl(copy);
        packet.message(0).writeExtension(copy);
        return MachineGuardMessage::create(copy);
    }

private:
    LoopbackListener listener_;
    std::string request_;
    std::thread thread_;
};

// A reply packet of one process message carrying seq.
std::string processReply(const std::string& request, bool sameSeq = true, uint8_t extraFlags = 0)
{
    MGMPacket in;
    MemoryIStream stream(request.data(), static_cast<int32_t>(request.size()));
    in.read(stream);
    stream.finish();
    ProcessMessage reply;
    reply.seq = static_cast<uint16_t>(in.message(0).seq + (sameSeq ? 0 : 1));
    reply.flags |= extraFlags;
    reply.name = "daemon";
    MGMPacket packet;
    packet.append(&reply, false);
    MemoryOStream out;
    packet.write(out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.size()));
}

class Counting : public MachineGuardMessage::ReplyHandler {
public:
    bool onUnhandledMsg(MachineGuardMessage&, uint32_t) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

TEST(MachineDaemon, EmptyNameSendsNothing)
{
    OVMachineDNetwork link(kLoopback, 1);
    EXPECT_EQ(link.announceProcess(Mercury::Address::ipv4(127, 0, 0, 1, 5000), "", 1, true), 0);
}

TEST(MachineDaemon, RegistrationIsAnsweredByAProcessMessage)
{
    FakeDaemon daemon([](int fd, const std::string& request) { sendAll(fd, frame(processReply(request))); });
    OVMachineDNetwork link(kLoopback, daemon.port());
    EXPECT_EQ(link.announceProcess(Mercury::Address::ipv4(127, 0, 0, 1, 20013), "client", 42, true), 0);
    auto request = daemon.request();
    auto* process = dynamic_cast<ProcessMessage*>(request.get());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->type, ProcessMessage::REGISTER);
    EXPECT_EQ(process->name, "client");
    EXPECT_EQ(process->id, 42);
    EXPECT_EQ(ntohs(process->port), 20013);
    EXPECT_EQ(process->extensionWords[0], 2);
    EXPECT_EQ(process->extensionWords[1], 4);
}

TEST(MachineDaemon, RepliesWithoutAMatchingProcessMessageGiveMinusOne)
{
    struct Case {
        const char* name;
        bool sameSeq;
        uint8_t flags;
        const char* log;
    };
    const Case cases[] = {
        {"other seq", false, 0, "Bad seq ("},
        {"not understood", true, MachineGuardMessage::FLAG_MESSAGE_NOT_UNDERSTOOD, "did not understand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDaemon daemon([&c](int fd, const std::string& request) {
            sendAll(fd, frame(processReply(request, c.sameSeq, c.flags)));
        });
        OVMachineDNetwork link(kLoopback, daemon.port());
        ScopedCapture capture;
        EXPECT_EQ(link.announceProcess(Mercury::Address::ipv4(127, 0, 0, 1, 1), "client", 1, false), -1);
        EXPECT_EQ(capture.matching(c.log).size(), 1u);
    }
    // An empty reply frame is a successful query with nothing in it.
    FakeDaemon empty([](int fd, const std::string&) { sendAll(fd, frame("")); });
    OVMachineDNetwork link(kLoopback, empty.port());
    ResetMessage reset;
    Counting handler;
    EXPECT_EQ(link.queryHostWithMessageFromSource(kLoopback, reset, kLoopback, &handler), Mercury::REASON_SUCCESS);
    EXPECT_EQ(handler.calls, 0);

    // A reply cut inside its packet header is dropped.
    FakeDaemon cut([](int fd, const std::string&) { sendAll(fd, frame(std::string("\x00\x00", 2))); });
    OVMachineDNetwork cutLink(kLoopback, cut.port());
    ScopedCapture capture;
    EXPECT_EQ(cutLink.queryHostWithMessageFromSource(kLoopback, reset, kLoopback, &handler),
              Mercury::REASON_GENERAL_NETWORK);
    EXPECT_EQ(capture.matching("Dropping bad MGMPacket from 127.0.0.1:0").size(), 1u);
}

TEST(MachineDaemon, SilentDaemonTimesOutAndAClosingOneFails)
{
    {
        FakeDaemon silent(
            [](int, const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(1300)); });
        OVMachineDNetwork link(kLoopback, silent.port());
        ResetMessage reset;
        ScopedCapture capture;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(link.queryHostWithMessageFromSource(kLoopback, reset, kLoopback, nullptr),
                  Mercury::REASON_TIMER_EXPIRED);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
        EXPECT_EQ(capture.matching("TransportWrapper::waitUntilReadyToRecv: Timed out!").size(), 1u);
        EXPECT_EQ(capture.matching("TransportWrapper::doSendAndRecv: Failed to receive").size(), 1u);
        EXPECT_EQ(capture.matching("Failed to query MGM via OVMachineD at 127.0.0.1:0").size(), 1u);
    }
    FakeDaemon closing([](int, const std::string&) {});
    OVMachineDNetwork link(kLoopback, closing.port());
    ResetMessage reset;
    EXPECT_EQ(link.queryHostWithMessageFromSource(kLoopback, reset, kLoopback, nullptr),
              Mercury::REASON_GENERAL_NETWORK);

    const uint16_t refused = Mercury::testing::refusingAddress().hostPort();
    OVMachineDNetwork nobody(kLoopback, refused);
    ScopedCapture capture;
    EXPECT_EQ(nobody.queryHostWithMessageFromSource(kLoopback, reset, kLoopback, nullptr),
              Mercury::REASON_GENERAL_NETWORK);
    EXPECT_EQ(capture.matching("Failed to create TCP connection to 127.0.0.1:" + std::to_string(refused)).size(), 1u);
}

// Counts the sizes of the sends made through it.
class CountingEndpoint final : public Endpoint {
public:
    int implSend(const void* data, size_t size) override
    {
        sends.push_back(size);
        return Endpoint::implSend(data, size);
    }
    std::vector<size_t> sends;
};

TEST(MachineDaemon, LargeBodiesMoveInBoundedSends)
{
    LoopbackListener listener;
    auto endpoint = std::make_unique<CountingEndpoint>();
    CountingEndpoint* counting = endpoint.get();
    endpoint->socket(SOCK_STREAM, Mercury::IPV4);
    ASSERT_EQ(endpoint->connect(listener.address()), 0);
    Fd peer = listener.accept();
    std::string received;
    std::thread reader([&] {
        received = readExactly(peer.get(), 4 + 70000);
        sendAll(peer.get(), frame(std::string(70000, 'r')));
    });
    TCPTransportWrapper wrapper(std::move(endpoint));
    const std::string body(70000, 'b');
    wrapper.buffer().addBlob(body.data(), static_cast<int32_t>(body.size()));
    EXPECT_EQ(wrapper.sendAndRecv(), Mercury::REASON_SUCCESS);
    reader.join();
    EXPECT_EQ(received, frame(body));
    EXPECT_EQ(wrapper.buffer().size(), 70000);
    ASSERT_GE(counting->sends.size(), 4u);
    EXPECT_EQ(counting->sends[0], 4u);
    size_t total = 0;
    for (size_t i = 1; i < counting->sends.size(); ++i) {
        EXPECT_LE(counting->sends[i], size_t{32678});
        total += counting->sends[i];
    }
    EXPECT_EQ(total, 70000u);
}

} // namespace
} // namespace OV
