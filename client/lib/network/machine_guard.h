#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class BinaryIStream;
class BinaryOStream;
class MemoryOStream;

namespace OV {

class MGMPacket;

// One message of the machine daemon's protocol (MACHINED.md). Every message
// starts with its kind, flags and a 16-bit sequence number.
class MachineGuardMessage {
public:
    enum Flags : uint8_t {
        FLAG_NO_SEQ_REFRESH = 0x01,
        FLAG_MESSAGE_NOT_UNDERSTOOD = 0x02,
        FLAG_HAS_EXTENSION = 0x10,
    };

    class ReplyHandler;

    explicit MachineGuardMessage(uint8_t kind);
    MachineGuardMessage(const MachineGuardMessage&) = delete;
    MachineGuardMessage& operator=(const MachineGuardMessage&) = delete;
    virtual ~MachineGuardMessage() = default;

    // At most 1023 characters in a buffer shared by all messages, valid
    // until the next call.
    virtual const char* describe();
    virtual void readImpl(BinaryIStream& in);
    virtual void writeImpl(BinaryOStream& out);
    virtual void readExtension(BinaryIStream&) {}
    virtual void writeExtension(BinaryOStream&) {}

    // A message built from exactly one message's bytes; null for none. A
    // message that runs past its bytes comes back as an UnknownMessage
    // marked not understood.
    static std::unique_ptr<MachineGuardMessage> create(BinaryIStream& in);
    const char* kindName() const;
    // Takes a new sequence number for the next write.
    void refreshSeq();
    // The next number the process-wide counter hands out follows value.
    static void seedSequence(uint16_t value);

    uint8_t kind = 0;
    uint8_t flags = FLAG_HAS_EXTENSION;
    uint16_t seq = 0;
    bool seqSent = false;

    // Whether the extension carries the high halves of 16-bit fields.
    bool hasExtension() const { return flags > 15; }

protected:
    static const char* shared(const std::string& text);
};

class ProcessMessage : public MachineGuardMessage {
public:
    enum Type : uint8_t { REGISTER = 0x81, DEREGISTER = 0x82 };

    ProcessMessage() : ProcessMessage(2) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    void readExtension(BinaryIStream& in) override;
    void writeExtension(BinaryOStream& out) override;

