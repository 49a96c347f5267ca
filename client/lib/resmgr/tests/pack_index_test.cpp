#include "resmgr/pack_file_system_index_impl.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "cstdmf/string_conversion.h"
#include "cstdmf/tests/temp_dir.h"
#include "resmgr/murmur3_hasher.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;
using OVTest::TempDir;
using pfs::IndexLoadResult;
using ResourceIds::ofPath;

// --- An index file written and read without the production code ---

struct Res {
    std::string name;
    uint64_t id = 0;
    uint64_t parent = 0;
    bool operator<(const Res& o) const { return id < o.id; }
    bool operator==(const Res&) const = default;
};
struct File {
    uint64_t resourceID = 0, volumeID = 0, offset = 0, compressionInfo = 0;
    uint32_t size = 0, crc32 = 0, unpackedSize = 0;
    bool operator<(const File& o) const { return resourceID < o.resourceID; }
    bool operator==(const File&) const = default;
};
struct Vol {
    std::string name;
    uint64_t id = 0;
    bool operator<(const Vol& o) const { return id < o.id; }
    bool operator==(const Vol&) const = default;
};
struct Contents {
    std::vector<Res> resources;
    std::vector<File> files;
    std::vector<Vol> volumes;
};

template <typename T>
void put(std::string& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}
template <typename T>
T get(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Header, root, resources, their names, files, volumes, their names.
std::string writeIndex(const Contents& c, uint32_t version = 0x02000000)
{
    const size_t root = 16;
    size_t cursor = root + 40;
    std::string bytes(cursor, '\0');
    bytes.replace(0, 4, "ISFP");
    put<uint32_t>(bytes, 4, version);
    put<uint16_t>(bytes, 12, 64);
    put<uint32_t>(bytes, root + 0, uint32_t(c.resources.size()));
    put<uint32_t>(bytes, root + 4, uint32_t(c.files.size()));
    put<uint32_t>(bytes, root + 8, uint32_t(c.volumes.size()));

    auto named = [&](size_t arrayOffset, size_t recordSize, size_t count, auto nameOf) {
        bytes.resize(cursor + recordSize * count);
        cursor += recordSize * count;
        for (size_t i = 0; i < count; ++i) {
            const std::string& name = nameOf(i);
            const size_t record = arrayOffset + i * recordSize;
            put<uint32_t>(bytes, record, uint32_t(name.size() + 1));
            put<int64_t>(bytes, record + 8, int64_t(cursor - record));
            bytes += name;
            bytes += '\0';
            cursor += name.size() + 1;
        }
    };

    if (!c.resources.empty()) {
        const size_t array = cursor;
        put<int64_t>(bytes, root + 16, int64_t(array - root));
        named(array, 32, c.resources.size(), [&](size_t i) -> const std::string& { return c.resources[i].name; });
        for (size_t i = 0; i < c.resources.size(); ++i) {
            put<uint64_t>(bytes, array + i * 32 + 16, c.resources[i].id);
            put<uint64_t>(bytes, array + i * 32 + 24, c.resources[i].parent);
        }
    }
    if (!c.files.empty()) {
        const size_t array = cursor;
        put<int64_t>(bytes, root + 24, int64_t(array - root));
        bytes.resize(cursor + 48 * c.files.size());
        cursor += 48 * c.files.size();
        for (size_t i = 0; i < c.files.size(); ++i) {
            const File& f = c.files[i];
            const size_t r = array + i * 48;
            put(bytes, r, f.resourceID);
            put(bytes, r + 8, f.volumeID);
            put(bytes, r + 16, f.offset);
            put(bytes, r + 24, f.compressionInfo);
            put(bytes, r + 32, f.size);
            put(bytes, r + 36, f.crc32);
            put(bytes, r + 40, f.unpackedSize);
        }
    }
    if (!c.volumes.empty()) {
        const size_t array = cursor;
        put<int64_t>(bytes, root + 32, int64_t(array - root));
        named(array, 24, c.volumes.size(), [&](size_t i) -> const std::string& { return c.volumes[i].name; });
        for (size_t i = 0; i < c.volumes.size(); ++i)
            put<uint64_t>(bytes, array + i * 24 + 16, c.volumes[i].id);
    }
    put<uint32_t>(bytes, 8, Murmur3Hasher::hashBytes(bytes.data() + 16, bytes.size() - 16));
    return bytes;
}

Contents readIndex(const std::string& bytes)
{
    Contents c;
    const size_t root = 16;
    auto text = [&](size_t record) {
        const uint32_t size = get<uint32_t>(bytes, record);
        return size == 0 ? std::string() : bytes.substr(record + size_t(get<int64_t>(bytes, record + 8)), size - 1);
    };
    const size_t resources = root + size_t(get<int64_t>(bytes, root + 16));
    for (uint32_t i = 0; i < get<uint32_t>(bytes, root); ++i) {
        const size_t r = resources + i * 32;
        c.resources.push_back({text(r), get<uint64_t>(bytes, r + 16), get<uint64_t>(bytes, r + 24)});
    }
    const size_t files = root + size_t(get<int64_t>(bytes, root + 24));
    for (uint32_t i = 0; i < get<uint32_t>(bytes, root + 4); ++i) {
        const size_t r = files + i * 48;
        c.files.push_back({get<uint64_t>(bytes, r), get<uint64_t>(bytes, r + 8), get<uint64_t>(bytes, r + 16),
                           get<uint64_t>(bytes, r + 24), get<uint32_t>(bytes, r + 32), get<uint32_t>(bytes, r + 36),
                           get<uint32_t>(bytes, r + 40)});
    }
    const size_t volumes = root + size_t(get<int64_t>(bytes, root + 32));
    for (uint32_t i = 0; i < get<uint32_t>(bytes, root + 8); ++i) {
        const size_t r = volumes + i * 24;
        c.volumes.push_back({text(r), get<uint64_t>(bytes, r + 16)});
    }
    return c;
}

// A small tree: textures/sea.dds and models/ship.model in volume 1.
Contents sample()
{
    Contents c;
    c.resources = {{"textures", ofPath("textures"), ofPath(".")},
                   {"sea.dds", ofPath("textures/sea.dds"), ofPath("textures")},
                   {"models", ofPath("models"), ofPath(".")},
                   {"ship.model", ofPath("models/ship.model"), ofPath("models")}};
    c.files = {{ofPath("textures/sea.dds"), 1, 0, 0x100000000ULL, 100, 0xABCD, 400},
               {ofPath("models/ship.model"), 1, 100, 0, 50, 0x1234, 50}};
    c.volumes = {{"main.pkg", 1}};
    return c;
}

std::u16string wide(const std::string& text)
{
    std::u16string result;
    ov_utf8ToWideString(text, result);
    return result;
}

class PackIndexTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    IndexLoadResult loadBytes(pfs::PackFileSystemIndexImpl& index, const std::string& bytes,
                              const std::string& name = "x.idx")
    {
        dir_.write(name, bytes);
        return index.load(wide(path(name)));
    }

    TempDir dir_;
};

