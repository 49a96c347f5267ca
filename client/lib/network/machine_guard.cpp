#include "network/machine_guard.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cstdmf/log.h"
#include "cstdmf/memory_istream.h"
#include "cstdmf/memory_ostream.h"
#include "network/address.h"
#include "network/internal/wire_io.h"
#include "network/timestamp.h"

namespace OV {

using wire::get;
using wire::getRaw16;
using wire::getRaw32;
using wire::getString;
using wire::put;
using wire::putRaw16;
using wire::putRaw32;
using wire::putString;

namespace {

uint16_t sequenceCounter = 0;

uint16_t nextSequence()
{
    if (sequenceCounter == 0) {
        std::srand(static_cast<unsigned>(Mercury::EventTimeStampProvider::getEventTimestamp()));
        sequenceCounter = static_cast<uint16_t>(std::rand() % 65535);
    }
    sequenceCounter = static_cast<uint16_t>((sequenceCounter + 1) % 65535);
    if (sequenceCounter == 0)
        sequenceCounter = 1;
    return sequenceCounter;
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// An IPv4 value in network order shown as an address with port 0.
const char* addressText(uint32_t networkOrder)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    return Mercury::Address::ipv4(b[0], b[1], b[2], b[3], 0).c_str();
}

uint32_t readUidFromEnvironment()
{
    const char* text = std::getenv("UID");
    if (text == nullptr || std::strlen(text) >= 16)
        return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return (end == text || *end != '\0') ? 0 : static_cast<uint32_t>(value);
}

void combineHigh(uint32_t& value, uint16_t high) { value = (value & 0xFFFF) | (uint32_t(high) << 16); }

// Reads a count of entries, each at least one byte, without trusting it for
// more room than the stream holds.
size_t boundedCount(BinaryIStream& in, uint32_t count)
{
    return std::min<size_t>(count, static_cast<size_t>(std::max(in.remainingLength(), 0)));
}

// Writes a packet as one wrapped field: its 2-byte size and bytes, or size
// 0 when it is too large (logged with who).
void writeWrapped(BinaryOStream& out, MGMPacket* packet, const char* who)
{
    if (packet == nullptr) {
        put<uint16_t>(out, 0);
        return;
    }
    MemoryOStream wrapped(64);
    packet->write(wrapped);
    if (wrapped.size() > MGMPacket::kMaxSize) {
        OV_LOGF(Logging::Level::Info, "Network",
                "%s::writeImpl: Unable to wrap packet because it is too large. Size is %d, maximum allowed is %d.\n",
                who, wrapped.size(), MGMPacket::kMaxSize);
        put<uint16_t>(out, 0);
        return;
    }
    put<uint16_t>(out, static_cast<uint16_t>(wrapped.size()));
    out.addBlob(wrapped.data(), wrapped.size());
}

} // namespace

MachineGuardMessage::MachineGuardMessage(uint8_t kind) : kind(kind), seq(nextSequence()) {}

void MachineGuardMessage::seedSequence(uint16_t value) { sequenceCounter = value; }

void MachineGuardMessage::refreshSeq()
{
    seqSent = false;
    seq = nextSequence();
}

const char* MachineGuardMessage::shared(const std::string& text)
{
    static char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    return buffer;
}

const char* MachineGuardMessage::kindName() const
{
    static const char* const names[] = {
        "** UNKNOWN **", "WHOLE_MACHINE", "PROCESS", "PROCESS_STATS", "LISTENER", "CREATE", "SIGNAL", "TAGS",
        "USER", "PID", "RESET", "ERROR", "QUERY_INTERFACE", "CREATE_WITH_ARGS", "HIGH_PRECISION",
        "MACHINE_PLATFORM", "SIGNAL_LISTENER", "BROADCAST_WRAPPER", "RESPONSE_WRAPPER",
        "SERVER_APP_STATE_NOTIFICATION", "CONNECTION_ANNOUNCE", "TREE_STATUS", "UPDATE_HOST_STATUS",
        "GET_HOST_STATUS"};
    static char buffer[64];
    const char* name = kind < std::size(names) ? names[kind] : (kind == 64 ? "ANNOUNCE" : names[0]);
    std::snprintf(buffer, sizeof buffer, "%s", name);
    return buffer;
}

const char* MachineGuardMessage::describe() { return kindName(); }

void MachineGuardMessage::readImpl(BinaryIStream& in)
{
    kind = get<uint8_t>(in);
    flags = get<uint8_t>(in);
    seq = get<uint16_t>(in);
}

void MachineGuardMessage::writeImpl(BinaryOStream& out)
{
    if (seqSent && !(flags & FLAG_NO_SEQ_REFRESH))
        refreshSeq();
    put<uint8_t>(out, kind);
    put<uint8_t>(out, flags);
    put<uint16_t>(out, seq);
    seqSent = true;
}

std::unique_ptr<MachineGuardMessage> MachineGuardMessage::create(BinaryIStream& in)
{
    if (in.remainingLength() <= 0)
        return nullptr;
    const auto* start = static_cast<const uint8_t*>(in.retrieve(0));
    const int32_t length = in.remainingLength();
    const uint8_t kind = start[0];
    std::unique_ptr<MachineGuardMessage> message;
    switch (kind) {
    case 1: message = std::make_unique<WholeMachineMessage>(); break;
    case 2: message = std::make_unique<ProcessMessage>(); break;
    case 3: message = std::make_unique<ProcessStatsMessage>(); break;
    case 4: message = std::make_unique<ListenerMessage>(); break;
    case 5: message = std::make_unique<CreateMessage>(); break;
    case 6: message = std::make_unique<SignalMessage>(); break;
    case 7: message = std::make_unique<TagsMessage>(); break;
    case 8: message = std::make_unique<UserMessage>(); break;
    case 9: message = std::make_unique<PidMessage>(); break;
    case 10: message = std::make_unique<ResetMessage>(); break;
    case 11: message = std::make_unique<ErrorMessage>(); break;
    case 12: message = std::make_unique<QueryInterfaceMessage>(); break;
    case 13: message = std::make_unique<CreateWithArgsMessage>(); break;
    case 14: message = std::make_unique<HighPrecisionMachineMessage>(); break;
    case 15: message = std::make_unique<MachinePlatformMessage>(); break;
    case 16: message = std::make_unique<SignalListenerMessage>(); break;
    case 17: message = std::make_unique<BroadcastWrapperMessage>(); break;
    case 18: message = std::make_unique<ResponseWrapperMessage>(); break;
    case 19: message = std::make_unique<ServerAppStateNotificationMessage>(); break;
    case 20: message = std::make_unique<ConnectionAnnounceMessage>(); break;
    case 21: message = std::make_unique<TreeStatusMessage>(); break;
    case 22: message = std::make_unique<UpdateHostStatusMessage>(); break;
    case 23: message = std::make_unique<GetHostStatusMessage>(); break;
    case 64: message = std::make_unique<MachinedAnnounceMessage>(); break;
    default: message = std::make_unique<UnknownMessage>(kind); break;
    }
    // Read from a copy of the bytes, so a failed read can start again.
    MemoryIStream first(start, length);
    message->readImpl(first);
    message->readExtension(first);
    if (first.error()) {
        message = std::make_unique<UnknownMessage>(kind);
        MemoryIStream again(start, length);
        message->readImpl(again);
        message->readExtension(again);
        again.finish();
        in.retrieve(length);
        return message;
    }
    in.retrieve(length - first.remainingLength());
    first.finish();
    return message;
}

ProcessMessage::ProcessMessage(uint8_t kind) : MachineGuardMessage(kind), uid(readUidFromEnvironment())
{
    pid = static_cast<uint32_t>(::getpid());
}

const char* ProcessMessage::describe()
{
    const char* categoryText = category == 0 ? "SERVER_COMPONENT" : (category == 1 ? "WATCHER_NUB" : "UNKNOWN");
    return shared(format("%s (%s) (pid:%u)", name.c_str(), categoryText, pid));
}

void ProcessMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    type = get<uint8_t>(in);
    category = get<uint8_t>(in);
    uid = get<uint16_t>(in);
    pid = get<uint16_t>(in);
    port = getRaw16(in);
    id = get<uint16_t>(in);
    name = getString(in);
}

void ProcessMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint8_t>(out, type);
    put<uint8_t>(out, category);
    put<uint16_t>(out, static_cast<uint16_t>(uid));
    put<uint16_t>(out, static_cast<uint16_t>(pid));
    putRaw16(out, port);
    put<uint16_t>(out, id);
    putString(out, name);
}

void ProcessMessage::readExtension(BinaryIStream& in)
{
    if (in.remainingLength() <= 0)
        return;
    const uint32_t length = get<uint32_t>(in);
    const int32_t before = in.remainingLength();
    for (uint16_t& word : extensionWords)
        word = get<uint16_t>(in);
    extensionText1 = getString(in);
    extensionText2 = getString(in);
    if (in.remainingLength() > 0 && hasExtension()) {
        combineHigh(uid, get<uint16_t>(in));
        combineHigh(pid, get<uint16_t>(in));
    }
    const int64_t left = int64_t(length) - (before - in.remainingLength());
    if (left < 0)
        in.error(true);
    else if (left > 0)
        in.retrieve(static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX)));
}

void ProcessMessage::writeExtension(BinaryOStream& out)
{
    put<uint32_t>(out, static_cast<uint32_t>(12 + wire::stringPrefixSize(extensionText1.size()) +
                                             extensionText1.size() + wire::stringPrefixSize(extensionText2.size()) +
                                             extensionText2.size()));
    for (const uint16_t word : extensionWords)
        put<uint16_t>(out, word);
    putString(out, extensionText1);
    putString(out, extensionText2);
    put<uint16_t>(out, static_cast<uint16_t>(uid >> 16));
    put<uint16_t>(out, static_cast<uint16_t>(pid >> 16));
}

