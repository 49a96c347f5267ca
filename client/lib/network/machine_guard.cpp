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

void combineHigh(uint32_t& value, uint16_t high)
{
    value = (value & 0xFFFF) | (uint32_t(high) << 16);
}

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

// --- Field visitors ---
//
// Each message describes its fields once, in wire order, as a function
// template over a field visitor (fieldsOf and extensionOf below); the reader
// and the writer are the two visitors. A reader that meets a list longer than
// its bytes logs it and stops reading the message there.

template <class C>
struct ElementOf {
    using type = typename C::value_type;
};
template <class K, class V>
struct ElementOf<std::multimap<K, V>> {
    using type = std::pair<K, V>;
};

template <class C, class E>
void insert(C& items, E&& element)
{
    if constexpr (requires { items.push_back(element); })
        items.push_back(std::forward<E>(element));
    else
        items.insert(std::forward<E>(element));
}

class FieldReader {
public:
    explicit FieldReader(BinaryIStream& in) : in_(in) {}

    void header(MachineGuardMessage& m)
    {
        u8(m.kind);
        u8(m.flags);
        u16(m.seq);
    }
    void u8(uint8_t& value) { read(value); }
    void u16(uint16_t& value) { read(value); }
    void u32(uint32_t& value) { read(value); }
    // A 32-bit value that travels in 16 bits (its high half may follow in
    // the extension).
    void low16(uint32_t& value)
    {
        if (!stopped_)
            value = get<uint16_t>(in_);
    }
    void raw16(uint16_t& value)
    {
        if (!stopped_)
            value = getRaw16(in_);
    }
    void raw32(uint32_t& value)
    {
        if (!stopped_)
            value = getRaw32(in_);
    }
    void text(std::string& value)
    {
        if (!stopped_)
            value = getString(in_);
    }
    // The high halves of values sent as low16, present when the message
    // says it has an extension and bytes are left.
    template <class... Values>
    void high16(bool present, Values&... values)
    {
        if (!stopped_ && present && in_.remainingLength() > 0)
            (combineHigh(values, get<uint16_t>(in_)), ...);
    }
    // A text that ends the message when `present`; absent, it reads empty.
    void trailingText(std::string& value, bool present)
    {
        value.clear();
        if (!stopped_ && present && in_.remainingLength() > 0)
            value = getString(in_);
    }
    // The count of a list whose entries follow later; `written` matters only
    // to the writer.
    template <class Count, class C>
    size_t count(const C&, size_t /*limit*/, bool /*written*/ = true)
    {
        return stopped_ ? 0 : get<Count>(in_);
    }
    // The same for a list whose count is not trusted for more entries than
    // the message has bytes left.
    template <class Count, class C>
    size_t entryCount(const C& items, size_t limit, bool written = true)
    {
        return stopped_ ? 0 : boundedCount(in_, static_cast<uint32_t>(count<Count>(items, limit, written)));
    }
    void blob(std::vector<uint8_t>& bytes, size_t n)
    {
        if (stopped_)
            return;
        const auto* raw = static_cast<const uint8_t*>(in_.retrieve(static_cast<int32_t>(n)));
        bytes.assign(raw, raw + (in_.error() ? 0 : n));
    }
    template <class C, class Each>
    void items(C& items, size_t n, Each each)
    {
        boundedItems(items, n, 0, nullptr, each);
    }
    // Entries of at least minBytes each; a shorter rest is logged as `what`
    // and ends the message.
    template <class C, class Each>
    void boundedItems(C& items, size_t n, int32_t minBytes, const char* what, Each each)
    {
        items.clear();
        for (size_t i = 0; i < n && !stopped_ && !in_.error(); ++i) {
            if (in_.remainingLength() < minBytes) {
                OV_LOGF(Logging::Level::Error, "Network", "%s (have %d, wanted %d)\n", what, in_.remainingLength(),
                        minBytes);
                stopped_ = true;
                return;
            }
            typename ElementOf<C>::type element{};
            each(*this, element);
            insert(items, std::move(element));
        }
    }
    // A block behind its 32-bit byte count; what the block's fields leave of
    // it is skipped, and a count shorter than they are is an error.
    template <class Fields>
    void sized(Fields fields)
    {
        if (stopped_ || in_.remainingLength() <= 0)
            return;
        const uint32_t length = get<uint32_t>(in_);
        const int32_t before = in_.remainingLength();
        fields(*this);
        const int64_t left = int64_t(length) - (before - in_.remainingLength());
        if (left < 0)
            in_.error(true);
        else if (left > 0)
            in_.retrieve(static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX)));
    }

