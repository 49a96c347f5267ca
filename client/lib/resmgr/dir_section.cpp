#include "resmgr/dir_section.h"

#include <algorithm>

#include "cstdmf/log.h"
#include "resmgr/data_section_cache.h"
#include "resmgr/data_section_census.h"
#include "resmgr/internal/path_operations.h"
#include "resmgr/xml_section.h"

std::atomic<bool> DirSection::accessMonitor_{false};

DirSection::DirSection(std::string path, IFileSystem* fileSystem) : path_(std::move(path)), fileSystem_(fileSystem) {}

std::string DirSection::childPath(std::string_view tag) const
{
    std::string full = path_;
    if (!full.empty() && full.back() != '/')
        full += '/';
    full += tag;
    return full;
}

void DirSection::readListingIfEmpty()
{
    if (listing_.empty())
        listing_ = fileSystem_->readDirectory(path_);
}

int DirSection::countChildren()
{
    readListingIfEmpty();
    return static_cast<int>(listing_.size());
}

DataSectionPtr DirSection::openChild(int index)
{
    if (index < 0 || index >= countChildren())
        return nullptr;
    return findChild(std::string(listing_[static_cast<size_t>(index)]));
}

std::string DirSection::childSectionName(int index)
{
    readListingIfEmpty();
    if (index < 0 || static_cast<size_t>(index) >= listing_.size())
        return {};
    return listing_[static_cast<size_t>(index)];
}

DataSectionPtr DirSection::findChild(std::string_view tag, DataSectionCreator* creator)
{
    const std::string full = childPath(tag);
    DataSectionCache* cache = DataSectionCache::instance();
    if (DataSectionPtr cached = cache->find(full))
        return cached;
    if (DSCStuff* census = DSCStuff::existingInstance()) {
        if (DataSectionPtr live = census->find(full)) {
            cache->add(full, live);
            return live;
        }
    }

    DataSectionPtr section;
    switch (fileSystem_->getFileTypeEx(full)) {
    case FileType::Directory: {
        DirSectionPtr directory(new DirSection(full, fileSystem_));
        directory->name_ = std::string(tag);
        section = directory;
        break;
    }
    case FileType::File: {
        BinaryPtr block = fileSystem_->readFile(full);
        if (accessMonitor_)
            OV_LOGF(Logging::Level::Debug, "AccessMonitor", "AccessMonitor::(%s)\n", full.c_str());
        if (block) {
            section = createAppropriateSection(std::string(tag), std::move(block), true, creator);
            if (section)
                section->setParent(DataSectionPtr(this));
        }
        break;
    }
    case FileType::NotFound:
        break;
    }
    if (!section)
        return nullptr;
    section = DSCStuff::instance()->add(full, section);
    cache->add(full, section);
    return section;
}

DataSectionPtr DirSection::newSection(std::string tag, DataSectionCreator* creator)
{
    const std::string full = childPath(tag);
    DataSectionPtr section;
    if (creator != nullptr) {
        section = creator->create(DataSectionPtr(this), tag);
        if (section)
            section->setParent(DataSectionPtr(this));
    } else if (tag.find('.') == std::string::npos) {
        ResMgrInternal::makeDirectories(*fileSystem_, full + "/");
        DirSectionPtr directory(new DirSection(full, fileSystem_));
        directory->name_ = tag;
        section = directory;
    } else {
        section = new XMLSection(tag);
        section->setParent(DataSectionPtr(this));
    }
    if (!section)
        return nullptr;
    DataSectionCache::instance()->add(full, section);
    // A directory made just now is in a listing read after it.
    readListingIfEmpty();
    if (std::find(listing_.begin(), listing_.end(), tag) == listing_.end())
        listing_.push_back(std::move(tag));
    return section;
}

bool DirSection::save(std::string_view saveAsFileName)
{
    if (!saveAsFileName.empty()) {
        OV_LOG(Logging::Level::Info, "ResMgr", "DirSection: Saving to filename not supported.\n");
        return false;
    }
    for (int i = 0; i < countChildren(); ++i) {
        // A listed entry that no longer opens (removed since the listing was
        // read) has nothing left to save.
        const DataSectionPtr child = openChild(i);
        if (child && !child->save())
            return false;
    }
    return true;
}

bool DirSection::saveChild(DataSectionPtr child, bool isBinary)
{
    if (!child)
        return false;
    // No bytes: the child cannot be written in its format (it said why).
    BinaryPtr bytes = child->asBinary();
    if (!bytes)
        return false;
    return fileSystem_->writeFile(childPath(child->sectionName()), std::move(bytes), isBinary);
}