const char* ProcessStatsMessage::describe() { return shared(format("%s (pid:%d)", name.c_str(), int(pid))); }
void ProcessStatsMessage::readImpl(BinaryIStream& in)
{
    ProcessMessage::readImpl(in);
    stat1 = get<uint8_t>(in);
    stat2 = get<uint8_t>(in);
}
void ProcessStatsMessage::writeImpl(BinaryOStream& out)
{
    ProcessMessage::writeImpl(out);
    put<uint8_t>(out, stat1);
    put<uint8_t>(out, stat2);
}

const char* ListenerMessage::describe()
{
    return shared(format(type == 0x80 ? "RegBirthL:%s" : "RegDeathL:%s", name.c_str()));
}
void ListenerMessage::readImpl(BinaryIStream& in)
{
    ProcessMessage::readImpl(in);
    text1 = getString(in);
    text2 = getString(in);
}
void ListenerMessage::writeImpl(BinaryOStream& out)
{
    ProcessMessage::writeImpl(out);
    putString(out, text1);
    putString(out, text2);
}

const char* SignalMessage::describe() { return shared(format("SignalMessage: %d", signal)); }
void SignalMessage::readImpl(BinaryIStream& in)
{
    ProcessMessage::readImpl(in);
    signal = get<uint8_t>(in);
}
void SignalMessage::writeImpl(BinaryOStream& out)
{
    ProcessMessage::writeImpl(out);
    put<uint8_t>(out, signal);
}

const char* SignalListenerMessage::describe() { return shared(format("SignalListenerMessage: %d", signal)); }
void SignalListenerMessage::readImpl(BinaryIStream& in)
{
    ProcessMessage::readImpl(in);
    text = getString(in);
    signal = get<uint8_t>(in);
}
void SignalListenerMessage::writeImpl(BinaryOStream& out)
{
    ProcessMessage::writeImpl(out);
    putString(out, text);
    put<uint8_t>(out, signal);
}

const char* ServerAppStateNotificationMessage::describe()
{
    const char* typeText = type == 0x83 ? "NOTIFY_BIRTH" : (type == 0x84 ? "NOTIFY_DEATH" : "INVALID");
    return shared(format("ServerAppStateNotificationMessage (addr:%s) (name:%s) (pid:%d) (type:%s)",
                         addressText(addr), name.c_str(), int(pid), typeText));
}
void ServerAppStateNotificationMessage::readImpl(BinaryIStream& in)
{
    ProcessMessage::readImpl(in);
    addr = getRaw32(in);
}
void ServerAppStateNotificationMessage::writeImpl(BinaryOStream& out)
{
    ProcessMessage::writeImpl(out);
    putRaw32(out, addr);
}

const char* CreateMessage::describe()
{
    return shared(format("%s: %s/%s (uid:%d)", "CreateMessage", text2.c_str(), text1.c_str(), int(uid)));
}
void CreateMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    text1 = getString(in);
    text2 = getString(in);
    uid = get<uint16_t>(in);
    option = get<uint8_t>(in);
    value32 = get<uint32_t>(in);
    value16 = get<uint16_t>(in);
}
void CreateMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    putString(out, text1);
    putString(out, text2);
    put<uint16_t>(out, static_cast<uint16_t>(uid));
    put<uint8_t>(out, option);
    put<uint32_t>(out, value32);
    put<uint16_t>(out, value16);
}
void CreateMessage::readExtension(BinaryIStream& in)
{
    if (in.remainingLength() > 0 && hasExtension())
        combineHigh(uid, get<uint16_t>(in));
}
void CreateMessage::writeExtension(BinaryOStream& out) { put<uint16_t>(out, static_cast<uint16_t>(uid >> 16)); }

