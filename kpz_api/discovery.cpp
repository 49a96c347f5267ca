#include "kpz_api/discovery.h"

#include <dlfcn.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "system/known_paths.h"
#include "system/path.h"
#include "system/process.h"
#include "system/text.h"
#include "winreg/registry.h"
#include "winversion/version_note.h"

namespace KPZ {

namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kUninstallKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quenlo Game Center";
constexpr size_t kMaxFolderChecks = 10;
constexpr size_t kDisplayIconLimit = 1024;

fs::path native(const std::u16string& text)
{
    std::string path = Err::toUtf8(text);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return fs::path(path);
}

std::u16string wide(const fs::path& path)
{
    return Text::toUtf16(path.string());
}

bool isExistingFile(const std::u16string& path)
{
    std::error_code error;
    const auto status = fs::status(native(path), error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

std::u16string fromPathFile()
{
    std::u16string dataFolder;
    try {
        dataFolder = System::Env::KnownPaths::programDataFolder().text();
    } catch (const Err::Error&) {
        return {};
    }
    std::ifstream file(native(dataFolder) / "Quenlo" / "RavuRidevi" / "data" / "kpz_path.dat", std::ios::binary);
    if (!file) {
        return {};
    }
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (content.empty()) {
        return {};
    }
    System::Path folder(Text::toUtf16(content));
    std::u16string text = folder.text();
    if (!folder.isRoot() && (text.back() == u'/' || text.back() == u'\\')) {
        text.pop_back();
    }
    return System::Path(text).append(std::u16string_view(u"kpz.exe")).text();
}

std::u16string fromUninstallRecord()
{
    using WinReg::Hive;
    if (!WinReg::keyExists(Hive::LocalMachine, kUninstallKey) && !WinReg::keyExists(Hive::CurrentUser, kUninstallKey)) {
        return {};
    }
    WinReg::Value value;
    if (WinReg::queryValue(Hive::CurrentUser, kUninstallKey, u"DisplayIcon", value) != 0 &&
        WinReg::queryValue(Hive::LocalMachine, kUninstallKey, u"DisplayIcon", value) != 0) {
        return {};
    }
    if (value.data.size() > kDisplayIconLimit) {
        return {};
    }
    std::u16string text;
    for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
        text += static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
    }
    while (!text.empty() && text.back() == u'\0') {
        text.pop_back();
    }
    if (const size_t comma = text.rfind(u','); comma != std::u16string::npos) {
        text.erase(comma); // the icon index
    }
    return !text.empty() && isExistingFile(text) ? text : std::u16string();
}

} // namespace

std::u16string getLibraryPath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&getLibraryPath), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::error_code error;
    const fs::path canonical = fs::canonical(info.dli_fname, error);
    return wide(error ? fs::path(info.dli_fname) : canonical);
}

std::u16string getGameFolder(const std::u16string& libraryPath)
{
    fs::path folder = native(libraryPath).parent_path();
    for (size_t checked = 0; checked < kMaxFolderChecks && !folder.empty(); ++checked) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(folder / "game_info.xml", error))) {
            const fs::path full = fs::absolute(folder, error);
            return wide(error ? folder : full);
        }
        if (!folder.has_relative_path()) {
            break; // a root
        }
        folder = folder.parent_path();
    }
    return {};
}

uint32_t getGameId(const std::u16string& gameFolder)
{
    std::u16string text = gameFolder;
    for (char16_t& c : text) {
        c = static_cast<char16_t>(std::towlower(c));
    }
    if (!text.empty() && (text.back() == u'/' || text.back() == u'\\')) {
        text.pop_back();
    }
    for (char16_t& c : text) {
        if (c == u'\\') {
            c = u'/';
        }
    }
    if (text.empty()) {
        return 0;
    }
    uint32_t hash = 0x811C9DC5u;
    for (char16_t c : text) {
        for (const uint8_t byte : {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)}) {
            hash ^= byte;
            hash *= 16777619u;
        }
    }
    return hash;
}

std::u16string getGameIdText(uint32_t gameId)
{
    return u"kpz_game_mtx_" + Text::toUtf16(std::to_string(gameId));
}

std::u16string getKPZExePath()
{
    std::u16string path = fromPathFile();
    return path.empty() ? fromUninstallRecord() : path;
}

std::u16string getKPZLogsPath()
{
    const std::u16string exe = getKPZExePath();
    return exe.empty() ? exe : wide(native(exe).parent_path() / "logs");
}

bool getKPZVersion(Version& version)
{
    const std::u16string exe = getKPZExePath();
    if (exe.empty() || !isExistingFile(exe)) {
        return false;
    }
    WinVersion::FileVersion file;
    std::string text = "0.0.0.0";
    if (WinVersion::readFileVersion(native(exe).string(), file)) {
        text = std::to_string(file.major) + "." + std::to_string(file.minor) + "." + std::to_string(file.build) + "." +
               std::to_string(file.revision);
    }
    return Version::parse(text, version);
}

KPZResult checkKPZVersion()
{
    Version installed;
    if (getKPZExePath().empty() || !getKPZVersion(installed)) {
        return KPZ_E_NOT_INSTALLED;
    }
    const Version minimum({24, 0, 1, 432});
    const Version development({0, 0, 0, 1});
    return installed < minimum && !(installed == development) ? KPZ_E_API_VERSION_UNSUPPORTED : KPZ_S_OK;
}

std::u16string makeKPZArguments(const std::u16string& gameFolder)
{
    return u"--target-game-folder \"" + gameFolder + u"\"";
}

bool launchKPZ(const std::u16string& arguments)
{
    const std::u16string exe = getKPZExePath();
    if (exe.empty()) {
        return false;
    }
    try {
        System::Process process(exe);
        process.impl().arguments = arguments;
        process.impl().workingDirectory = wide(native(exe).parent_path());
        process.start(); // not awaited: the game center runs on its own
        return true;
    } catch (const Err::Error&) {
        return false;
    }
}

} // namespace KPZ
