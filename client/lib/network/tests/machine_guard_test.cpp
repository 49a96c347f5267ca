#include "network/machine_guard.h"

#include <gtest/gtest.h>

#include <string>

#include "cstdmf/memory_istream.h"
#include "cstdmf/memory_ostream.h"
#include "test_support.h"

namespace OV {
namespace {

using Mercury::testing::ScopedCapture;

std::string bytesOf(const MemoryOStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.data()), static_cast<size_t>(stream.size()));
}

std::string writeMessage(MachineGuardMessage& message)
{
    MemoryOStream out;
    message.writeImpl(out);
    message.writeExtension(out);
    return bytesOf(out);
}

std::unique_ptr<MachineGuardMessage> readMessage(const std::string& bytes)
{
    MemoryIStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    auto message = MachineGuardMessage::create(in);
    in.finish();
    return message;
}

// A packet holding the given message bytes, each behind its 2-byte length.
std::string packetOf(const std::vector<std::string>& messages)
{
    std::string packet("\x00\x00\x00\x00\x00", 5);
    for (const std::string& message : messages)
        packet += std::string{char(message.size()), char(message.size() >> 8)} + message;
    return packet;
}

TEST(MachineGuard, SequenceNumbersSkipZeroAndWrapAfter65534)
{
    MachineGuardMessage::seedSequence(65532);
    std::vector<uint16_t> seqs;
    for (int i = 0; i < 4; ++i)
        seqs.push_back(ResetMessage().seq);
    EXPECT_EQ(seqs, (std::vector<uint16_t>{65533, 65534, 1, 2}));
}

TEST(MachineGuard, SecondWriteTakesANewNumberUnlessTold)
{
    PidMessage message;
    const uint16_t first = message.seq;
    writeMessage(message);
    EXPECT_EQ(message.seq, first);
    writeMessage(message);
    EXPECT_NE(message.seq, first);
    message.flags |= MachineGuardMessage::FLAG_NO_SEQ_REFRESH;
    const uint16_t kept = message.seq;
    writeMessage(message);
    EXPECT_EQ(message.seq, kept);
}

TEST(MachineGuard, TextsUseTheShortOrLongPrefix)
{
    for (const auto& [length, prefix] :
         {std::pair{size_t{254}, std::string("\xFE", 1)}, std::pair{size_t{255}, std::string("\xFF\xFF\x00\x00", 4)}}) {
        MachinePlatformMessage message;
        message.platform = std::string(length, 'p');
        const std::string bytes = writeMessage(message);
        EXPECT_EQ(bytes.substr(4, prefix.size()), prefix);
        auto back = readMessage(bytes);
        EXPECT_EQ(static_cast<MachinePlatformMessage&>(*back).platform, message.platform);
    }
}

TEST(MachineGuard, ProcessMessageCarriesItsExtension)
{
    ProcessMessage message;
    message.type = ProcessMessage::REGISTER;
    message.uid = 0x00120034;
    message.pid = 0x00560078;
    message.port = 0x3412;
    message.id = 7;
    message.name = "client";
    message.extensionText1 = "one";
    const std::string bytes = writeMessage(message);
    auto back = readMessage(bytes);
    auto& process = dynamic_cast<ProcessMessage&>(*back);
    EXPECT_EQ(process.uid, 0x00120034u);
    EXPECT_EQ(process.pid, 0x00560078u);
    EXPECT_EQ(process.port, 0x3412);
    EXPECT_EQ(process.name, "client");
    EXPECT_EQ(process.extensionText1, "one");
    EXPECT_STREQ(process.describe(), "client (SERVER_COMPONENT) (pid:5636216)");

    // Flags of 15 or less: the high halves are skipped, not read.
    std::string old = bytes;
    old[1] = 0x00;
    auto lowOnly = readMessage(old);
    EXPECT_EQ(dynamic_cast<ProcessMessage&>(*lowOnly).uid, 0x34u);

    // Without the extension the words keep their defaults.
    const size_t extensionAt = 4 + 10 + 7;
    auto bare = readMessage(bytes.substr(0, extensionAt));
    auto& plain = dynamic_cast<ProcessMessage&>(*bare);
    EXPECT_EQ(plain.uid, 0x34u);
    EXPECT_EQ(plain.extensionWords[3], 1);
}

