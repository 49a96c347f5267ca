#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "resmgr/data_section.h"

// A setting that declares itself: a static object with a key path into the
// engine configuration and a default. It registers itself when constructed
// (before main) and is filled once from every copy of "resources.xml" at
// start-up; a key present in several copies takes the first file system's
// value. Values constructed after the filling keep their defaults.
class AutoConfig {
public:
    AutoConfig();
    virtual ~AutoConfig();
    AutoConfig(const AutoConfig&) = delete;
    AutoConfig& operator=(const AutoConfig&) = delete;

    // Takes the value from one configuration root when the key is there.
    virtual void configure(DataSectionPtr root) = 0;

    // Fills every registered value from the copies of `fileName` in the
    // resource tree; false (nothing filled) when no file system has it.
    static bool configureFromFile(std::string_view fileName);
    // Fills every registered value from the roots (the first root wins) and
    // closes the registry; false for an empty list.
    static bool configureAll(const std::vector<DataSectionPtr>& roots);
};

template <typename T>
class BasicAutoConfig : public AutoConfig {
public:
    BasicAutoConfig(const char* path, T defaultValue = T()) : path_(path), value_(std::move(defaultValue)) {}

    void configure(DataSectionPtr root) override;

    const T& value() const { return value_; }
    const char* path() const { return path_; }
    operator const T&() const { return value_; }

private:
    const char* path_;
    T value_;
};

template <>
inline void BasicAutoConfig<std::string>::configure(DataSectionPtr root)
{
    if (const DataSectionPtr section = root ? root->openSection(path_) : nullptr)
        value_ = section->asString();
}

// A present key whose text is not a number gives 0.
template <>
inline void BasicAutoConfig<int>::configure(DataSectionPtr root)
{
    if (const DataSectionPtr section = root ? root->openSection(path_) : nullptr)
        value_ = section->asInt(0);
}
