#include "resmgr/hierarchical_config.h"

#include <re2/re2.h>

#include <mutex>
#include <vector>

#include "cstdmf/log.h"
#include "cstdmf/path_utils.h"
#include "resmgr/ov_resource.h"

namespace {

// Paths of the rule files are held in buffers of this many characters.
constexpr size_t kMaxPath = 259;

std::string cut(std::string text)
{
    if (text.size() > kMaxPath)
        text.resize(kMaxPath);
    return text;
}

std::string_view lastComponent(std::string_view path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

} // namespace

HierarchicalConfig::HierarchicalConfig(DataSectionPtr root) : root_(std::move(root)) {}

void HierarchicalConfig::setHierarchical(bool hierarchical, std::string fileName, std::string prefix)
{
    std::unique_lock guard(lock_);
    hierarchical_ = hierarchical;
    fileName_ = std::move(fileName);
    prefix_ = std::move(prefix);
}

XMLSectionPtr HierarchicalConfig::getConfiguration(std::string_view path)
{
    if (!root_)
        return nullptr;
    {
        std::unique_lock guard(lock_);
        if (hierarchical_) {
            const std::string key = cut(OVUtil::formatDirectoryPath(OVResource::getFilePath(path)) + fileName_);
            if (!populated_.contains(key)) {
                ImportMap imports;
                if (prefix_.empty()) {
                    populateChild(root_, key, {}, imports, populated_);
                } else if (key.starts_with(prefix_)) {
                    populateChild(root_, std::string_view(key).substr(prefix_.size()), prefix_, imports, populated_);
                }
            }
        }
    }

    std::shared_lock guard(lock_);
    const SuspendXMLTagValidation anyTag;
    XMLSectionPtr answer(new XMLSection(std::string()));
    for (int i = 0; i < root_->countChildren(); ++i) {
        if (const DataSectionPtr child = root_->openChild(i))
            populateConfiguration(answer, child, path);
    }
    return answer;
}

void HierarchicalConfig::populateChild(const DataSectionPtr& section, std::string_view path, std::string_view directory,
                                       ImportMap& imports, PopulatedMap& populated)
{
    const std::string levelFile = cut(OVUtil::formatDirectoryPath(directory) + std::string(lastComponent(path)));
    if (const auto known = populated.find(levelFile); known != populated.end()) {
        imports = known->second;
    } else {
        std::vector<BinaryPtr> copies;
        if (OVResource* resource = OVResource::instance(); resource != nullptr && resource->fileSystemsManager) {
            resource->fileSystemsManager->readFileFromAll(levelFile, copies);
        }
        for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
            const DataSectionPtr parsed = DataSection::createAppropriateSection("root", *copy, true, nullptr);
            if (!parsed)
                continue;
            for (int i = 0; i < parsed->countChildren(); ++i) {
                const DataSectionPtr rule = parsed->openChild(i);
                if (!rule || rule->sectionName() != "rule")
                    continue;
                const DataSectionPtr merged = section->newSection("rule");
                if (!merged)
                    continue;

                if (const DataSectionPtr importList = rule->openSection("import")) {
                    const std::string names = importList->asString();
                    size_t start = 0;
                    while (start <= names.size()) {
                        size_t end = names.find(',', start);
                        if (end == std::string::npos)
                            end = names.size();
                        const std::string name = names.substr(start, end - start);
                        start = end + 1;
                        if (name.empty())
                            continue;
                        if (const auto imported = imports.find(name); imported != imports.end()) {
                            copyRuleContents(merged, imported->second);
                        } else {
                            OV_LOGF(Logging::Level::Info, "Other", "Could not import rule %s.\n", name.c_str());
                        }
                    }
                }
                copyRuleContents(merged, rule);

                const DataSectionPtr pattern = rule->openSection("pattern");
                if (pattern) {
                    const DataSectionPtr copy = merged->newSection("pattern");
                    copy->copy(pattern, true);
                    copy->setIsAttribute(true);
                } else {
                    section->delChild(merged);
                }
                const DataSectionPtr name = rule->openSection("name");
                if (name)
                    imports[name->asString()] = merged;
                if (!pattern && !name) {
                    OV_LOGF(Logging::Level::Info, "Other", "Rule found in %s with no pattern or name.\n",
                            parsed->sectionName().c_str());
                }
            }
        }
        populated[levelFile] = imports;
    }

    const size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return;
    const std::string_view head = path.substr(0, slash);
    const std::string next = cut(OVUtil::formatDirectoryPath(directory) + std::string(head));
    OVResource* resource = OVResource::instance();
    if (resource == nullptr || !resource->rootFileSystem ||
        resource->rootFileSystem->getFileType(next) != FileType::Directory) {
        return;
    }
    const DataSectionPtr child = findOrCreateDirectory(section, head);
    ImportMap below = imports;
    populateChild(child, path.substr(slash + 1), next, below, populated);
    if (child->countChildren() < 2)
        section->delChild(child);
}

DataSectionPtr HierarchicalConfig::findOrCreateDirectory(const DataSectionPtr& section, std::string_view name)
{
    for (int i = 0; i < section->countChildren(); ++i) {
        const DataSectionPtr child = section->openChild(i);
        if (!child || child->sectionName() != "directory")
            continue;
        const DataSectionPtr childPath = child->openSection("path");
        if (childPath && childPath->asString() == name)
            return child;
    }
    const DataSectionPtr directory = section->newSection("directory");
    const DataSectionPtr directoryPath = directory->newSection("path");
    directoryPath->setIsAttribute(true);
    directoryPath->setString(name);
    return directory;
}

void HierarchicalConfig::populateConfiguration(const DataSectionPtr& answer, const DataSectionPtr& node,
                                               std::string_view path)
{
    const std::string kind = node->sectionName();
    if (kind == "directory") {
        const DataSectionPtr directoryPath = node->openSection("path");
        if (!directoryPath)
            return;
        const std::string directory = OVUtil::formatDirectoryPath(directoryPath->asString());
        const std::string candidate = OVResource::dissolveFilename(path);
        if (!candidate.starts_with(directory))
            return;
        const std::string_view rest = std::string_view(candidate).substr(directory.size());
        for (int i = 0; i < node->countChildren(); ++i) {
            const DataSectionPtr child = node->openChild(i);
            if (child && child->sectionName() != "path")
                populateConfiguration(answer, child, rest);
        }
    } else if (kind == "rule") {
        const DataSectionPtr pattern = node->openSection("pattern");
        if (!pattern) {
            OV_LOG_TEXT(Logging::Level::Info, "Other", "Found rule with missing pattern.\n");
            return;
        }
        const RE2 expression(pattern->asString(), RE2::Quiet);
        if (expression.ok() && RE2::FullMatch(re2::StringPiece(path.data(), path.size()), expression)) {
            copyRuleContents(answer, node);
        }
    }
}

void HierarchicalConfig::copyRuleContents(const DataSectionPtr& destination, const DataSectionPtr& rule)
{
    for (int i = 0; i < rule->countChildren(); ++i) {
        const DataSectionPtr setting = rule->openChild(i);
        if (!setting)
            continue;
        const std::string name = setting->sectionName();
        if (name == "name" || name == "pattern" || name == "import")
            continue;
        if (const DataSectionPtr target = destination->openSection(name, true))
            target->copy(setting, true);
    }
}