TEST(MachineGuard, ExtensionShorterThanItsContentGivesAnUnknownMessage)
{
    ProcessMessage message;
    message.name = "x";
    std::string bytes = writeMessage(message);
    bytes[4 + 10 + 2] = 3; // extension length 3
    auto back = readMessage(bytes);
    ASSERT_NE(dynamic_cast<UnknownMessage*>(back.get()), nullptr);
    EXPECT_TRUE(back->flags & MachineGuardMessage::FLAG_MESSAGE_NOT_UNDERSTOOD);
}

TEST(MachineGuard, UnknownKindKeepsItsBody)
{
    const std::string bytes(
        "\x1E\x10\x01\x00"
        "abcdef",
        10);
    auto back = readMessage(bytes);
    ASSERT_NE(dynamic_cast<UnknownMessage*>(back.get()), nullptr);
    EXPECT_EQ(back->kind, 30);
    EXPECT_TRUE(back->flags & MachineGuardMessage::FLAG_MESSAGE_NOT_UNDERSTOOD);
    EXPECT_STREQ(back->describe(), "id 30, 6 bytes long");
    EXPECT_STREQ(back->kindName(), "** UNKNOWN **");
}

TEST(MachineGuard, DescriptionsFollowTheirFields)
{
    ErrorMessage error;
    error.severity = 9;
    error.message = "oops";
    EXPECT_STREQ(error.describe(), ": oops");
    error.severity = 4;
    EXPECT_STREQ(error.describe(), "WARNING: oops");

    MachinedAnnounceMessage announce;
    announce.value = 3;
    EXPECT_STREQ(announce.describe(), "MachinedBirth: 3");
    announce.announceType = 1;
    EXPECT_STREQ(announce.describe(), "MachinedDeath: 3.0.0.0:0");

    BroadcastWrapperMessage wrapper;
    EXPECT_STREQ(wrapper.describe(), "Empty");
    wrapper.packet = std::make_unique<MGMPacket>();
    wrapper.packet->append(new ResetMessage, true);
    EXPECT_STREQ(wrapper.describe(), "Wrapped: Packet containing 1 message");
    wrapper.packet->append(new ResetMessage, true);
    EXPECT_STREQ(wrapper.describe(), "Wrapped: Packet containing 2 messages");
}

