#include "kpz_api/discovery.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "winreg/registry.h"
#include "winversion/version_note.h"

namespace KPZ {
namespace {

namespace fs = std::filesystem;

std::u16string wide(const fs::path& path)
{
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}

void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A minimal ELF64 image with one note section holding a file version, written
// from the format description rather than by our build.
std::string elfWithVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    std::string image(64, '\0');
    const auto put = [&](size_t at, uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            image[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    image.replace(0, 6,
                  "\x7F"
                  "ELF\x02\x01",
                  6);
    std::string note(12, '\0');
    const auto noteWord = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            note += static_cast<char>(v >> (8 * i));
        }
    };
    note.replace(0, 4, "\x0A\0\0\0", 4);
    note.replace(4, 4, "\x0C\0\0\0", 4);
    note.replace(8, 4, "\x01\0\0\0", 4);
    note += std::string("seaclient\0\0\0", 12);
    noteWord(0xFEEF04BD);
    noteWord(uint32_t(a) << 16 | b);
    noteWord(uint32_t(c) << 16 | d);
    const size_t noteAt = image.size();
    image += note;
    const size_t table = image.size();
    std::string sections(128, '\0'); // a null section and the note section
    image += sections;
    put(table + 64 + 4, 7, 4);              // SHT_NOTE
    put(table + 64 + 0x18, noteAt, 8);      // offset
    put(table + 64 + 0x20, note.size(), 8); // size
    put(0x28, table, 8);
    put(0x3A, 64, 2);
    put(0x3C, 2, 2);
    return image;
}

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/discovery-test-XXXXXX";
        m_root = ::mkdtemp(pattern);
        ::setenv("ProgramData", (m_root / "programdata").c_str(), 1);
        ::setenv("SEACLIENT_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("ProgramData");
        ::unsetenv("SEACLIENT_REGISTRY_DIR");
        fs::remove_all(m_root);
    }
    void pathFile(const std::string& content)
    {
        writeFile(m_root / "programdata/Quenlo/RavuRidevi/data/kpz_path.dat", content);
    }
    fs::path m_root;
};

TEST_F(DiscoveryTest, GameFolderIsTheNearestAncestorWithTheMarker)
{
    writeFile(m_root / "G/game_info.xml", "<game/>");
    writeFile(m_root / "G/bin/x64/libkpz_api2.so", "");
    EXPECT_EQ(getGameFolder(wide(m_root / "G/bin/x64/libkpz_api2.so")), wide(m_root / "G"));

    fs::path deep = m_root / "D";
    for (int i = 0; i < 10; ++i) {
        deep /= "x";
    }
    writeFile(m_root / "D/game_info.xml", "");
    EXPECT_EQ(getGameFolder(wide(deep / "libkpz_api2.so")), u""); // eleven levels up
    EXPECT_EQ(getGameFolder(wide(deep.parent_path() / "libkpz_api2.so")), wide(m_root / "D"));
}

TEST_F(DiscoveryTest, GameIdsIgnoreCaseSeparatorsAndOneTrailingSeparator)
{
    EXPECT_EQ(getGameId(u"C:\\Games\\G\\"), 838513270u);
    EXPECT_EQ(getGameId(u"c:/games/g"), 838513270u);
    EXPECT_EQ(getGameId(u"/Games/G/"), 3883168559u);
    EXPECT_EQ(getGameIdText(getGameId(u"/Games/G/")), u"kpz_game_mtx_3883168559");
    EXPECT_EQ(getGameId(u""), 0u);
    EXPECT_EQ(getGameIdText(0), u"kpz_game_mtx_0");
}

TEST_F(DiscoveryTest, ExecutableFromThePathFileThenTheUninstallRecord)
{
    EXPECT_EQ(getKPZExePath(), u"");
    EXPECT_EQ(checkKPZVersion(), KPZ_E_NOT_INSTALLED);

    writeFile(m_root / "gc/kpz.exe", elfWithVersion(24, 0, 1, 432));
    WinReg::setValue(WinReg::Hive::CurrentUser,
                     u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quenlo Game Center", u"DisplayIcon",
                     WinReg::stringValue(wide(m_root / "gc/kpz.exe") + u",0"));
    EXPECT_EQ(getKPZExePath(), wide(m_root / "gc/kpz.exe"));
    EXPECT_EQ(getKPZLogsPath(), wide(m_root / "gc/logs"));

    pathFile("/opt/gc/");
    EXPECT_EQ(getKPZExePath(), u"/opt/gc/kpz.exe"); // not checked for existence
    EXPECT_EQ(checkKPZVersion(), KPZ_E_NOT_INSTALLED);
}