TEST_F(PackIndexTest, LoadsAndAnswersByPath)
{
    pfs::PackFileSystemIndexImpl index;
    ASSERT_EQ(loadBytes(index, writeIndex(sample()), "main.idx"), IndexLoadResult::Loaded);
    EXPECT_EQ(index.getName(), "main");
    EXPECT_EQ(index.getRootPath(), wide(dir_.path().string() + "/"));

    EXPECT_EQ(index.getFileType("textures/sea.dds"), FileType::File);
    EXPECT_EQ(index.getFileType("textures\\.\\sea.dds"), FileType::File);
    EXPECT_EQ(index.getFileType("Textures/sea.dds"), FileType::NotFound);
    EXPECT_EQ(index.getFileType("textures"), FileType::Directory);
    EXPECT_EQ(index.getFileType(""), FileType::NotFound);

    pfs::FileRecord record;
    ASSERT_TRUE(index.getFileRecord("models/ship.model", record));
    EXPECT_EQ(record.offset, 100u);
    EXPECT_EQ(record.size, 50u);
    EXPECT_EQ(record.crc32, 0x1234u);
    EXPECT_FALSE(index.getFileRecord("models", record));

    FileInfoEx info;
    ASSERT_TRUE(index.getFileInfoEx("textures/sea.dds", info));
    EXPECT_EQ(info.size, 400u);
    EXPECT_EQ(info.crc32, 0xABCDu); // whatever the flags ask
    EXPECT_EQ(info.modified, 0u);

    std::vector<std::string> names;
    EXPECT_TRUE(index.listDirectory("", names));
    EXPECT_EQ(names, (std::vector<std::string>{"textures", "models"}));
    names.clear();
    EXPECT_TRUE(index.listDirectory("nowhere", names));
    EXPECT_TRUE(names.empty());

    const std::vector<pfs::VolumeInfo> volumes = index.getVolumes();
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].name, "main.pkg");

    pfs::FileData data{1, 2, 3, 4};
    EXPECT_TRUE(index.setFileData("textures/sea.dds", data));
    pfs::FileData back;
    EXPECT_TRUE(index.getFileData("textures/sea.dds", back));
    EXPECT_EQ(back.unpackedSize, 2u);
    EXPECT_EQ(back.compressionInfo, 3u);

    EXPECT_TRUE(index.removeRecord("textures/sea.dds"));
    EXPECT_FALSE(index.removeRecord("textures/sea.dds"));
    EXPECT_EQ(index.getFileType("textures/sea.dds"), FileType::Directory);
}