const char* CreateWithArgsMessage::describe()
{
    std::string text = format("%s: %s/%s (uid:%d)", "CreateWithArgsMessage", text2.c_str(), text1.c_str(), int(uid));
    text += " args=[";
    for (size_t i = 0; i < args.size(); ++i)
        text += (i > 0 ? "," : "") + args[i];
    text += "]";
    return shared(text);
}
void CreateWithArgsMessage::readImpl(BinaryIStream& in)
{
    CreateMessage::readImpl(in);
    const size_t count = boundedCount(in, get<uint32_t>(in));
    args.clear();
    args.reserve(count);
    for (size_t i = 0; i < count && !in.error(); ++i)
        args.push_back(getString(in));
}
void CreateWithArgsMessage::writeImpl(BinaryOStream& out)
{
    CreateMessage::writeImpl(out);
    put<uint32_t>(out, static_cast<uint32_t>(args.size()));
    for (const std::string& arg : args)
        putString(out, arg);
}

const char* UserMessage::describe() { return shared(format("UserMessage: %s:%u", texts[0].c_str(), uid)); }
void UserMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    options = get<uint8_t>(in);
    uid = get<uint16_t>(in);
    for (std::string& text : texts)
        text = getString(in);
    const size_t count = boundedCount(in, get<uint32_t>(in));
    records.clear();
    records.reserve(count);
    for (size_t i = 0; i < count && !in.error(); ++i) {
        Record record;
        record.text1 = getString(in);
        record.text2 = getString(in);
        record.value = get<uint32_t>(in);
        records.push_back(record);
    }
    extraText.clear();
    if ((options & 0x10) && in.remainingLength() > 0)
        extraText = getString(in);
}
void UserMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint8_t>(out, options);
    put<uint16_t>(out, static_cast<uint16_t>(uid));
    for (const std::string& text : texts)
        putString(out, text);
    if (options & 0x04) {
        put<uint32_t>(out, static_cast<uint32_t>(records.size()));
        for (const Record& record : records) {
            putString(out, record.text1);
            putString(out, record.text2);
            put<uint32_t>(out, record.value);
        }
    } else {
        put<uint32_t>(out, 0);
    }
    if (options & 0x10)
        putString(out, extraText);
}
void UserMessage::readExtension(BinaryIStream& in)
{
    if (in.remainingLength() > 0 && hasExtension())
        combineHigh(uid, get<uint16_t>(in));
}
void UserMessage::writeExtension(BinaryOStream& out) { put<uint16_t>(out, static_cast<uint16_t>(uid >> 16)); }

void TagsMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    const uint8_t count = get<uint8_t>(in);
    tagFlag = get<uint8_t>(in);
    for (int i = 0; i < count && !in.error(); ++i)
        tags.push_back(getString(in));
}
void TagsMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint8_t>(out, static_cast<uint8_t>(tags.size()));
    put<uint8_t>(out, tagFlag);
    for (size_t i = 0; i < tags.size() && i < 255; ++i)
        putString(out, tags[i]);
}

const char* PidMessage::describe() { return shared(format("PidMessage: %u %d", pid, state)); }
void PidMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    pid = get<uint16_t>(in);
    state = get<uint8_t>(in);
}
void PidMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint16_t>(out, static_cast<uint16_t>(pid));
    put<uint8_t>(out, state);
}
void PidMessage::readExtension(BinaryIStream& in)
{
    if (in.remainingLength() > 0 && hasExtension())
        combineHigh(pid, get<uint16_t>(in));
}
void PidMessage::writeExtension(BinaryOStream& out) { put<uint16_t>(out, static_cast<uint16_t>(pid >> 16)); }

const char* ErrorMessage::describe()
{
    static const char* const names[] = {"TRACE",   "DEBUG", "INFO", "NOTICE", "WARNING",
                                        "ERROR",   "CRITICAL", "HACK", "ASSET"};
    return shared(format("%s: %s", severity < std::size(names) ? names[severity] : "", message.c_str()));
}
void ErrorMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    severity = get<uint8_t>(in);
    message = getString(in);
}
void ErrorMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint8_t>(out, severity);
    putString(out, message);
}

void QueryInterfaceMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    value = get<uint32_t>(in);
}
void QueryInterfaceMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint32_t>(out, value);
}

void MachinePlatformMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    platform = getString(in);
}
void MachinePlatformMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    putString(out, platform);
}

void WholeMachineMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    text = getString(in);
    value16 = get<uint16_t>(in);
    const uint8_t n = get<uint8_t>(in);
    const uint8_t m = get<uint8_t>(in);
    byte1 = get<uint8_t>(in);
    byte2 = get<uint8_t>(in);
    byte3 = get<uint8_t>(in);
    byte4 = get<uint8_t>(in);
    const auto* raw = static_cast<const uint8_t*>(in.retrieve(n));
    bytes.assign(raw, raw + (in.error() ? 0 : n));
    records.clear();
    for (int i = 0; i < m && !in.error(); ++i) {
        Record record;
        record.name = getString(in);
        for (uint8_t& byte : record.bytes)
            byte = get<uint8_t>(in);
        records.push_back(record);
    }
}
void WholeMachineMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    putString(out, text);
    put<uint16_t>(out, value16);
    put<uint8_t>(out, static_cast<uint8_t>(bytes.size()));
    put<uint8_t>(out, static_cast<uint8_t>(records.size()));
    for (const uint8_t byte : {byte1, byte2, byte3, byte4})
        put<uint8_t>(out, byte);
    out.addBlob(bytes.data(), static_cast<int32_t>(std::min<size_t>(bytes.size(), 255)));
    for (size_t i = 0; i < records.size() && i < 255; ++i) {
        putString(out, records[i].name);
        for (const uint8_t byte : records[i].bytes)
            put<uint8_t>(out, byte);
    }
}

void HighPrecisionMachineMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    text = getString(in);
    value16 = get<uint16_t>(in);
    const uint8_t n = get<uint8_t>(in);
    const uint8_t m = get<uint8_t>(in);
    byte1 = get<uint8_t>(in);
    byte2 = get<uint8_t>(in);
    byte3 = get<uint8_t>(in);
    byte4 = get<uint8_t>(in);
    const auto* raw = static_cast<const uint8_t*>(in.retrieve(n));
    bytes.assign(raw, raw + (in.error() ? 0 : n));
    byte5 = get<uint8_t>(in);
    records.clear();
    for (int i = 0; i < m && !in.error(); ++i) {
        Record record;
        record.name = getString(in);
        for (uint32_t& value : record.values)
            value = get<uint32_t>(in);
        records.push_back(record);
    }
}
void HighPrecisionMachineMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    putString(out, text);
    put<uint16_t>(out, value16);
    put<uint8_t>(out, static_cast<uint8_t>(bytes.size()));
    put<uint8_t>(out, static_cast<uint8_t>(records.size()));
    for (const uint8_t byte : {byte1, byte2, byte3, byte4})
        put<uint8_t>(out, byte);
    out.addBlob(bytes.data(), static_cast<int32_t>(std::min<size_t>(bytes.size(), 255)));
    put<uint8_t>(out, byte5);
    for (size_t i = 0; i < records.size() && i < 255; ++i) {
        putString(out, records[i].name);
        for (const uint32_t value : records[i].values)
            put<uint32_t>(out, value);
    }
}

void HostStatusMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    status = get<uint8_t>(in);
    value = get<uint16_t>(in);
}
void HostStatusMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint8_t>(out, status);
    put<uint16_t>(out, static_cast<uint16_t>(value));
}
void HostStatusMessage::readExtension(BinaryIStream& in)
{
    if (in.remainingLength() > 0 && hasExtension())
        combineHigh(value, get<uint16_t>(in));
}
void HostStatusMessage::writeExtension(BinaryOStream& out) { put<uint16_t>(out, static_cast<uint16_t>(value >> 16)); }
const char* UpdateHostStatusMessage::describe()
{
    return shared(format("UpdateHostStatusMessage: %d, %u", status, value));
}
const char* GetHostStatusMessage::describe() { return shared(format("GetHostStatusMessage: %d, %u", status, value)); }

const char* MachinedAnnounceMessage::describe()
{
    if (announceType == 0)
        return shared(format("MachinedBirth: %d", static_cast<int32_t>(value)));
    return shared(format("MachinedDeath: %s", addressText(value)));
}
void MachinedAnnounceMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    announceType = get<uint8_t>(in);
    value = getRaw32(in);
}
void MachinedAnnounceMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint8_t>(out, announceType);
    putRaw32(out, value);
}

