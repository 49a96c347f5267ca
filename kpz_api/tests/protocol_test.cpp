#include "kpz_api/protocol.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "archive_bytes.h"
#include "kpz_api/commands/cmd_api_version_import.h"
#include "kpz_api/commands/cmd_game_installation.h"
#include "kpz_api/commands/cmd_verify_docs_login.h"
#include "kpz_api/flag.h"
#include "kpz_api/ipc_errors.h"
#include "probe_command.h"
#include "runtime_dir.h"

namespace Ipc {
namespace {

using namespace Commands;

template <class... C>
CommandList listOf(std::unique_ptr<C>... commands)
{
    CommandList list;
    (list.push_back(std::move(commands)), ...);
    return list;
}

std::vector<char> encoded(const CommandList& list)
{
    return createProtocol()->encode(list);
}

// Decodes a message that holds one command of class T.
template <class T>
std::unique_ptr<T> decodedOne(const std::vector<char>& message)
{
    CommandList list = createProtocol()->decode(message);
    EXPECT_EQ(list.size(), 1u);
    T* typed = list.empty() ? nullptr : dynamic_cast<T*>(list[0].get());
    EXPECT_NE(typed, nullptr);
    if (typed) {
        list[0].release();
    }
    return std::unique_ptr<T>(typed);
}

TEST(ProtocolTest, EmptyListIsTheHeaderAndAZeroCount)
{
    EXPECT_EQ(encoded({}), ArchiveBytes().header().u64(0).bytes());
}

TEST(ProtocolTest, OneCommandIsLaidOutByteForByte)
{
    auto command = std::make_unique<NotifyGameRestart>(u"C:\\G");
    const std::u16string id = command->id();
    const std::vector<char> message = encoded(listOf(std::move(command)));
    const std::vector<char> archive(message.begin() + 6, message.end());
    EXPECT_EQ(archive.size(), 150u);
    EXPECT_EQ(archive, ArchiveBytes()
                           .u64(1)
                           .firstOfClass(1, "Ipc::Commands::NotifyGameRestart", 0, true)
                           .base(id, false)
                           .wide(u"C:\\G")
                           .bytes());
    EXPECT_EQ(encoded(listOf(decodedOne<NotifyGameRestart>(message))), message); // stable both ways
}

TEST(ProtocolTest, RepeatedClassesAreNamedAndVersionedOnce)
{
    auto first = std::make_unique<VerifyLogin>(u"g", 1);
    auto second = std::make_unique<VerifyLogin>(u"h", 0);
    auto third = std::make_unique<CheckApiVersion>(u"i", "1.2", true);
    const std::u16string ids[] = {first->id(), second->id(), third->id()};
    EXPECT_EQ(encoded(listOf(std::move(first), std::move(second), std::move(third))),
              ArchiveBytes()
                  .header()
                  .u64(3)
                  .firstOfClass(1, "Ipc::Commands::VerifyLogin", 3, true)
                  .base(ids[0], false)
                  .i32(1)
                  .wide(u"g")
                  .i32(0)
                  .u32(1)
                  .u8(1) // same class: its number and the valid flag only
                  .base(ids[1], false)
                  .i32(0)
                  .wide(u"h")
                  .i32(0)
                  .firstOfClass(2, "Ipc::Commands::CheckApiVersion", 1, false)
                  .base(ids[2], false)
                  .wide(u"i")
                  .text("1.2")
                  .u8(0)
                  .u8(1)
                  .bytes());
}

TEST(ProtocolTest, InstallationStateWritesSelectedClientTypeBeforeInstalledAppType)
{
    auto command = std::make_unique<GetGameInstallationState>(u"G");
    command->result = GetGameInstallationState::Result::Ok;
    command->info.updateFinished = true;
    command->info.installedParts = {u"p"};
    command->info.selectedClientType = u"A";
    command->info.installedAppType = u"B";
    command->info.selectedDlc = {u"d", u"e"};
    const std::u16string id = command->id();
    const std::vector<char> message = encoded(listOf(std::move(command)));
    EXPECT_EQ(message, ArchiveBytes()
                           .header()
                           .u64(1)
                           .firstOfClass(1, "Ipc::Commands::GetGameInstallationState", 0, true)
                           .base(id, false)
                           .i32(1)
                           .wide(u"G")
                           .u8(1)
                           .u64(1)
                           .wide(u"p")
                           .wide(u"A")
                           .wide(u"B")
                           .u64(0)
                           .u64(2)
                           .wide(u"d")
                           .wide(u"e")
                           .bytes());
    const auto back = decodedOne<GetGameInstallationState>(message);
    EXPECT_EQ(back->id(), id);
    EXPECT_EQ(back->info.selectedClientType, u"A");
    EXPECT_EQ(back->info.installedAppType, u"B");
    EXPECT_EQ(back->info.selectedDlc.size(), 2u);
}

TEST(ProtocolTest, VersionedFieldsFollowTheVersionRead)
{
    const std::u16string id(32, u'7');
    // VerifyGameImported v2 ends with its message; v1 ends after status.
    auto imported = std::make_unique<VerifyGameImported>(u"G");
    const std::vector<char> v2 = encoded(listOf(std::move(imported)));
    EXPECT_TRUE(std::all_of(v2.end() - 8, v2.end(), [](char c) { return c == 0; }));
    auto v1 = decodedOne<VerifyGameImported>(ArchiveBytes()
                                                 .header()
                                                 .u64(1)
                                                 .firstOfClass(1, "Ipc::Commands::VerifyGameImported", 1, true)
                                                 .base(id, false)
                                                 .wide(u"G")
                                                 .i32(3)
                                                 .bytes());
    EXPECT_EQ(v1->status, VerifyGameImported::Status::NotImported);
    EXPECT_EQ(v1->message, u"");

    auto v0 = decodedOne<CheckApiVersion>(ArchiveBytes()
                                              .header()
                                              .u64(1)
                                              .firstOfClass(1, "Ipc::Commands::CheckApiVersion", 0, true)
                                              .base(id, false)
                                              .wide(u"G")
                                              .text("24")
                                              .u8(1)
                                              .bytes());
    EXPECT_TRUE(v0->isSupported);
    EXPECT_FALSE(v0->sendStatEvent);
    EXPECT_EQ(v0->id(), id);
}

TEST(ProtocolTest, VerifyLoginTypesOfOlderVersionsAreRenumbered)
{
    struct Case {
        uint32_t version;
        int32_t sent;
        int32_t read;
    };
    for (const Case& c : {Case{1, 3, 1}, Case{1, 1, 0}, Case{1, 2, 1}, Case{0, 3, 1}, Case{2, 1, 0}, Case{2, 2, 1},
                          Case{2, 3, 3}, Case{2, 0, 0}, Case{3, 1, 1}, Case{3, 2, 2}, Case{3, 3, 3}}) {
        auto login = decodedOne<VerifyLogin>(ArchiveBytes()
                                                 .header()
                                                 .u64(1)
                                                 .firstOfClass(1, "Ipc::Commands::VerifyLogin", c.version, true)
                                                 .base(std::u16string(32, u'0'), false)
                                                 .i32(c.sent)
                                                 .wide(u"G")
                                                 .i32(1)
                                                 .bytes());
        EXPECT_EQ(login->verificationType, c.read) << "version " << c.version << " type " << c.sent;
    }
}

TEST(ProtocolTest, ShortMessagesAndAnyHeader)
{
    for (size_t size = 0; size < 6; ++size) {
        EXPECT_TRUE(createProtocol()->decode(std::vector<char>(size, 'x')).empty()) << size;
    }
    try {
        createProtocol()->decode(std::vector<char>(6, 0));
        ADD_FAILURE() << "six bytes decoded";
    } catch (const ProtocolError& e) {
        EXPECT_EQ(e.name(), "Error.Ipc.Protocol.SerializationError");
    }
    std::vector<char> otherHeader = ArchiveBytes().u8(1).u8(2).u32(999).u64(0).bytes();
    EXPECT_TRUE(createProtocol()->decode(otherHeader).empty());
    // Zero bytes after the list, as in a whole reply buffer, are ignored.
    std::vector<char> padded = encoded(listOf(std::make_unique<NotifyGameRestart>(u"G")));
    padded.resize(padded.size() + 1000, 0);
    EXPECT_EQ(createProtocol()->decode(padded).size(), 1u);
}

TEST(ProtocolTest, UnregisteredClassesAndImpossibleLengthsAreRefused)
{
    const std::vector<char> unknown =
        ArchiveBytes().header().u64(1).u32(0x80000001).text("Ipc::Commands::Nothing").u8(1).bytes();
    try {
        createProtocol()->decode(unknown);
        ADD_FAILURE() << "unregistered class decoded";
    } catch (const SerializationError& e) {
        EXPECT_NE(std::string(e.what()).find("Ipc::Commands::Nothing"), std::string::npos) << e.what();
    }
    // Lengths far beyond the message: refused before anything is allocated.
    const std::vector<std::vector<char>> liars = {
        ArchiveBytes().header().u64(uint64_t(1) << 60).bytes(),
        ArchiveBytes().header().u64(1).u32(0x80000001).u64(uint64_t(1) << 62).bytes(),
        ArchiveBytes()
            .header()
            .u64(1)
            .firstOfClass(1, "Ipc::Commands::NotifyGameRestart", 0, true)
            .u64(uint64_t(1) << 61)
            .bytes(),
        ArchiveBytes()
            .header()
            .u64(1)
            .firstOfClass(1, "Ipc::Commands::GetGameInstallationState", 0, true)
            .base(u"0", false)
            .i32(1)
            .wide(u"G")
            .u8(1)
            .u64(uint64_t(1) << 40)
            .bytes(),
        ArchiveBytes().header().u64(2).u32(5).bytes(), // a class number never announced
    };
    for (const auto& liar : liars) {
        EXPECT_THROW(createProtocol()->decode(liar), SerializationError);
    }
}

class CommandTest : public RuntimeDirTest {};

TEST_F(CommandTest, IdsAreThirtyTwoUpperHexDigits)
{
    const NotifyGameRestart a(u"G");
    const NotifyGameRestart b(u"G");
    EXPECT_EQ(a.id().size(), 32u);
    EXPECT_TRUE(std::all_of(a.id().begin(), a.id().end(),
                            [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }));
    EXPECT_NE(a.id(), b.id());
}

TEST_F(CommandTest, CancelFlagIsMadeOnceAndOnlyForCancellableCommands)
{
    ProbeCommand probe(1);
    probe.prepareCancelFlag();
    const auto flag = probe.cancelFlag();
    ASSERT_TRUE(flag);
    probe.prepareCancelFlag();
    EXPECT_EQ(probe.cancelFlag(), flag);
    EXPECT_TRUE(probe.cancelFlagPrepared());
    EXPECT_EQ(flag->name(), u"CommandCancelled" + probe.id());

    auto plain = std::make_unique<VerifyLogin>(u"G", 0);
    plain->prepareCancelFlag();
    EXPECT_FALSE(plain->cancelFlag());
    const std::vector<char> message = encoded(listOf(std::move(plain)));
    EXPECT_EQ(message[6 + 8 + 4 + 8 + 26 + 1 + 4 + 4 + 8 + 64], 0); // m_cancelFlagPrepared
}

} // namespace
} // namespace Ipc