private:
    template <class T>
    void read(T& value)
    {
        if (!stopped_)
            value = get<T>(in_);
    }

    BinaryIStream& in_;
    bool stopped_ = false;
};

class FieldWriter {
public:
    explicit FieldWriter(BinaryOStream& out) : out_(out) {}

    // A message written before takes a new sequence number unless told not
    // to.
    void header(MachineGuardMessage& m)
    {
        if (m.seqSent && !(m.flags & MachineGuardMessage::FLAG_NO_SEQ_REFRESH))
            m.refreshSeq();
        u8(m.kind);
        u8(m.flags);
        u16(m.seq);
        m.seqSent = true;
    }
    void u8(uint8_t value) { put<uint8_t>(out_, value); }
    void u16(uint16_t value) { put<uint16_t>(out_, value); }
    void u32(uint32_t value) { put<uint32_t>(out_, value); }
    void low16(uint32_t value) { put<uint16_t>(out_, static_cast<uint16_t>(value)); }
    void raw16(uint16_t value) { putRaw16(out_, value); }
    void raw32(uint32_t value) { putRaw32(out_, value); }
    void text(const std::string& value) { putString(out_, value); }
    template <class... Values>
    void high16(bool /*present*/, const Values&... values)
    {
        (put<uint16_t>(out_, static_cast<uint16_t>(values >> 16)), ...);
    }
    void trailingText(const std::string& value, bool present)
    {
        if (present)
            putString(out_, value);
    }
    // At most `limit` entries, or none when not `written`.
    template <class Count, class C>
    size_t count(const C& items, size_t limit, bool written = true)
    {
        const size_t n = written ? std::min(items.size(), limit) : 0;
        put<Count>(out_, static_cast<Count>(n));
        return n;
    }
    template <class Count, class C>
    size_t entryCount(const C& items, size_t limit, bool written = true)
    {
        return count<Count>(items, limit, written);
    }
    void blob(const std::vector<uint8_t>& bytes, size_t n) { out_.addBlob(bytes.data(), static_cast<int32_t>(n)); }
    template <class C, class Each>
    void items(const C& items, size_t n, Each each)
    {
        for (const auto& entry : items) {
            if (n-- == 0)
                break;
            typename ElementOf<C>::type element = entry;
            each(*this, element);
        }
    }
    template <class C, class Each>
    void boundedItems(const C& items, size_t n, int32_t, const char*, Each each)
    {
        this->items(items, n, each);
    }
    template <class Fields>
    void sized(Fields fields)
    {
        MemoryOStream block(64);
        FieldWriter inner(block);
        fields(inner);
        put<uint32_t>(out_, static_cast<uint32_t>(block.size()));
        out_.addBlob(block.data(), block.size());
    }

private:
    BinaryOStream& out_;
};

// --- The messages' fields ---

template <class F>
void fieldsOf(F& f, MachineGuardMessage& m)
{
    f.header(m);
}

template <class F>
void fieldsOf(F& f, ProcessMessage& m)
{
    f.header(m);
    f.u8(m.type);
    f.u8(m.category);
    f.low16(m.uid);
    f.low16(m.pid);
    f.raw16(m.port);
    f.u16(m.id);
    f.text(m.name);
}