TEST_F(PackIndexTest, DamagedFilesAreRefused)
{
    const std::string good = writeIndex(sample());
    auto withChecksum = [](std::string bytes) {
        put<uint32_t>(bytes, 8, Murmur3Hasher::hashBytes(bytes.data() + 16, bytes.size() - 16));
        return bytes;
    };
    std::string oldVersion = good;
    put<uint32_t>(oldVersion, 4, 0x01000000);
    put<uint32_t>(oldVersion, 8, 0); // the version is checked before the checksum
    std::string bigEndian = good;
    put<uint16_t>(bigEndian, 14, 1);
    std::string flipped = good;
    flipped[40] ^= 0x20;
    std::string pastTheEnd = good;
    put<int64_t>(pastTheEnd, 16 + 24, int64_t(good.size()));
    pastTheEnd = withChecksum(pastTheEnd);
    std::string badName = good;
    put<int64_t>(badName, 56 + 32 + 8, 1 << 20); // the second resource's text
    badName = withChecksum(badName);
    std::string hugeCount = good;
    put<uint32_t>(hugeCount, 16, 0x80000000u);
    hugeCount = withChecksum(hugeCount);
    std::string overlapping = good;
    put<int64_t>(overlapping, 16 + 32, get<int64_t>(good, 16 + 16)); // volumes over the resources
    overlapping = withChecksum(overlapping);
    std::string shortRoot = withChecksum(good.substr(0, 30));

    const struct {
        const char* what;
        std::string bytes;
        IndexLoadResult result;
        std::string message;
    } cases[] = {
        {"15 bytes", good.substr(0, 15), IndexLoadResult::Corrupted, "': Size is too small\n"},
        {"magic", "ISFX" + good.substr(4), IndexLoadResult::Corrupted, "': Mismatching magic\n"},
        {"version", oldVersion, IndexLoadResult::WrongVersion, "Found index with invalid version: "},
        {"endianness", bigEndian, IndexLoadResult::Corrupted, "': Mismatching endianess\n"},
        {"flipped byte", flipped, IndexLoadResult::Corrupted, "': Mismatching checksum\n"},
        {"root too short", shortRoot, IndexLoadResult::Corrupted, "': Size is too small\n"},
        {"offset past the end", pastTheEnd, IndexLoadResult::Corrupted,
         "': Pointer is referencing outside of bounds\n"},
        {"name past the end", badName, IndexLoadResult::Corrupted,
         "': Pointer is referencing outside of bounds\n\t-> red::types::String::name\n"
         "\t-> pfs::ResourcePrototype::resources[1]\n"},
        {"negative count", hugeCount, IndexLoadResult::Corrupted, "': Negative or zero count on non-zero array\n"},
        {"shared bytes", overlapping, IndexLoadResult::Corrupted, "referencing an array already in use\n"},
    };
    for (const auto& c : cases) {
        pfs::PackFileSystemIndexImpl index;
        ScopedCapture capture;
        EXPECT_EQ(loadBytes(index, c.bytes), c.result) << c.what;
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].level, Logging::Level::Error);
        EXPECT_EQ(records[0].category, "Other");
        EXPECT_NE(records[0].text.find(c.message), std::string::npos) << c.what << ": " << records[0].text;
        EXPECT_EQ(index.getFileType("textures"), FileType::NotFound) << c.what;
        EXPECT_TRUE(index.getVolumes().empty()) << c.what;
    }
}