TEST(MachineGuard, EveryKindRoundTrips)
{
    std::vector<std::unique_ptr<MachineGuardMessage>> messages;
    auto create = std::make_unique<CreateWithArgsMessage>();
    create->text1 = "bin";
    create->text2 = "base";
    create->uid = 70000;
    create->args = {"-a", "-b"};
    messages.push_back(std::move(create));
    auto user = std::make_unique<UserMessage>();
    user->options = 0x14;
    user->texts[0] = "name";
    user->records = {{"r1", "r2", 5}};
    user->extraText = "extra";
    messages.push_back(std::move(user));
    auto tags = std::make_unique<TagsMessage>();
    tags->tags = {"a", "b"};
    messages.push_back(std::move(tags));
    auto tree = std::make_unique<TreeStatusMessage>();
    tree->topLevelNodes = {{2, 1}, {1, 2}, {2, 3}};
    tree->leafNodes = {9};
    messages.push_back(std::move(tree));
    auto connection = std::make_unique<ConnectionAnnounceMessage>();
    connection->topLevelNodes = {5, 1};
    connection->status = 4;
    messages.push_back(std::move(connection));
    auto whole = std::make_unique<WholeMachineMessage>();
    whole->bytes = {1, 2, 3};
    whole->records.resize(2);
    messages.push_back(std::move(whole));
    auto precise = std::make_unique<HighPrecisionMachineMessage>();
    precise->records.resize(1);
    precise->records[0].values[3] = 99;
    messages.push_back(std::move(precise));
    auto notification = std::make_unique<ServerAppStateNotificationMessage>();
    notification->type = 0x83;
    notification->name = "base";
    messages.push_back(std::move(notification));
    auto responses = std::make_unique<ResponseWrapperMessage>();
    for (int i = 0; i < 2; ++i) {
        auto packet = std::make_unique<MGMPacket>();
        auto* pid = new PidMessage;
        pid->pid = static_cast<uint32_t>(i + 1);
        packet->append(pid, true);
        responses->responses.emplace(7, std::move(packet));
    }
    responses->addresses = {7, 8};
    messages.push_back(std::move(responses));
    messages.push_back(std::make_unique<GetHostStatusMessage>());
    messages.push_back(std::make_unique<SignalListenerMessage>());
    messages.push_back(std::make_unique<ListenerMessage>());
    messages.push_back(std::make_unique<ProcessStatsMessage>());
    messages.push_back(std::make_unique<SignalMessage>());
    messages.push_back(std::make_unique<QueryInterfaceMessage>());

    for (auto& message : messages) {
        SCOPED_TRACE(message->kindName());
        const std::string expected = message->describe();
        const std::string bytes = writeMessage(*message);
        auto back = readMessage(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind, message->kind);
        EXPECT_FALSE(back->flags & MachineGuardMessage::FLAG_MESSAGE_NOT_UNDERSTOOD);
        EXPECT_EQ(back->describe(), expected);
        // Written again as a fresh message, it comes out the same.
        back->seqSent = false;
        EXPECT_EQ(writeMessage(*back), bytes);
    }
    auto responseBack = readMessage(writeMessage(*messages[8]));
    auto& wrapper = dynamic_cast<ResponseWrapperMessage&>(*responseBack);
    ASSERT_EQ(wrapper.responses.size(), 2u);
    auto it = wrapper.responses.begin();
    EXPECT_EQ(dynamic_cast<PidMessage&>(it->second->message(0)).pid, 1u);
    EXPECT_EQ(dynamic_cast<PidMessage&>((++it)->second->message(0)).pid, 2u);
}

TEST(MachineGuard, ListsLongerThanTheirCountFieldAreCutToWhatTheCountSays)
{
    // A count field of one byte says at most 255; the entries written must
    // be as many as it says, or the reader takes entries for later fields.
    TagsMessage tags;
    tags.tags.assign(300, "t");
    WholeMachineMessage whole;
    whole.bytes.assign(300, 7);
    whole.records.resize(300);
    whole.text = "after";

    auto tagsBack = readMessage(writeMessage(tags));
    ASSERT_TRUE(tagsBack);
    EXPECT_FALSE(tagsBack->flags & MachineGuardMessage::FLAG_MESSAGE_NOT_UNDERSTOOD);
    EXPECT_EQ(dynamic_cast<TagsMessage&>(*tagsBack).tags.size(), 255u);

    auto wholeBack = readMessage(writeMessage(whole));
    ASSERT_TRUE(wholeBack);
    EXPECT_FALSE(wholeBack->flags & MachineGuardMessage::FLAG_MESSAGE_NOT_UNDERSTOOD);
    auto& machine = dynamic_cast<WholeMachineMessage&>(*wholeBack);
    EXPECT_EQ(machine.bytes.size(), 255u);
    EXPECT_EQ(machine.records.size(), 255u);
    EXPECT_EQ(machine.text, "after");
}

TEST(MGMPacket, ZeroLengthMessageEndsReadingWithoutMarkingItBad)
{
    ResetMessage reset;
    const std::string first = writeMessage(reset);
    ScopedCapture capture;
    MGMPacket packet;
    const std::string bytes = packetOf({first, "", first});
    MemoryIStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    packet.read(in);
    in.finish();
    EXPECT_EQ(packet.size(), 1u);
    EXPECT_FALSE(packet.isBad);
    EXPECT_EQ(capture.matching("MGMPacket::read: Invalid message. msglen = 0").size(), 1u);
}

