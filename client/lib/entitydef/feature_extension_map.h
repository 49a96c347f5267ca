#pragma once

// The feature extensions below "scripts/extensions": folders that add
// entity definitions (their own components and entity types, and components
// attached to types defined elsewhere) without touching the base lists.
// Each folder's "extension.xml" names the feature and says what it adds.

#include <map>
#include <string>
#include <vector>

namespace OV {

struct FeatureExtension {
    std::string extensionFile;
    std::string featureName;
    std::string folder;
    std::vector<std::string> componentNames;
};

class FeatureExtensionMap {
public:
    // Visits the folders in sorted order, each once across the mounted
    // paths; false (logged) at the first unreadable file or repeated
    // feature name, the extensions read before kept.
    bool parse();

    // By feature name.
    const std::map<std::string, FeatureExtension>& extensions() const { return extensions_; }

private:
    std::map<std::string, FeatureExtension> extensions_;
};

} // namespace OV
