#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Locale {

// What the translator reads through the resource manager. The resource
// manager's start-up installs the one it serves; tests install their own.
class ResourceAccess
{
public:
    virtual ~ResourceAccess() = default;

    // The bytes of a resource, or nothing when the path does not exist
    // (without a log line of its own).
    virtual std::optional<std::vector<char>> readBinary(std::string_view resourcePath) const = 0;

    // The entry names under a resource folder in every mounted location,
    // merged into one list sorted by name; empty when the folder exists nowhere.
    virtual std::vector<std::string> readDirectory(std::string_view resourceFolder) const = 0;

    // The folder of the program's own files, ending with '/'.
    virtual std::string applicationFolder() const = 0;
};

// Without one, the translator sees an empty resource tree.
void setResourceAccess(std::shared_ptr<const ResourceAccess> access);

} // namespace Locale