template <class F>
void extensionOf(F& f, ProcessMessage& m)
{
    f.sized([&m](auto& block) {
        for (uint16_t& word : m.extensionWords)
            block.u16(word);
        block.text(m.extensionText1);
        block.text(m.extensionText2);
        block.high16(m.hasExtension(), m.uid, m.pid);
    });
}

template <class F>
void fieldsOf(F& f, ProcessStatsMessage& m)
{
    fieldsOf(f, static_cast<ProcessMessage&>(m));
    f.u8(m.stat1);
    f.u8(m.stat2);
}

template <class F>
void fieldsOf(F& f, ListenerMessage& m)
{
    fieldsOf(f, static_cast<ProcessMessage&>(m));
    f.text(m.text1);
    f.text(m.text2);
}

template <class F>
void fieldsOf(F& f, SignalMessage& m)
{
    fieldsOf(f, static_cast<ProcessMessage&>(m));
    f.u8(m.signal);
}

template <class F>
void fieldsOf(F& f, SignalListenerMessage& m)
{
    fieldsOf(f, static_cast<ProcessMessage&>(m));
    f.text(m.text);
    f.u8(m.signal);
}

template <class F>
void fieldsOf(F& f, ServerAppStateNotificationMessage& m)
{
    fieldsOf(f, static_cast<ProcessMessage&>(m));
    f.raw32(m.addr);
}

template <class F>
void fieldsOf(F& f, CreateMessage& m)
{
    f.header(m);
    f.text(m.text1);
    f.text(m.text2);
    f.low16(m.uid);
    f.u8(m.option);
    f.u32(m.value32);
    f.u16(m.value16);
}

template <class F>
void extensionOf(F& f, CreateMessage& m)
{
    f.high16(m.hasExtension(), m.uid);
}

template <class F>
void fieldsOf(F& f, CreateWithArgsMessage& m)
{
    fieldsOf(f, static_cast<CreateMessage&>(m));
    const size_t n = f.template entryCount<uint32_t>(m.args, UINT32_MAX);
    f.items(m.args, n, [](auto& g, std::string& arg) { g.text(arg); });
}

template <class F>
void fieldsOf(F& f, UserMessage& m)
{
    f.header(m);
    f.u8(m.options);
    f.low16(m.uid);
    for (std::string& text : m.texts)
        f.text(text);
    // Records are sent only when the options say so; a reader takes what
    // the count says.
    const size_t n = f.template entryCount<uint32_t>(m.records, UINT32_MAX, (m.options & 0x04) != 0);
    f.items(m.records, n, [](auto& g, UserMessage::Record& record) {
        g.text(record.text1);
        g.text(record.text2);
        g.u32(record.value);
    });
    f.trailingText(m.extraText, (m.options & 0x10) != 0);
}

template <class F>
void extensionOf(F& f, UserMessage& m)
{
    f.high16(m.hasExtension(), m.uid);
}

template <class F>
void fieldsOf(F& f, TagsMessage& m)
{
    f.header(m);
    const size_t n = f.template count<uint8_t>(m.tags, 255);
    f.u8(m.tagFlag);
    f.items(m.tags, n, [](auto& g, std::string& tag) { g.text(tag); });
}

template <class F>
void fieldsOf(F& f, PidMessage& m)
{
    f.header(m);
    f.low16(m.pid);
    f.u8(m.state);
}

template <class F>
void extensionOf(F& f, PidMessage& m)
{
    f.high16(m.hasExtension(), m.pid);
}

template <class F>
void fieldsOf(F& f, ErrorMessage& m)
{
    f.header(m);
    f.u8(m.severity);
    f.text(m.message);
}

template <class F>
void fieldsOf(F& f, QueryInterfaceMessage& m)
{
    f.header(m);
    f.u32(m.value);
}

template <class F>
void fieldsOf(F& f, MachinePlatformMessage& m)
{
    f.header(m);
    f.text(m.platform);
}

