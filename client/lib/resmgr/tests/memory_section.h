#pragma once

// An in-memory section tree for tests, built by path.

#include <string>
#include <string_view>

#include "resmgr/xml_section.h"

namespace OVTest {

class MemorySection {
public:
    explicit MemorySection(std::string value = {}) : root_(new XMLSection("root")) { root_->setString(value); }

    // Sets the value at a '/'-separated path, making the sections on the way.
    MemorySection& set(std::string_view path, const std::string& value)
    {
        root_->openSection(path, true)->setString(value);
        return *this;
    }

    DataSectionPtr section() const { return root_; }

private:
    XMLSectionPtr root_;
};

} // namespace OVTest