TEST_F(DiscoveryTest, VersionsBelowTheMinimumAreRefusedButTheDevelopmentOne)
{
    pathFile((m_root / "gc").string());
    struct Case {
        uint16_t v[4];
        KPZResult result;
    };
    for (const Case& c : {Case{{24, 0, 1, 431}, KPZ_E_API_VERSION_UNSUPPORTED}, Case{{24, 0, 1, 432}, KPZ_S_OK},
                          Case{{25, 0, 0, 0}, KPZ_S_OK}, Case{{0, 0, 0, 1}, KPZ_S_OK}}) {
        writeFile(m_root / "gc/kpz.exe", elfWithVersion(c.v[0], c.v[1], c.v[2], c.v[3]));
        EXPECT_EQ(checkKPZVersion(), c.result) << c.v[3];
    }
    writeFile(m_root / "gc/kpz.exe", "#!/bin/sh\n"); // no version: 0.0.0.0
    Version version;
    EXPECT_TRUE(getKPZVersion(version));
    EXPECT_EQ(version.text(), "0.0.0.0");
    EXPECT_EQ(checkKPZVersion(), KPZ_E_API_VERSION_UNSUPPORTED);
}

TEST(VersionTest, ParsingAndComparison)
{
    Version a, b;
    ASSERT_TRUE(Version::parse("1.2.3", a));
    ASSERT_TRUE(Version::parse("1.2.3.0", b));
    EXPECT_TRUE(a == b);
    ASSERT_TRUE(Version::parse("1.2r3.4", a));
    EXPECT_EQ(a.text(), "1.2r3.4");
    ASSERT_TRUE(Version::parse("1.2r3.5", b));
    EXPECT_TRUE(a < b);
    ASSERT_TRUE(Version::parse("24.00.01.0432", b));
    EXPECT_EQ(b.text(), "24.0.1.432");
    for (const char* bad : {"1r2r3", "", "1..2", "1.x", "r1", "1.2r", "99999999999999999999"}) {
        EXPECT_FALSE(Version::parse(bad, a)) << bad;
        EXPECT_EQ(a.text(), "");
    }
}

TEST_F(DiscoveryTest, LaunchStartsTheGameCenterInItsFolderWithTheArguments)
{
    const fs::path gc = m_root / "gc";
    fs::create_directories(gc);
    fs::copy_file(FAKE_KPZ_EXE, gc / "kpz.exe");
    pathFile(gc.string());
    EXPECT_EQ(checkKPZVersion(), KPZ_S_OK); // the fake carries 24.0.1.432
    ASSERT_TRUE(launchKPZ(makeKPZArguments(u"/games/my game") + u" --open -d \"/games/my game\""));
    std::string seen;
    for (int i = 0; i < 500; ++i) {
        std::ifstream file(gc / "started");
        seen.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (std::count(seen.begin(), seen.end(), '\n') == 5) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(seen, gc.string() + "\n--target-game-folder\n/games/my game\n--open\n-d\n/games/my game\n");
    fs::remove(gc / "kpz.exe");
    pathFile("");
    EXPECT_FALSE(launchKPZ(u"x"));
}

TEST(LibraryVersionTest, TheBuiltLibraryCarriesItsFileVersion)
{
    WinVersion::FileVersion version;
    ASSERT_TRUE(WinVersion::readFileVersion(KPZ_API2_FILE, version));
    EXPECT_EQ(version.major, 24);
    EXPECT_EQ(version.minor, 0);
    EXPECT_EQ(version.build, 1);
    EXPECT_EQ(version.revision, 432);
}

TEST(LibraryPathTest, IsTheFileThisCodeWasLoadedFrom)
{
    const std::string self = fs::canonical("/proc/self/exe").string();
    EXPECT_EQ(getLibraryPath(), std::u16string(self.begin(), self.end()));
}

} // namespace
} // namespace KPZ