const char* ConnectionAnnounceMessage::describe()
{
    return shared(format("Configured TL nodes: %d, Status: %d", int(topLevelNodes.size()), status));
}
void ConnectionAnnounceMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    const uint16_t count = get<uint16_t>(in);
    for (int i = 0; i < count; ++i) {
        if (in.remainingLength() < 4) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "ConnectionAnnounceMessage::readImpl: Not enough bytes on stream for address (have %d, wanted "
                    "%d)\n",
                    in.remainingLength(), 4);
            return;
        }
        topLevelNodes.insert(getRaw32(in));
    }
    status = get<uint8_t>(in);
}
void ConnectionAnnounceMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint16_t>(out, static_cast<uint16_t>(topLevelNodes.size()));
    for (const uint32_t address : topLevelNodes)
        putRaw32(out, address);
    put<uint8_t>(out, status);
}

const char* TreeStatusMessage::describe()
{
    return shared(format("TreeStatusMessage: %zu top-level, %zu leaf", topLevelNodes.size(), leafNodes.size()));
}
void TreeStatusMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    state = get<uint8_t>(in);
    topLevelNodes.clear();
    const uint16_t topCount = get<uint16_t>(in);
    for (int i = 0; i < topCount; ++i) {
        if (in.remainingLength() < 5) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "TreeStatusMessage::readImpl: Not enough bytes on stream for top-level node (have %d, wanted "
                    "%d)\n",
                    in.remainingLength(), 5);
            return;
        }
        const uint32_t address = getRaw32(in);
        topLevelNodes.emplace(address, get<uint8_t>(in));
    }
    leafNodes.clear();
    const uint16_t leafCount = get<uint16_t>(in);
    for (int i = 0; i < leafCount; ++i) {
        if (in.remainingLength() < 4) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "TreeStatusMessage::readImpl: Not enough bytes on stream for leaf node (have %d, wanted %d)\n",
                    in.remainingLength(), 4);
            return;
        }
        leafNodes.push_back(getRaw32(in));
    }
}
void TreeStatusMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint8_t>(out, state);
    put<uint16_t>(out, static_cast<uint16_t>(topLevelNodes.size()));
    for (const auto& [address, value] : topLevelNodes) {
        putRaw32(out, address);
        put<uint8_t>(out, value);
    }
    put<uint16_t>(out, static_cast<uint16_t>(leafNodes.size()));
    for (const uint32_t address : leafNodes)
        putRaw32(out, address);
}

BroadcastWrapperMessage::BroadcastWrapperMessage() : MachineGuardMessage(17) {}
BroadcastWrapperMessage::~BroadcastWrapperMessage() = default;

const char* BroadcastWrapperMessage::describe()
{
    if (!packet)
        return shared("Empty");
    return shared(format("Wrapped: Packet containing %zu message%s", packet->size(), packet->size() == 1 ? "" : "s"));
}
void BroadcastWrapperMessage::readImpl(BinaryIStream& in)
{
    if (packet) {
        OV_LOGF(Logging::Level::Error, "Network", "BroadcastWrapperMessage::readImpl: Message can only be read once.\n");
        return;
    }
    MachineGuardMessage::readImpl(in);
    const uint16_t size = get<uint16_t>(in);
    if (size == 0) {
        OV_LOGF(Logging::Level::Info, "Network", "BroadcastWrapperMessage::readImpl: Empty message.\n");
        return;
    }
    if (in.remainingLength() < size) {
        OV_LOGF(Logging::Level::Error, "Network",
                "BroadcastWrapperMessage::readImpl: Not enough bytes on stream (have %d, wanted %d)\n",
                in.remainingLength(), size);
        return;
    }
    MemoryIStream wrapped(in.retrieve(size), size);
    packet = std::make_unique<MGMPacket>();
    packet->read(wrapped);
    if (packet->isBad)
        OV_LOGF(Logging::Level::Error, "Network", "BroadcastWrapperMessage::readImpl: Invalid message. Size = %d\n",
                size);
}
void BroadcastWrapperMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    writeWrapped(out, packet.get(), "BroadcastWrapperMessage");
}

ResponseWrapperMessage::ResponseWrapperMessage() : MachineGuardMessage(18) {}
ResponseWrapperMessage::~ResponseWrapperMessage() = default;