    uint8_t type = 0;
    uint8_t category = 0;
    uint32_t uid = 0;
    uint32_t pid = 0;
    uint16_t port = 0; // network order
    uint16_t id = 0;
    std::string name;
    uint16_t extensionWords[4] = {0, 0, 0, 1};
    std::string extensionText1;
    std::string extensionText2;

protected:
    explicit ProcessMessage(uint8_t kind);
};

class ProcessStatsMessage final : public ProcessMessage {
public:
    ProcessStatsMessage() : ProcessMessage(3) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    uint8_t stat1 = 0;
    uint8_t stat2 = 0;
};

class ListenerMessage final : public ProcessMessage {
public:
    ListenerMessage() : ProcessMessage(4) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    std::string text1;
    std::string text2;
};

class SignalMessage final : public ProcessMessage {
public:
    SignalMessage() : ProcessMessage(6) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    uint8_t signal = 0;
};

class SignalListenerMessage final : public ProcessMessage {
public:
    SignalListenerMessage() : ProcessMessage(16) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    std::string text;
    uint8_t signal = 0;
};

class ServerAppStateNotificationMessage final : public ProcessMessage {
public:
    ServerAppStateNotificationMessage() : ProcessMessage(19) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    uint32_t addr = 0; // network order
};

class CreateMessage : public MachineGuardMessage {
public:
    CreateMessage() : CreateMessage(5) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    void readExtension(BinaryIStream& in) override;
    void writeExtension(BinaryOStream& out) override;
    std::string text1;
    std::string text2;
    uint32_t uid = 0;
    uint8_t option = 0;
    uint32_t value32 = 0;
    uint16_t value16 = 0;

protected:
    explicit CreateMessage(uint8_t kind) : MachineGuardMessage(kind) {}
};

class CreateWithArgsMessage final : public CreateMessage {
public:
    CreateWithArgsMessage() : CreateMessage(13) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    std::vector<std::string> args;
};

class UserMessage final : public MachineGuardMessage {
public:
    struct Record {
        std::string text1;
        std::string text2;
        uint32_t value = 0;
    };
    UserMessage() : MachineGuardMessage(8) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    void readExtension(BinaryIStream& in) override;
    void writeExtension(BinaryOStream& out) override;
    uint8_t options = 0;
    uint32_t uid = 0;
    std::string texts[5];
    std::vector<Record> records;
    std::string extraText;
};

class TagsMessage final : public MachineGuardMessage {
public:
    TagsMessage() : MachineGuardMessage(7) {}
    const char* describe() override { return shared("TagsMessage"); }
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    uint8_t tagFlag = 0;
    std::vector<std::string> tags;
};

class PidMessage final : public MachineGuardMessage {
public:
    PidMessage() : MachineGuardMessage(9) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    void readExtension(BinaryIStream& in) override;
    void writeExtension(BinaryOStream& out) override;
    uint32_t pid = 0;
    uint8_t state = 0;
};

class ResetMessage final : public MachineGuardMessage {
public:
    ResetMessage() : MachineGuardMessage(10) {}
    const char* describe() override { return shared("RESET"); }
};

class ErrorMessage final : public MachineGuardMessage {
public:
    ErrorMessage() : MachineGuardMessage(11) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    uint8_t severity = 0;
    std::string message;
};

class QueryInterfaceMessage final : public MachineGuardMessage {
public:
    QueryInterfaceMessage() : MachineGuardMessage(12) {}
    const char* describe() override { return shared("QueryInterfaceMessage"); }
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    uint32_t value = 0;
};

class MachinePlatformMessage final : public MachineGuardMessage {
public:
    MachinePlatformMessage() : MachineGuardMessage(15) {}
    const char* describe() override { return shared(platform); }
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    std::string platform;
};

// The two machine summaries share their layout up to their records.
class WholeMachineMessage final : public MachineGuardMessage {
public:
    struct Record {
        std::string name;
        uint8_t bytes[4] = {};
    };
    WholeMachineMessage() : MachineGuardMessage(1) {}
    const char* describe() override { return shared("WholeMachineMessage"); }
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    std::string text;
    uint16_t value16 = 0;
    uint8_t byte1 = 0, byte2 = 0, byte3 = 0, byte4 = 0;
    std::vector<uint8_t> bytes;
    std::vector<Record> records;
};

class HighPrecisionMachineMessage final : public MachineGuardMessage {
public:
    struct Record {
        std::string name;
        uint32_t values[4] = {};
    };
    HighPrecisionMachineMessage() : MachineGuardMessage(14) {}
    const char* describe() override { return shared("HighPrecisionMachineMessage"); }
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    std::string text;
    uint16_t value16 = 0;
    uint8_t byte1 = 0, byte2 = 0, byte3 = 0, byte4 = 0, byte5 = 0;
    std::vector<uint8_t> bytes;
    std::vector<Record> records;
};

class HostStatusMessage : public MachineGuardMessage {
public:
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    void readExtension(BinaryIStream& in) override;
    void writeExtension(BinaryOStream& out) override;
    uint8_t status = 0;
    uint32_t value = 0;

protected:
    explicit HostStatusMessage(uint8_t kind) : MachineGuardMessage(kind) {}
};

class UpdateHostStatusMessage final : public HostStatusMessage {
public:
    UpdateHostStatusMessage() : HostStatusMessage(22) {}
    const char* describe() override;
};

class GetHostStatusMessage final : public HostStatusMessage {
public:
    GetHostStatusMessage() : HostStatusMessage(23) {}
    const char* describe() override;
};

class MachinedAnnounceMessage final : public MachineGuardMessage {
public:
    MachinedAnnounceMessage() : MachineGuardMessage(64) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    uint8_t announceType = 0;
    uint32_t value = 0;
};

class ConnectionAnnounceMessage final : public MachineGuardMessage {
public:
    ConnectionAnnounceMessage() : MachineGuardMessage(20) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    std::set<uint32_t> topLevelNodes;
    uint8_t status = 0;
};

class TreeStatusMessage final : public MachineGuardMessage {
public:
    TreeStatusMessage() : MachineGuardMessage(21) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    uint8_t state = 0;
    std::multimap<uint32_t, uint8_t> topLevelNodes;
    std::vector<uint32_t> leafNodes;
};

class BroadcastWrapperMessage final : public MachineGuardMessage {
public:
    BroadcastWrapperMessage();
    ~BroadcastWrapperMessage() override;
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    std::unique_ptr<MGMPacket> packet;
};

class ResponseWrapperMessage final : public MachineGuardMessage {
public:
    ResponseWrapperMessage();
    ~ResponseWrapperMessage() override;
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    std::multimap<uint32_t, std::unique_ptr<MGMPacket>> responses;
    std::set<uint32_t> addresses;
};

class UnknownMessage final : public MachineGuardMessage {
public:
    explicit UnknownMessage(uint8_t kind) : MachineGuardMessage(kind) {}
    const char* describe() override;
    void readImpl(BinaryIStream& in) override;
    void writeImpl(BinaryOStream& out) override;
    std::string body;
};

// Hands the messages of a reply over one at a time; each operation returns
// false to stop.
class MachineGuardMessage::ReplyHandler {
public:
    virtual ~ReplyHandler() = default;
    bool handle(MachineGuardMessage& message, uint32_t senderAddress);