template <class F>
void fieldsOf(F& f, WholeMachineMessage& m)
{
    f.header(m);
    f.text(m.text);
    f.u16(m.value16);
    const size_t byteCount = f.template count<uint8_t>(m.bytes, 255);
    const size_t recordCount = f.template count<uint8_t>(m.records, 255);
    for (uint8_t* byte : {&m.byte1, &m.byte2, &m.byte3, &m.byte4})
        f.u8(*byte);
    f.blob(m.bytes, byteCount);
    f.items(m.records, recordCount, [](auto& g, WholeMachineMessage::Record& record) {
        g.text(record.name);
        for (uint8_t& byte : record.bytes)
            g.u8(byte);
    });
}

template <class F>
void fieldsOf(F& f, HighPrecisionMachineMessage& m)
{
    f.header(m);
    f.text(m.text);
    f.u16(m.value16);
    const size_t byteCount = f.template count<uint8_t>(m.bytes, 255);
    const size_t recordCount = f.template count<uint8_t>(m.records, 255);
    for (uint8_t* byte : {&m.byte1, &m.byte2, &m.byte3, &m.byte4})
        f.u8(*byte);
    f.blob(m.bytes, byteCount);
    f.u8(m.byte5);
    f.items(m.records, recordCount, [](auto& g, HighPrecisionMachineMessage::Record& record) {
        g.text(record.name);
        for (uint32_t& value : record.values)
            g.u32(value);
    });
}

template <class F>
void fieldsOf(F& f, HostStatusMessage& m)
{
    f.header(m);
    f.u8(m.status);
    f.low16(m.value);
}

template <class F>
void extensionOf(F& f, HostStatusMessage& m)
{
    f.high16(m.hasExtension(), m.value);
}

template <class F>
void fieldsOf(F& f, MachinedAnnounceMessage& m)
{
    f.header(m);
    f.u8(m.announceType);
    f.raw32(m.value);
}

template <class F>
void fieldsOf(F& f, ConnectionAnnounceMessage& m)
{
    f.header(m);
    const size_t n = f.template count<uint16_t>(m.topLevelNodes, UINT16_MAX);
    f.boundedItems(m.topLevelNodes, n, 4, "ConnectionAnnounceMessage::readImpl: Not enough bytes on stream for address",
                   [](auto& g, uint32_t& address) { g.raw32(address); });
    f.u8(m.status);
}

template <class F>
void fieldsOf(F& f, TreeStatusMessage& m)
{
    f.header(m);
    f.u8(m.state);
    const size_t topCount = f.template count<uint16_t>(m.topLevelNodes, UINT16_MAX);
    f.boundedItems(m.topLevelNodes, topCount, 5,
                   "TreeStatusMessage::readImpl: Not enough bytes on stream for top-level node",
                   [](auto& g, std::pair<uint32_t, uint8_t>& node) {
                       g.raw32(node.first);
                       g.u8(node.second);
                   });
    const size_t leafCount = f.template count<uint16_t>(m.leafNodes, UINT16_MAX);
    f.boundedItems(m.leafNodes, leafCount, 4, "TreeStatusMessage::readImpl: Not enough bytes on stream for leaf node",
                   [](auto& g, uint32_t& address) { g.raw32(address); });
}

template <class M>
void readFields(BinaryIStream& in, M& message)
{
    FieldReader reader(in);
    fieldsOf(reader, message);
}

template <class M>
void writeFields(BinaryOStream& out, M& message)
{
    FieldWriter writer(out);
    fieldsOf(writer, message);
}

template <class M>
void readExtensionOf(BinaryIStream& in, M& message)
{
    FieldReader reader(in);
    extensionOf(reader, message);
}

template <class M>
void writeExtensionOf(BinaryOStream& out, M& message)
{
    FieldWriter writer(out);
    extensionOf(writer, message);
}

} // namespace

MachineGuardMessage::MachineGuardMessage(uint8_t kind) : kind(kind), seq(nextSequence()) {}