const char* ResponseWrapperMessage::describe()
{
    return shared(format("Wrapped: %zu response%s", responses.size(), responses.size() == 1 ? "" : "s"));
}
void ResponseWrapperMessage::readImpl(BinaryIStream& in)
{
    if (!responses.empty()) {
        OV_LOGF(Logging::Level::Error, "Network",
                "ResponseWrapperMessage::readImpl: Message has already been populated.\n");
        return;
    }
    MachineGuardMessage::readImpl(in);
    const uint16_t responseCount = get<uint16_t>(in);
    const uint16_t addressCount = get<uint16_t>(in);
    if (responseCount == 0 && addressCount == 0) {
        OV_LOGF(Logging::Level::Info, "Network", "ResponseWrapperMessage::readImpl: Empty message.\n");
        return;
    }
    for (int i = 0; i < responseCount; ++i) {
        if (in.remainingLength() < 6) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "ResponseWrapperMessage::readImpl: Not enough bytes on stream for response (have %d, wanted "
                    "%d)\n",
                    in.remainingLength(), 6);
            return;
        }
        const uint32_t address = getRaw32(in);
        const uint16_t size = get<uint16_t>(in);
        if (size == 0) {
            OV_LOGF(Logging::Level::Info, "Network", "ResponseWrapperMessage::readImpl: Empty response packet.\n");
            continue;
        }
        if (in.remainingLength() < size) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "ResponseWrapperMessage::readImpl: Not enough bytes on stream for packet (have %d, wanted %d)\n",
                    in.remainingLength(), size);
            return;
        }
        MemoryIStream wrapped(in.retrieve(size), size);
        auto packet = std::make_unique<MGMPacket>();
        packet->read(wrapped);
        if (packet->isBad) {
            OV_LOGF(Logging::Level::Error, "Network", "ResponseWrapperMessage::readImpl: Invalid message. Size = %d\n",
                    size);
            return;
        }
        responses.emplace(address, std::move(packet));
    }
    for (int i = 0; i < addressCount; ++i) {
        if (in.remainingLength() < 4) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "ResponseWrapperMessage::readImpl: Not enough bytes on stream for address (have %d, wanted %d)\n",
                    in.remainingLength(), 4);
            return;
        }
        addresses.insert(getRaw32(in));
    }
}
void ResponseWrapperMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    put<uint16_t>(out, static_cast<uint16_t>(responses.size()));
    put<uint16_t>(out, static_cast<uint16_t>(addresses.size()));
    for (const auto& [address, packet] : responses) {
        putRaw32(out, address);
        writeWrapped(out, packet.get(), "ResponseWrapperMessage");
    }
    for (const uint32_t address : addresses)
        putRaw32(out, address);
}

const char* UnknownMessage::describe()
{
    return shared(format("id %d, %d bytes long", kind, static_cast<int>(body.size())));
}
void UnknownMessage::readImpl(BinaryIStream& in)
{
    MachineGuardMessage::readImpl(in);
    const uint16_t length = static_cast<uint16_t>(std::max(in.remainingLength(), 0));
    body.assign(static_cast<const char*>(in.retrieve(length)), length);
    flags |= FLAG_MESSAGE_NOT_UNDERSTOOD;
}
void UnknownMessage::writeImpl(BinaryOStream& out)
{
    MachineGuardMessage::writeImpl(out);
    putString(out, body);
}

bool MachineGuardMessage::ReplyHandler::onUnhandledMsg(MachineGuardMessage& message, uint32_t senderAddress)
{
    OV_LOGF(Logging::Level::Error, "Network", "MGM::ReplyHandler: Unhandled message from %s: %s\n",
            addressText(senderAddress), message.describe());
    return true;
}