TEST_F(PackIndexTest, EveryTruncatedPrefixIsRefused)
{
    const std::string good = writeIndex(sample());
    ScopedCapture quiet;
    for (size_t length = 0; length < good.size(); ++length) {
        pfs::PackFileSystemIndexImpl index;
        EXPECT_EQ(loadBytes(index, good.substr(0, length)), IndexLoadResult::Corrupted) << length;
    }
    // Also with the checksum made to fit: the offsets are what stop them.
    for (size_t length = 16; length < good.size(); ++length) {
        std::string prefix = good.substr(0, length);
        put<uint32_t>(prefix, 8, Murmur3Hasher::hashBytes(prefix.data() + 16, prefix.size() - 16));
        pfs::PackFileSystemIndexImpl index;
        EXPECT_EQ(loadBytes(index, prefix), IndexLoadResult::Corrupted) << length;
    }
}

TEST_F(PackIndexTest, SaveWritesTheFormatByteForByte)
{
    pfs::PackFileSystemIndexImpl index;
    index.setIndexPath(wide(path("built.idx")));
    EXPECT_TRUE(index.addVolume(7, "vol.pkg"));
    EXPECT_TRUE(index.addVolume(7, "other name")); // a known id keeps its name
    pfs::FileRecord record;
    record.volumeID = 7;
    record.offset = 64;
    record.size = (uint64_t(1) << 32) + 5; // kept as its low 32 bits
    record.unpackedSize = 10;
    record.crc32 = 0xFEED;
    EXPECT_TRUE(index.addRecord("a/b/c.dds", record));
    record.offset = 128;
    EXPECT_TRUE(index.addRecord("a/d.txt", record));
    ASSERT_TRUE(index.save(".idx"));

    const std::string bytes = dir_.read("built.idx");
    const Contents written = readIndex(bytes);
    EXPECT_EQ(bytes, writeIndex(written));

    Contents expected;
    expected.resources = {{"a", ofPath("a"), ofPath(".")},
                          {"b", ofPath("a/b"), ofPath("a")},
                          {"c.dds", ofPath("a/b/c.dds"), ofPath("a/b")},
                          {"d.txt", ofPath("a/d.txt"), ofPath("a")}};
    expected.files = {{ofPath("a/b/c.dds"), 7, 64, 0, 5, 0xFEED, 10}, {ofPath("a/d.txt"), 7, 128, 0, 5, 0xFEED, 10}};
    expected.volumes = {{"vol.pkg", 7}};
    auto sorted = [](auto list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(sorted(written.resources), sorted(expected.resources));
    EXPECT_EQ(sorted(written.files), sorted(expected.files));
    EXPECT_EQ(written.volumes, expected.volumes);

    // Twice is fine for a built index; a loaded one saves once.
    EXPECT_TRUE(index.save(".second"));
    pfs::PackFileSystemIndexImpl loaded;
    ASSERT_EQ(loaded.load(wide(path("built.idx"))), IndexLoadResult::Loaded);
    std::vector<std::string> names;
    loaded.listDirectory("a/b", names);
    EXPECT_EQ(names, std::vector<std::string>{"c.dds"});
    EXPECT_TRUE(loaded.save(".copy"));
    ScopedCapture capture;
    EXPECT_FALSE(loaded.save(".again"));
    EXPECT_TRUE(loggedOnce(capture, "Can't save more than one prototype.\n", Logging::Level::Error));
}

TEST_F(PackIndexTest, EditsOfAnIndex)
{
    pfs::PackFileSystemIndexImpl index;
    pfs::FileRecord record;
    record.volumeID = 3;
    ScopedCapture capture;
    EXPECT_FALSE(index.addRecord("x.dds", record)); // no such volume, no message
    EXPECT_TRUE(capture.records().empty());
    index.setName("empty");
    EXPECT_FALSE(index.save(".idx"));
    EXPECT_TRUE(loggedOnce(capture, "Could not save empty index empty.\n", Logging::Level::Error));

    index.addVolume(3, "v");
    EXPECT_TRUE(index.addRecord("a/b/c.dds", record));
    EXPECT_FALSE(index.addRecord("a\\b\\c.dds", record));
    EXPECT_TRUE(loggedOnce(capture, "File a\\b\\c.dds is already in PFS index.\n", Logging::Level::Error));
    std::vector<std::string> names;
    index.listDirectory("a/b", names);
    EXPECT_EQ(names, std::vector<std::string>{"c.dds"});
    EXPECT_EQ(index.getFileType("a/b"), FileType::Directory);
    EXPECT_EQ(index.getFileType("a/b/c.dds"), FileType::File);
    // Only saved volumes are listed.
    EXPECT_TRUE(index.getVolumes().empty());
}

TEST_F(PackIndexTest, IndexPathsGiveNameAndRoot)
{
    pfs::PackFileSystemIndexImpl index;
    index.setIndexPath(u"C:\\game\\idx\\main.idx");
    EXPECT_EQ(index.getName(), "main");
    EXPECT_EQ(index.getRootPath(), u"C:/game/idx/");
    index.setIndexPath(u"main.idx");
    EXPECT_EQ(index.getName(), "main");
    EXPECT_EQ(index.getRootPath(), u".");
    index.setIndexPath(u"/a.b/noext");
    EXPECT_EQ(index.getName(), "noext");
    EXPECT_EQ(index.getRootPath(), u"/a.b/");
}

TEST_F(PackIndexTest, ADirectoryOfIndexFilesIsReadInNameOrder)
{
    Contents first = sample();
    Contents second;
    second.resources = {{"textures", ofPath("textures"), ofPath(".")},
                        {"sea.dds", ofPath("textures/sea.dds"), ofPath("textures")}};
    second.files = {{ofPath("textures/sea.dds"), 2, 999, 0, 1, 0, 1}};
    second.volumes = {{"patch.pkg", 2}};
    dir_.write("idx/b_patch.idx", writeIndex(second));
    dir_.write("idx/a_main.idx", writeIndex(first));
    dir_.write("idx/notes.txt", "ignored");
    dir_.write("idx/.idx", "ignored: no extension");
    dir_.write("idx/UPPER.IDX", "ignored: the extension is exact");

    pfs::PackFileSystemIndexImpl index;
    ASSERT_EQ(index.load(wide(path("idx"))), IndexLoadResult::Loaded);
    EXPECT_EQ(index.getRootPath(), wide(path("idx")));
    pfs::FileRecord record;
    ASSERT_TRUE(index.getFileRecord("textures/sea.dds", record));
    EXPECT_EQ(record.offset, 999u); // the later file wins
    std::vector<std::string> names;
    index.listDirectory("textures", names);
    EXPECT_EQ(names, std::vector<std::string>{"sea.dds"}); // listed once
    const auto volumes = index.getVolumes();
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].name, "main.pkg");
    EXPECT_EQ(volumes[1].name, "patch.pkg");
}

