#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace OVTest {

// Writes `content` to `directory`/`name`, making the folders on the way.
inline void writeFileIn(const std::filesystem::path& directory, const std::string& name, const std::string& content)
{
    std::filesystem::create_directories((directory / name).parent_path());
    std::ofstream(directory / name, std::ios::binary) << content;
}

// Every regular file below `directory`, as paths relative to it.
inline std::set<std::string> filesUnder(const std::filesystem::path& directory)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        if (entry.is_regular_file())
            names.insert(std::filesystem::relative(entry.path(), directory).string());
    return names;
}

// Makes a directory the working directory for its lifetime.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& directory)
        : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(directory);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace OVTest