    virtual bool onUnhandledMsg(MachineGuardMessage& message, uint32_t senderAddress);
    virtual bool onHighPrecisionMachineMessage(HighPrecisionMachineMessage& m, uint32_t a)
    {
        return onUnhandledMsg(m, a);
    }
    virtual bool onWholeMachineMessage(WholeMachineMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onProcessMessage(ProcessMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onProcessStatsMessage(ProcessStatsMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onListenerMessage(ListenerMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onCreateMessage(CreateMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onSignalMessage(SignalMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onTagsMessage(TagsMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onUserMessage(UserMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onPidMessage(PidMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onResetMessage(ResetMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onErrorMessage(ErrorMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onMachinedAnnounceMessage(MachinedAnnounceMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onQueryInterfaceMessage(QueryInterfaceMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onCreateWithArgsMessage(CreateWithArgsMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onMachinePlatformMessage(MachinePlatformMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onSignalListenerMessage(SignalListenerMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onBroadcastWrapperMessage(BroadcastWrapperMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onResponseWrapperMessage(ResponseWrapperMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onServerAppStateNotificationMessage(ServerAppStateNotificationMessage& m, uint32_t a)
    {
        return onUnhandledMsg(m, a);
    }
    virtual bool onConnectionAnnounceMessage(ConnectionAnnounceMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onTreeStatusMessage(TreeStatusMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onUpdateHostStatusMessage(UpdateHostStatusMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
    virtual bool onGetHostStatusMessage(GetHostStatusMessage& m, uint32_t a) { return onUnhandledMsg(m, a); }
};

// Stops a reply at its first process message.
class ProcessMessageHandler final : public MachineGuardMessage::ReplyHandler {
public:
    bool onProcessMessage(ProcessMessage&, uint32_t) override
    {
        received = true;
        return false;
    }
    bool received = false;
};

// The packet that carries one or more messages.
class MGMPacket {
public:
    static constexpr uint8_t FLAG_LARGE = 0x02;
    static constexpr int32_t kMaxSize = 32768;

    MGMPacket(uint8_t flags = 0, uint32_t extraWord = 0) : flags(flags), extraWord(extraWord) {}
    MGMPacket(const MGMPacket&) = delete;
    MGMPacket& operator=(const MGMPacket&) = delete;
    ~MGMPacket();

    void append(MachineGuardMessage* message, bool owned);
    // False (logged) when a packet that is not large came out too long; the
    // bytes are written all the same.
    bool write(MemoryOStream& out);
    // Reads messages from the stream's position to its end.
    void read(BinaryIStream& in);

    size_t size() const { return messages_.size(); }
    MachineGuardMessage& message(size_t i) const { return *messages_[i].first; }

    uint8_t flags;
    uint32_t extraWord;
    bool isBad = false;

private:
    std::vector<std::pair<MachineGuardMessage*, bool>> messages_;
};

} // namespace OV