// An id that indexes list under two directories shows in each of them once,
// in the order of the indexes; shared directories are listed once. Loading
// again, or adding to the index, repeats no entry.
TEST_F(PackIndexTest, ListsHoldAnEntryOnceUnderEachDirectoryThatListsIt)
{
    Contents second;
    second.resources = {{"models", ofPath("models"), ofPath(".")},
                        {"sea.dds", ofPath("textures/sea.dds"), ofPath("models")},
                        {"hull.dds", ofPath("models/hull.dds"), ofPath("models")}};
    second.files = {{ofPath("models/hull.dds"), 1, 150, 0, 10, 0, 10}};
    second.volumes = {{"main.pkg", 1}};
    dir_.write("idx/a_main.idx", writeIndex(sample()));
    dir_.write("idx/b_more.idx", writeIndex(second));

    pfs::PackFileSystemIndexImpl index;
    auto listed = [&index](std::string_view path) {
        std::vector<std::string> names;
        index.listDirectory(path, names);
        return names;
    };
    auto expectLists = [&](const std::vector<std::string>& models) {
        EXPECT_EQ(listed(""), (std::vector<std::string>{"textures", "models"}));
        EXPECT_EQ(listed("textures"), std::vector<std::string>{"sea.dds"});
        EXPECT_EQ(listed("models"), models);
    };
    ASSERT_EQ(index.load(wide(path("idx"))), IndexLoadResult::Loaded);
    expectLists({"ship.model", "sea.dds", "hull.dds"});
    ASSERT_EQ(index.load(wide(path("idx"))), IndexLoadResult::Loaded);
    expectLists({"ship.model", "sea.dds", "hull.dds"});

    pfs::FileRecord record;
    record.volumeID = 1;
    EXPECT_TRUE(index.addRecord("models/deck.dds", record));
    EXPECT_TRUE(index.addRecord("textures/sky.dds", record));
    EXPECT_EQ(listed(""), (std::vector<std::string>{"textures", "models"}));
    EXPECT_EQ(listed("textures"), (std::vector<std::string>{"sea.dds", "sky.dds"}));
    EXPECT_EQ(listed("models"), (std::vector<std::string>{"ship.model", "sea.dds", "hull.dds", "deck.dds"}));
}