void MachineGuardMessage::seedSequence(uint16_t value)
{
    sequenceCounter = value;
}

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
    static const char* const names[] = {"** UNKNOWN **",
                                        "WHOLE_MACHINE",
                                        "PROCESS",
                                        "PROCESS_STATS",
                                        "LISTENER",
                                        "CREATE",
                                        "SIGNAL",
                                        "TAGS",
                                        "USER",
                                        "PID",
                                        "RESET",
                                        "ERROR",
                                        "QUERY_INTERFACE",
                                        "CREATE_WITH_ARGS",
                                        "HIGH_PRECISION",
                                        "MACHINE_PLATFORM",
                                        "SIGNAL_LISTENER",
                                        "BROADCAST_WRAPPER",
                                        "RESPONSE_WRAPPER",
                                        "SERVER_APP_STATE_NOTIFICATION",
                                        "CONNECTION_ANNOUNCE",
                                        "TREE_STATUS",
                                        "UPDATE_HOST_STATUS",
                                        "GET_HOST_STATUS"};
    static char buffer[64];
    const char* name = kind < std::size(names) ? names[kind] : (kind == 64 ? "ANNOUNCE" : names[0]);
    std::snprintf(buffer, sizeof buffer, "%s", name);
    return buffer;
}

const char* MachineGuardMessage::describe()
{
    return kindName();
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
    case 1:
        message = std::make_unique<WholeMachineMessage>();
        break;
    case 2:
        message = std::make_unique<ProcessMessage>();
        break;
    case 3:
        message = std::make_unique<ProcessStatsMessage>();
        break;
    case 4:
        message = std::make_unique<ListenerMessage>();
        break;
    case 5:
        message = std::make_unique<CreateMessage>();
        break;
    case 6:
        message = std::make_unique<SignalMessage>();
        break;
    case 7:
        message = std::make_unique<TagsMessage>();
        break;
    case 8:
        message = std::make_unique<UserMessage>();
        break;
    case 9:
        message = std::make_unique<PidMessage>();
        break;
    case 10:
        message = std::make_unique<ResetMessage>();
        break;
    case 11:
        message = std::make_unique<ErrorMessage>();
        break;
    case 12:
        message = std::make_unique<QueryInterfaceMessage>();
        break;
    case 13:
        message = std::make_unique<CreateWithArgsMessage>();
        break;
    case 14:
        message = std::make_unique<HighPrecisionMachineMessage>();
        break;
    case 15:
        message = std::make_unique<MachinePlatformMessage>();
        break;
    case 16:
        message = std::make_unique<SignalListenerMessage>();
        break;
    case 17:
        message = std::make_unique<BroadcastWrapperMessage>();
        break;
    case 18:
        message = std::make_unique<ResponseWrapperMessage>();
        break;
    case 19:
        message = std::make_unique<ServerAppStateNotificationMessage>();
        break;
    case 20:
        message = std::make_unique<ConnectionAnnounceMessage>();
        break;
    case 21:
        message = std::make_unique<TreeStatusMessage>();
        break;
    case 22:
        message = std::make_unique<UpdateHostStatusMessage>();
        break;
    case 23:
        message = std::make_unique<GetHostStatusMessage>();
        break;
    case 64:
        message = std::make_unique<MachinedAnnounceMessage>();
        break;
    default:
        message = std::make_unique<UnknownMessage>(kind);
        break;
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

const char* ProcessStatsMessage::describe()
{
    return shared(format("%s (pid:%d)", name.c_str(), int(pid)));
}

const char* ListenerMessage::describe()
{
    return shared(format(type == 0x80 ? "RegBirthL:%s" : "RegDeathL:%s", name.c_str()));
}

const char* SignalMessage::describe()
{
    return shared(format("SignalMessage: %d", signal));
}

const char* SignalListenerMessage::describe()
{
    return shared(format("SignalListenerMessage: %d", signal));
}

const char* ServerAppStateNotificationMessage::describe()
{
    const char* typeText = type == 0x83 ? "NOTIFY_BIRTH" : (type == 0x84 ? "NOTIFY_DEATH" : "INVALID");
    return shared(format("ServerAppStateNotificationMessage (addr:%s) (name:%s) (pid:%d) (type:%s)", addressText(addr),
                         name.c_str(), int(pid), typeText));
}

const char* CreateMessage::describe()
{
    return shared(format("%s: %s/%s (uid:%d)", "CreateMessage", text2.c_str(), text1.c_str(), int(uid)));
}

const char* CreateWithArgsMessage::describe()
{
    std::string text = format("%s: %s/%s (uid:%d)", "CreateWithArgsMessage", text2.c_str(), text1.c_str(), int(uid));
    text += " args=[";
    for (size_t i = 0; i < args.size(); ++i)
        text += (i > 0 ? "," : "") + args[i];
    text += "]";
    return shared(text);
}

const char* UserMessage::describe()
{
    return shared(format("UserMessage: %s:%u", texts[0].c_str(), uid));
}

const char* PidMessage::describe()
{
    return shared(format("PidMessage: %u %d", pid, state));
}

const char* ErrorMessage::describe()
{
    static const char* const names[] = {"TRACE", "DEBUG",    "INFO", "NOTICE", "WARNING",
                                        "ERROR", "CRITICAL", "HACK", "ASSET"};
    return shared(format("%s: %s", severity < std::size(names) ? names[severity] : "", message.c_str()));
}

const char* UpdateHostStatusMessage::describe()
{
    return shared(format("UpdateHostStatusMessage: %d, %u", status, value));
}
const char* GetHostStatusMessage::describe()
{
    return shared(format("GetHostStatusMessage: %d, %u", status, value));
}

const char* MachinedAnnounceMessage::describe()
{
    if (announceType == 0)
        return shared(format("MachinedBirth: %d", static_cast<int32_t>(value)));
    return shared(format("MachinedDeath: %s", addressText(value)));
}

const char* ConnectionAnnounceMessage::describe()
{
    return shared(format("Configured TL nodes: %d, Status: %d", int(topLevelNodes.size()), status));
}

const char* TreeStatusMessage::describe()
{
    return shared(format("TreeStatusMessage: %zu top-level, %zu leaf", topLevelNodes.size(), leafNodes.size()));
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
        OV_LOGF(Logging::Level::Error, "Network",
                "BroadcastWrapperMessage::readImpl: Message can only be read once.\n");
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

// Every kind above is read and written from its one description.
void MachineGuardMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void MachineGuardMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void ProcessMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void ProcessMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void ProcessStatsMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void ProcessStatsMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void ListenerMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void ListenerMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void SignalMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void SignalMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void SignalListenerMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void SignalListenerMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void ServerAppStateNotificationMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void ServerAppStateNotificationMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void CreateMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void CreateMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void CreateWithArgsMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void CreateWithArgsMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void UserMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void UserMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void TagsMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void TagsMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void PidMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void PidMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void ErrorMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void ErrorMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void QueryInterfaceMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void QueryInterfaceMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void MachinePlatformMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void MachinePlatformMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void WholeMachineMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void WholeMachineMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void HighPrecisionMachineMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void HighPrecisionMachineMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void HostStatusMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void HostStatusMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void MachinedAnnounceMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void MachinedAnnounceMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void ConnectionAnnounceMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void ConnectionAnnounceMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void TreeStatusMessage::readImpl(BinaryIStream& in)
{
    readFields(in, *this);
}
void TreeStatusMessage::writeImpl(BinaryOStream& out)
{
    writeFields(out, *this);
}
void ProcessMessage::readExtension(BinaryIStream& in)
{
    readExtensionOf(in, *this);
}
void ProcessMessage::writeExtension(BinaryOStream& out)
{
    writeExtensionOf(out, *this);
}
void CreateMessage::readExtension(BinaryIStream& in)
{
    readExtensionOf(in, *this);
}
void CreateMessage::writeExtension(BinaryOStream& out)
{
    writeExtensionOf(out, *this);
}
void UserMessage::readExtension(BinaryIStream& in)
{
    readExtensionOf(in, *this);
}
void UserMessage::writeExtension(BinaryOStream& out)
{
    writeExtensionOf(out, *this);
}
void PidMessage::readExtension(BinaryIStream& in)
{
    readExtensionOf(in, *this);
}
void PidMessage::writeExtension(BinaryOStream& out)
{
    writeExtensionOf(out, *this);
}
void HostStatusMessage::readExtension(BinaryIStream& in)
{
    readExtensionOf(in, *this);
}
void HostStatusMessage::writeExtension(BinaryOStream& out)
{
    writeExtensionOf(out, *this);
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
    case 1:
        return onWholeMachineMessage(static_cast<WholeMachineMessage&>(m), a);
    case 2:
        return onProcessMessage(static_cast<ProcessMessage&>(m), a);
    case 3:
        return onProcessStatsMessage(static_cast<ProcessStatsMessage&>(m), a);
    case 4:
        return onListenerMessage(static_cast<ListenerMessage&>(m), a);
    case 5:
        return onCreateMessage(static_cast<CreateMessage&>(m), a);
    case 6:
        return onSignalMessage(static_cast<SignalMessage&>(m), a);
    case 7:
        return onTagsMessage(static_cast<TagsMessage&>(m), a);
    case 8:
        return onUserMessage(static_cast<UserMessage&>(m), a);
    case 9:
        return onPidMessage(static_cast<PidMessage&>(m), a);
    case 10:
        return onResetMessage(static_cast<ResetMessage&>(m), a);
    case 11:
        return onErrorMessage(static_cast<ErrorMessage&>(m), a);
    case 12:
        return onQueryInterfaceMessage(static_cast<QueryInterfaceMessage&>(m), a);
    case 13:
        return onCreateWithArgsMessage(static_cast<CreateWithArgsMessage&>(m), a);
    case 14:
        return onHighPrecisionMachineMessage(static_cast<HighPrecisionMachineMessage&>(m), a);
    case 15:
        return onMachinePlatformMessage(static_cast<MachinePlatformMessage&>(m), a);
    case 16:
        return onSignalListenerMessage(static_cast<SignalListenerMessage&>(m), a);
    case 17:
        return onBroadcastWrapperMessage(static_cast<BroadcastWrapperMessage&>(m), a);
    case 18:
        return onResponseWrapperMessage(static_cast<ResponseWrapperMessage&>(m), a);
    case 19:
        return onServerAppStateNotificationMessage(static_cast<ServerAppStateNotificationMessage&>(m), a);
    case 20:
        return onConnectionAnnounceMessage(static_cast<ConnectionAnnounceMessage&>(m), a);
    case 21:
        return onTreeStatusMessage(static_cast<TreeStatusMessage&>(m), a);
    case 22:
        return onUpdateHostStatusMessage(static_cast<UpdateHostStatusMessage&>(m), a);
    case 23:
        return onGetHostStatusMessage(static_cast<GetHostStatusMessage&>(m), a);
    case 64:
        return onMachinedAnnounceMessage(static_cast<MachinedAnnounceMessage&>(m), a);
    default:
        return onUnhandledMsg(m, a);
    }
}

MGMPacket::~MGMPacket()
{
    for (auto& [message, owned] : messages_)
        if (owned)
            delete message;
}

void MGMPacket::append(MachineGuardMessage* message, bool owned)
{
    messages_.emplace_back(message, owned);
}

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
            OV_LOGF(Logging::Level::Error, "Network",
                    "MGMPacket::read: Not enough bytes on stream (have %d, wanted %d)\n", in.remainingLength(), length);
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
