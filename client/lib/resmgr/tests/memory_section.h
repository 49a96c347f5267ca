#pragma once

// An in-memory DataSection for tests: a tree of named children, each with a
// text value.

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "resmgr/data_section.h"

namespace OVTest {

class MemorySection final : public DataSection {
public:
    explicit MemorySection(std::string value = {})
        : value_(std::move(value))
    {
    }

    // Sets the value at a '/'-separated path, making the sections on the way.
    MemorySection& set(std::string_view path, std::string value)
    {
        auto* section = static_cast<MemorySection*>(openSection(path, true).get());
        section->value_ = std::move(value);
        return *this;
    }

    DataSectionPtr openSection(std::string_view tagPath, bool makeNewSection = false) override
    {
        const size_t slash = tagPath.find('/');
        const std::string_view head = tagPath.substr(0, slash);
        DataSectionPtr child;
        for (const auto& [name, section] : children_) {
            if (name == head) {
                child = section;
                break;
            }
        }
        if (!child && makeNewSection) {
            child = DataSectionPtr(new MemorySection);
            children_.emplace_back(std::string(head), child);
        }
        if (!child || slash == std::string_view::npos) {
            return child;
        }
        return child->openSection(tagPath.substr(slash + 1), makeNewSection);
    }

    std::string asString(const std::string& defaultValue) override { return value_.empty() ? defaultValue : value_; }

    int32_t asInt(int32_t defaultValue) override
    {
        int32_t result = 0;
        const auto [end, error] = std::from_chars(value_.data(), value_.data() + value_.size(), result);
        return error == std::errc() && end == value_.data() + value_.size() ? result : defaultValue;
    }

    BinaryPtr readBinary(std::string_view resourcePath) override
    {
        const DataSectionPtr child = openSection(resourcePath);
        if (!child) {
            return nullptr;
        }
        const std::string text = child->asString({});
        return BinaryPtr(new BinaryBlock(text.data(), text.size()));
    }

private:
    std::string value_;
    std::vector<std::pair<std::string, DataSectionPtr>> children_;
};

}  // namespace OVTest