TEST_F(PackIndexTest, DirectoryLoadFailures)
{
    std::filesystem::create_directories(path("none"));
    {
        pfs::PackFileSystemIndexImpl index;
        ScopedCapture capture;
        EXPECT_EQ(index.load(wide(path("none"))), IndexLoadResult::OpenFailed);
        EXPECT_TRUE(capture.records().empty());
        EXPECT_EQ(index.getRootPath(), wide(path("none")));
    }
    dir_.write("old/a.idx", writeIndex(sample(), 0x01000000));
    {
        pfs::PackFileSystemIndexImpl index;
        ScopedCapture capture;
        EXPECT_EQ(index.load(wide(path("old"))), IndexLoadResult::WrongVersion);
        EXPECT_EQ(capture.matching("Found index with invalid version").size(), 1u);
    }
    dir_.write("mixed/a.idx", writeIndex(sample()));
    dir_.write("mixed/b.idx", "ISFP broken");
    {
        pfs::PackFileSystemIndexImpl index;
        ScopedCapture capture;
        EXPECT_EQ(index.load(wide(path("mixed"))), IndexLoadResult::Corrupted);
        EXPECT_EQ(index.getFileType("textures/sea.dds"), FileType::NotFound);
    }
    std::filesystem::create_directories(path("subdir/inner.idx"));
    {
        pfs::PackFileSystemIndexImpl index;
        EXPECT_EQ(index.load(wide(path("subdir"))), IndexLoadResult::OpenFailed);
    }
    {
        pfs::PackFileSystemIndexImpl index;
        EXPECT_EQ(index.load(wide(path("missing.idx"))), IndexLoadResult::OpenFailed);
    }
}

// Runs in a child: takes every descriptor, then lists the directory.
bool listingFailsCleanly(const std::string& directory)
{
    ScopedCapture capture;
    // The sanitizers need descriptors to check a type they meet for the first
    // time: let them meet every type of the failing path first.
    pfs::PackFileSystemIndexImpl index;
    index.load(wide(directory));
    OV_LOG(Logging::Level::Error, "Other", "{}\n", std::system_category().message(EMFILE));
    std::vector<int> taken;
    taken.reserve(1 << 20);
    for (int fd = ::dup(STDERR_FILENO); fd >= 0; fd = ::dup(STDERR_FILENO))
        taken.push_back(fd);
    const IndexLoadResult result = index.load(wide(directory));
    for (const int fd : taken)
        ::close(fd);
    return result == IndexLoadResult::OpenFailed && capture.matching("Can't list the index files of").size() == 1;
}

TEST_F(PackIndexTest, AFailedListingIsAFailedLoad)
{
    dir_.write("idx/a.idx", writeIndex(sample()));
    const std::string directory = path("idx");
    EXPECT_EXIT(std::_Exit(listingFailsCleanly(directory) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
