#pragma once

#include <string>
#include <string_view>

#include "cstdmf/tests/scoped_capture.h"
#include "resmgr/binary_block.h"
#include "resmgr/file_systems_manager.h"
#include "resmgr/xml_section.h"

namespace ResMgrTest {

using Logging::testing::ScopedCapture;

inline BinaryPtr block(std::string_view bytes)
{
    return BinaryPtr(new BinaryBlock(bytes.data(), bytes.size()));
}

inline std::string text(const BinaryPtr& b)
{
    return b ? std::string(b->cdata(), b->length()) : std::string();
}

inline XMLSectionPtr parse(std::string_view xml, std::string tag = std::string())
{
    return XMLSection::createFromBinary(std::move(tag), block(xml));
}

inline std::string written(const DataSectionPtr& section)
{
    return text(section->asBinary());
}

// True when exactly one captured record contains the fragment at that level.
inline bool loggedOnce(ScopedCapture& capture, const std::string& fragment, Logging::Level level)
{
    const auto found = capture.matching(fragment);
    return found.size() == 1 && found[0].level == level;
}

// Installs a pack file system factory for its lifetime; the factory of the
// process (the pack file system's own) comes back at its end.
class ScopedPackFactory {
public:
    explicit ScopedPackFactory(FileSystemsManager::PackFileSystemFactory factory)
        : previous_(FileSystemsManager::setPackFileSystemFactory(factory))
    {
    }
    ~ScopedPackFactory() { FileSystemsManager::setPackFileSystemFactory(previous_); }
    ScopedPackFactory(const ScopedPackFactory&) = delete;
    ScopedPackFactory& operator=(const ScopedPackFactory&) = delete;

private:
    FileSystemsManager::PackFileSystemFactory previous_;
};

} // namespace ResMgrTest