TEST(MGMPacket, EveryTruncatedPrefixReadsSafely)
{
    ProcessMessage process;
    process.name = "proc";
    UserMessage user;
    user.options = 0x04;
    user.records = {{"a", "b", 1}};
    ResponseWrapperMessage wrapper;
    auto inner = std::make_unique<MGMPacket>();
    inner->append(new ErrorMessage, true);
    wrapper.responses.emplace(1, std::move(inner));
    MGMPacket packet;
    packet.append(&process, false);
    packet.append(&user, false);
    packet.append(&wrapper, false);
    MemoryOStream out;
    ASSERT_TRUE(packet.write(out));
    const std::string bytes = bytesOf(out);
    ScopedCapture capture;
    for (size_t n = 0; n <= bytes.size(); ++n) {
        MGMPacket back;
        MemoryIStream in(bytes.data(), static_cast<int32_t>(n));
        back.read(in);
        in.finish();
        if (n == bytes.size()) {
            EXPECT_FALSE(back.isBad);
            EXPECT_EQ(back.size(), 3u);
        } else if (n > 5) {
            EXPECT_TRUE(back.isBad || back.size() < 3) << n;
        }
    }
}

TEST(MGMPacket, SizeLimitHoldsForPacketsThatAreNotLarge)
{
    for (const int total : {32768, 32769}) {
        SCOPED_TRACE(total);
        MachinePlatformMessage message;
        // 5 packet bytes, 2 length bytes, 4 header bytes and a 4-byte prefix.
        message.platform = std::string(static_cast<size_t>(total - 15), 'x');
        MGMPacket packet;
        packet.append(&message, false);
        MemoryOStream out;
        ScopedCapture capture;
        EXPECT_EQ(packet.write(out), total == 32768);
        EXPECT_EQ(out.size(), total);
        EXPECT_EQ(capture.matching("You need to implement MGM fragmentation").size(), total == 32768 ? 0u : 1u);
        packet.flags = MGMPacket::FLAG_LARGE;
        MemoryOStream large;
        EXPECT_TRUE(packet.write(large));
    }
}

TEST(MGMPacket, LengthBeyondTheBytesMarksThePacketBad)
{
    ResetMessage reset;
    std::string bytes = packetOf({writeMessage(reset)}) + std::string("\x10\x00\x0A", 3);
    MGMPacket packet;
    MemoryIStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    ScopedCapture capture;
    packet.read(in);
    in.finish();
    EXPECT_TRUE(packet.isBad);
    EXPECT_EQ(packet.size(), 1u);
    EXPECT_EQ(capture.matching("Not enough bytes on stream (have 1, wanted 16)").size(), 1u);
}

class Counting : public MachineGuardMessage::ReplyHandler {
public:
    bool onPidMessage(PidMessage&, uint32_t) override
    {
        ++pids;
        return true;
    }
    int pids = 0;
};

TEST(MachineGuard, ReplyHandlerRoutesByKind)
{
    Counting handler;
    PidMessage pid;
    ResetMessage reset;
    UnknownMessage unknown(2);
    ScopedCapture capture;
    EXPECT_TRUE(handler.handle(pid, 0));
    EXPECT_TRUE(handler.handle(reset, 0x0100007F));
    EXPECT_TRUE(handler.handle(unknown, 0));
    EXPECT_EQ(handler.pids, 1);
    EXPECT_EQ(capture.matching("MGM::ReplyHandler: Unhandled message from 127.0.0.1:0: RESET").size(), 1u);
    ProcessMessageHandler stopper;
    ProcessMessage process;
    EXPECT_FALSE(stopper.handle(process, 0));
    EXPECT_TRUE(stopper.received);
}

} // namespace
} // namespace OV