bool MachineGuardMessage::ReplyHandler::handle(MachineGuardMessage& m, uint32_t a)
{
    if (dynamic_cast<UnknownMessage*>(&m) != nullptr)
        return onUnhandledMsg(m, a);
    switch (m.kind) {
    case 1: return onWholeMachineMessage(static_cast<WholeMachineMessage&>(m), a);
    case 2: return onProcessMessage(static_cast<ProcessMessage&>(m), a);
    case 3: return onProcessStatsMessage(static_cast<ProcessStatsMessage&>(m), a);
    case 4: return onListenerMessage(static_cast<ListenerMessage&>(m), a);
    case 5: return onCreateMessage(static_cast<CreateMessage&>(m), a);
    case 6: return onSignalMessage(static_cast<SignalMessage&>(m), a);
    case 7: return onTagsMessage(static_cast<TagsMessage&>(m), a);
    case 8: return onUserMessage(static_cast<UserMessage&>(m), a);
    case 9: return onPidMessage(static_cast<PidMessage&>(m), a);
    case 10: return onResetMessage(static_cast<ResetMessage&>(m), a);
    case 11: return onErrorMessage(static_cast<ErrorMessage&>(m), a);
    case 12: return onQueryInterfaceMessage(static_cast<QueryInterfaceMessage&>(m), a);
    case 13: return onCreateWithArgsMessage(static_cast<CreateWithArgsMessage&>(m), a);
    case 14: return onHighPrecisionMachineMessage(static_cast<HighPrecisionMachineMessage&>(m), a);
    case 15: return onMachinePlatformMessage(static_cast<MachinePlatformMessage&>(m), a);
    case 16: return onSignalListenerMessage(static_cast<SignalListenerMessage&>(m), a);
    case 17: return onBroadcastWrapperMessage(static_cast<BroadcastWrapperMessage&>(m), a);
    case 18: return onResponseWrapperMessage(static_cast<ResponseWrapperMessage&>(m), a);
    case 19: return onServerAppStateNotificationMessage(static_cast<ServerAppStateNotificationMessage&>(m), a);
    case 20: return onConnectionAnnounceMessage(static_cast<ConnectionAnnounceMessage&>(m), a);
    case 21: return onTreeStatusMessage(static_cast<TreeStatusMessage&>(m), a);
    case 22: return onUpdateHostStatusMessage(static_cast<UpdateHostStatusMessage&>(m), a);
    case 23: return onGetHostStatusMessage(static_cast<GetHostStatusMessage&>(m), a);
    case 64: return onMachinedAnnounceMessage(static_cast<MachinedAnnounceMessage&>(m), a);
    default: return onUnhandledMsg(m, a);
    }
}

MGMPacket::~MGMPacket()
{
    for (auto& [message, owned] : messages_)
        if (owned)
            delete message;
}

void MGMPacket::append(MachineGuardMessage* message, bool owned) { messages_.emplace_back(message, owned); }

bool MGMPacket::write(MemoryOStream& out)
{
    put<uint8_t>(out, flags);
    put<uint32_t>(out, extraWord);
    const bool large = (flags & FLAG_LARGE) != 0;
    for (auto& [message, owned] : messages_) {
        const int32_t fieldAt = out.size();
        out.reserve(large ? 4 : 2);
        message->writeImpl(out);
        message->writeExtension(out);
        const auto length = static_cast<uint32_t>(out.size() - fieldAt - (large ? 4 : 2));
        auto* field = const_cast<uint8_t*>(out.data()) + fieldAt;
        for (int i = 0; i < (large ? 4 : 2); ++i)
            field[i] = static_cast<uint8_t>(length >> (8 * i));
    }
    if (large || out.size() <= kMaxSize)
        return true;
    OV_LOGF(Logging::Level::Error, "Network",
            "MGMPacket::write: Wrote MGMPacket %d bytes long/%zu messages. You need to implement MGM fragmentation\n",
            out.size(), messages_.size());
    return false;
}

void MGMPacket::read(BinaryIStream& in)
{
    // An empty reply holds no message; a cut header is a bad packet.
    if (in.remainingLength() == 0)
        return;
    flags = get<uint8_t>(in);
    extraWord = get<uint32_t>(in);
    if (in.error()) {
        isBad = true;
        return;
    }
    const bool large = (flags & FLAG_LARGE) != 0;
    while (in.remainingLength() > 0) {
        const int32_t length =
            large ? static_cast<int32_t>(get<uint32_t>(in)) : static_cast<int32_t>(get<uint16_t>(in));
        if (in.error() || length < 0 || in.remainingLength() < length) {
            OV_LOGF(Logging::Level::Error, "Network", "MGMPacket::read: Not enough bytes on stream (have %d, wanted %d)\n",
                    in.remainingLength(), length);
            isBad = true;
            return;
        }
        MemoryIStream messageBytes(in.retrieve(length), length);
        std::unique_ptr<MachineGuardMessage> message = MachineGuardMessage::create(messageBytes);
        if (!message) {
            OV_LOGF(Logging::Level::Error, "Network", "MGMPacket::read: Invalid message. msglen = %d\n", length);
            return;
        }
        append(message.release(), true);
    }
}

} // namespace OV
