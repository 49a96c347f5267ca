#include "dbghelp/minidump_reader.h"

#include <cstring>

namespace dbghelp {
namespace {

constexpr uint32_t magic = 0x4D44564F; // "OVDM"
constexpr uint32_t formatVersion = 1;

// Reads little-endian values from the front of a byte range; every read
// checks the length first.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : rest_(bytes) {}

    template <typename T>
    bool read(T& value)
    {
        if (rest_.size() < sizeof(T))
            return false;
        std::memcpy(&value, rest_.data(), sizeof(T));
        rest_.remove_prefix(sizeof(T));
        return true;
    }

    bool take(uint64_t size, std::string_view& bytes)
    {
        if (rest_.size() < size)
            return false;
        bytes = rest_.substr(0, static_cast<size_t>(size));
        rest_.remove_prefix(static_cast<size_t>(size));
        return true;
    }

    bool empty() const { return rest_.empty(); }
    size_t size() const { return rest_.size(); }

private:
    std::string_view rest_;
};

std::optional<MiniDump> fail(std::string* error, const char* why)
{
    if (error != nullptr)
        *error = why;
    return std::nullopt;
}

} // namespace

const MiniDump::Memory* MiniDump::memoryAt(uint64_t address, uint64_t size) const
{
    for (const Memory& range : memory)
        if (address >= range.address && address - range.address <= range.bytes.size() &&
            size <= range.bytes.size() - (address - range.address))
            return &range;
    return nullptr;
}

std::optional<MiniDump> parseMiniDump(std::string_view bytes, std::string* error)
{
    Cursor cursor(bytes);
    uint32_t header[6];
    for (uint32_t& field : header)
        if (!cursor.read(field))
            return fail(error, "truncated header");
    if (header[0] != magic)
        return fail(error, "not a dump");
    if (header[1] != formatVersion)
        return fail(error, "unknown format version");
    if (header[2] != static_cast<uint32_t>(DumpType::Normal) &&
        header[2] != static_cast<uint32_t>(DumpType::WithFullMemory))
        return fail(error, "unknown dump type");

    MiniDump dump;
    dump.type = static_cast<DumpType>(header[2]);
    dump.processId = header[3];
    dump.threadId = header[4];

    while (!cursor.empty()) {
        uint32_t kind = 0, reserved = 0;
        uint64_t size = 0;
        std::string_view payload;
        if (!cursor.read(kind) || !cursor.read(reserved) || !cursor.read(size))
            return fail(error, "truncated stream head");
        if (!cursor.take(size, payload))
            return fail(error, "stream runs past the end");
        Cursor stream(payload);
        switch (kind) {
        case 1: {
            DumpException exception;
            if (!stream.read(exception.code) || !stream.read(exception.signal) || !stream.read(exception.signalCode) ||
                !stream.read(exception.parameterCount) || !stream.read(exception.faultAddress) ||
                !stream.read(exception.instructionAddress) || !stream.read(exception.parameters[0]) ||
                !stream.read(exception.parameters[1]))
                return fail(error, "truncated exception");
            if (exception.parameterCount > 2)
                return fail(error, "too many exception parameters");
            dump.exception = exception;
            break;
        }
        case 2: {
            MiniDump::Context context;
            uint32_t count = 0;
            if (!stream.read(context.threadId) || !stream.read(count))
                return fail(error, "truncated context");
            if (stream.size() / sizeof(uint64_t) < count)
                return fail(error, "truncated registers");
            context.registers.resize(count);
            for (uint64_t& value : context.registers)
                stream.read(value);
            dump.context = std::move(context);
            break;
        }
        case 3:
            dump.memoryMap.assign(payload);
            break;
        case 4: {
            MiniDump::Memory memory;
            if (!stream.read(memory.address))
                return fail(error, "truncated memory address");
            std::string_view content;
            stream.take(stream.size(), content);
            memory.bytes.assign(content);
            dump.memory.push_back(std::move(memory));
            break;
        }
        default:
            break;
        }
    }
    return dump;
}

} // namespace dbghelp
