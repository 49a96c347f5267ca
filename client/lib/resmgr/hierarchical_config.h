#pragma once

#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "resmgr/data_section.h"
#include "resmgr/xml_section.h"

// Which settings apply to a resource, from rules: a rule holds a regular
// expression ("pattern", RE2 syntax, matched against the whole path) and
// settings as its other children; every matching rule contributes its
// settings, later rules overriding earlier ones child by child. Besides the
// rules of the root section, per-directory rule files (all of one name) hold
// rules for the resources in and below their directory; such rules may be
// named ("name") and import named rules ("import", ','-separated) merged
// earlier at their level or above.
//
// Any number of threads may ask at once: merging files holds the lock
// exclusively, building an answer holds it shared.
class HierarchicalConfig {
public:
    using ImportMap = std::unordered_map<std::string, DataSectionPtr>;
    using PopulatedMap = std::unordered_map<std::string, ImportMap>;

    // Only the rules of `root` apply until per-directory files are switched on.
    explicit HierarchicalConfig(DataSectionPtr root);

    // Switches per-directory files on: files named `fileName`, from the
    // directory `prefix` down (empty: the whole resource tree).
    void setHierarchical(bool hierarchical, std::string fileName, std::string prefix);

    // A new section with the settings that apply to the path; null without a
    // root.
    XMLSectionPtr getConfiguration(std::string_view path);

    // Merges the rule files of the levels along `path` (relative to the
    // level `directory`) into `section`.
    void populateChild(const DataSectionPtr& section, std::string_view path, std::string_view directory,
                       ImportMap& imports, PopulatedMap& populated);
    // Applies one node of the configuration tree to the answer.
    void populateConfiguration(const DataSectionPtr& answer, const DataSectionPtr& node, std::string_view path);
    // Copies a rule's settings (every child but "name", "pattern" and
    // "import") over the destination's children of the same names.
    static void copyRuleContents(const DataSectionPtr& destination, const DataSectionPtr& rule);
    // The "directory" child of a level for one directory name, made when
    // missing.
    static DataSectionPtr findOrCreateDirectory(const DataSectionPtr& section, std::string_view name);

    const DataSectionPtr& root() const { return root_; }

private:
    DataSectionPtr root_;
    std::shared_mutex lock_;
    bool hierarchical_ = false;
    std::string fileName_;
    std::string prefix_;
    PopulatedMap populated_;
};
