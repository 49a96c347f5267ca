#pragma once

// Writes a pack to disk for the tests: volumes under "<dir>/packs/" and one
// index "<dir>/idx/main.idx" that finds them through the packages path
// "../packs".

#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include "cstdmf/string_conversion.h"
#include "cstdmf/tests/temp_dir.h"
#include "pack_entry_writers.h"
#include "resmgr/pack_file_system.h"
#include "resmgr/pack_file_system_index_impl.h"
#include "resmgr/resource_id.h"

namespace PackTest {

class PackBuilder {
public:
    explicit PackBuilder(const OVTest::TempDir& dir) : dir_(dir) {}

    std::string indexPath() const { return dir_.file("idx/main.idx"); }
    std::string volumePath(const std::string& volume) const { return dir_.file("packs/" + volume); }
    static uint64_t volumeId(const std::string& volume) { return ResourceIds::ofPath(volume); }

    // Appends the stored bytes to the volume and records them for the path.
    void addStored(const std::string& path, const std::string& stored, const pfs::FileData& data,
                   const std::string& volume = "main_0001.pkg")
    {
        std::string& bytes = volumes_[volume];
        pfs::FileRecord record;
        record.offset = bytes.size();
        record.size = stored.size();
        record.unpackedSize = data.unpackedSize;
        record.volumeID = volumeId(volume);
        record.compressionInfo = data.compressionInfo;
        record.crc32 = data.crc32;
        records_[path] = record;
        // Some bytes between entries, as between the files of a real volume.
        bytes += stored + std::string(13, '\xEE');
    }

    void add(const std::string& path, const std::string& content, Coding coding,
             const std::string& volume = "main_0001.pkg")
    {
        const std::string stored = encode(coding, content);
        addStored(path, stored, fileData(coding, content, stored.size()), volume);
    }

    // Writes the volumes and the index; answers the index's path.
    std::string write() const
    {
        pfs::PackFileSystemIndexImpl index;
        std::u16string path;
        ov_utf8ToWideString(indexPath(), path);
        index.setIndexPath(path);
        for (const auto& [volume, bytes] : volumes_) {
            dir_.write("packs/" + volume, bytes);
            index.addVolume(volumeId(volume), volume);
        }
        for (const auto& [file, record] : records_)
            index.addRecord(file, record);
        std::filesystem::create_directories(dir_.path() / "idx");
        EXPECT_TRUE(index.save(".idx"));
        return indexPath();
    }

    static pfs::PackFileSystemOptions options() { return {"../packs", 0, false}; }

    SmartPointer<pfs::PackFileSystem> open(WinSync::Clock& clock = WinSync::Clock::system()) const
    {
        auto index = std::make_unique<pfs::PackFileSystemIndexImpl>();
        std::u16string path;
        ov_utf8ToWideString(write(), path);
        EXPECT_EQ(index->load(path), pfs::IndexLoadResult::Loaded);
        return SmartPointer<pfs::PackFileSystem>(new pfs::PackFileSystem(std::move(index), options(), clock));
    }

private:
    const OVTest::TempDir& dir_;
    std::map<std::string, std::string> volumes_;
    std::map<std::string, pfs::FileRecord> records_;
};

} // namespace PackTest
