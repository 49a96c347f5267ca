#include "winreg/registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "winerror/win_error.h"

namespace WinReg {

namespace {

constexpr char kMagic[4] = {'S', 'C', 'R', 'G'};
constexpr uint32_t kFormat = 1;

std::string storeFolder()
{
    if (const char* dir = std::getenv("SEACLIENT_REGISTRY_DIR"); dir && *dir) {
        return dir;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        return std::string(data) + "/seaclient/registry";
    }
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.local/share/seaclient/registry";
}

std::string hiveFile(Hive hive)
{
    return storeFolder() + (hive == Hive::LocalMachine ? "/HKLM.hive" : "/HKCU.hive");
}

bool sameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

std::vector<Entry> loadHive(Hive hive)
{
    std::ifstream file(hiveFile(hive), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<Entry> entries;
    if (!parseHive(bytes.data(), bytes.size(), entries)) {
        entries.clear();
    }
    return entries;
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}
    bool u32(uint32_t& out)
    {
        if (m_left < 4) {
            return false;
        }
        out = m_data[0] | m_data[1] << 8 | m_data[2] << 16 | static_cast<uint32_t>(m_data[3]) << 24;
        skip(4);
        return true;
    }
    bool text(std::u16string& out)
    {
        uint32_t units = 0;
        if (!u32(units) || units > m_left / 2) {
            return false;
        }
        out.resize(units);
        for (uint32_t i = 0; i < units; ++i) {
            out[i] = static_cast<char16_t>(m_data[2 * i] | m_data[2 * i + 1] << 8);
        }
        skip(size_t(units) * 2);
        return true;
    }
    bool bytes(std::vector<uint8_t>& out)
    {
        uint32_t size = 0;
        if (!u32(size) || size > m_left) {
            return false;
        }
        out.assign(m_data, m_data + size);
        skip(size);
        return true;
    }
    bool raw(void* out, size_t size)
    {
        if (size > m_left) {
            return false;
        }
        std::memcpy(out, m_data, size);
        skip(size);
        return true;
    }
    bool done() const { return m_left == 0; }

private:
    void skip(size_t n)
    {
        m_data += n;
        m_left -= n;
    }
    const uint8_t* m_data;
    size_t m_left;
};

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void putText(std::vector<uint8_t>& out, const std::u16string& text)
{
    put32(out, static_cast<uint32_t>(text.size()));
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
}

} // namespace

bool parseHive(const uint8_t* data, size_t size, std::vector<Entry>& entries)
{
    entries.clear();
    if (size == 0) {
        return true; // an empty store
    }
    Reader reader(data, size);
    char magic[4];
    uint32_t format = 0;
    if (!reader.raw(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !reader.u32(format) || format != kFormat) {
        return false;
    }
    while (!reader.done()) {
        Entry entry;
        if (!reader.text(entry.key) || !reader.text(entry.name) || !reader.u32(entry.value.type) ||
            !reader.bytes(entry.value.data)) {
            entries.clear();
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

std::vector<uint8_t> writeHive(const std::vector<Entry>& entries)
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    put32(out, kFormat);
    for (const Entry& entry : entries) {
        putText(out, entry.key);
        putText(out, entry.name);
        put32(out, entry.value.type);
        put32(out, static_cast<uint32_t>(entry.value.data.size()));
        out.insert(out.end(), entry.value.data.begin(), entry.value.data.end());
    }
    return out;
}

bool keyExists(Hive hive, std::u16string_view key)
{
    for (const Entry& entry : loadHive(hive)) {
        if (sameName(entry.key, key)) {
            return true;
        }
    }
    return false;
}

uint32_t queryValue(Hive hive, std::u16string_view key, std::u16string_view name, Value& out)
{
    for (Entry& entry : loadHive(hive)) {
        if (sameName(entry.key, key) && sameName(entry.name, name)) {
            out = std::move(entry.value);
            return WinError::kSuccess;
        }
    }
    return WinError::kFileNotFound;
}

uint32_t setValue(Hive hive, std::u16string_view key, std::u16string_view name, const Value& value)
{
    std::vector<Entry> entries = loadHive(hive);
    bool replaced = false;
    for (Entry& entry : entries) {
        if (sameName(entry.key, key) && sameName(entry.name, name)) {
            entry.value = value;
            replaced = true;
        }
    }
    if (!replaced) {
        entries.push_back({std::u16string(key), std::u16string(name), value});
    }
    std::error_code error;
    std::filesystem::create_directories(storeFolder(), error);
    const std::string path = hiveFile(hive);
    const std::string temporary = path + ".new";
    const std::vector<uint8_t> bytes = writeHive(entries);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file.flush()) {
            return WinError::kDiskFull;
        }
    }
    // Whole or not at all: the new file replaces the old one in one step.
    std::filesystem::rename(temporary, path, error);
    return error ? WinError::fromErrno(error.value()) : WinError::kSuccess;
}

Value stringValue(std::u16string_view text)
{
    Value value{kString, {}};
    for (char16_t c : text) {
        value.data.push_back(static_cast<uint8_t>(c));
        value.data.push_back(static_cast<uint8_t>(c >> 8));
    }
    value.data.push_back(0);
    value.data.push_back(0);
    return value;
}

} // namespace WinReg
