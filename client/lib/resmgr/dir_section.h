#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "resmgr/data_section.h"
#include "resmgr/file_system.h"

class DirSection;
using DirSectionPtr = SmartPointer<DirSection>;

// A directory of the resource tree as a section: its children are the
// directory's entries, each opened on demand (a sub-directory as another
// directory section, a file as an XML or binary section). A file is read
// once while its section is alive (the census of loaded sections) or cached.
// Values read from a directory are the defaults; it cannot be edited
// through section operations, only given new entries.
class DirSection : public DataSection {
public:
    // `path` without a trailing '/' as a rule; empty for the tree's root.
    // The file system is not owned and must outlive the section.
    DirSection(std::string path, IFileSystem* fileSystem);

    // When on, every file a directory section reads is logged (DEBUG,
    // "AccessMonitor"). Set by the application from the engine configuration.
    static void setAccessMonitor(bool on) { accessMonitor_ = on; }

    const std::string& path() const { return path_; }

    int countChildren() override;
    DataSectionPtr openChild(int index) override;
    std::string childSectionName(int index) override;
    // A tag without '.' makes a directory (on disk at once); with a '.' an
    // empty XML file section, written when it is saved.
    DataSectionPtr newSection(std::string tag, DataSectionCreator* creator = nullptr) override;
    DataSectionPtr findChild(std::string_view tag, DataSectionCreator* creator = nullptr) override;
    void delChild(DataSectionPtr) override {}
    void delChild(std::string_view) override {}
    void delChildren() override {}

    std::string sectionName() const override { return name_; }
    uint64_t sizeInBytes() const override { return 1024; }
    // Saves every file below the directory; a save-as name is refused.
    bool save(std::string_view saveAsFileName = {}) override;
    bool saveChild(DataSectionPtr child, bool isBinary) override;

private:
    std::string childPath(std::string_view tag) const;
    void readListingIfEmpty();

    std::string path_;
    std::string name_ = "root";
    std::vector<std::string> listing_;
    IFileSystem* fileSystem_;

    static std::atomic<bool> accessMonitor_;
};
