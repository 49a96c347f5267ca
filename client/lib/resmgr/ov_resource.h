#pragma once

#include <string>

// The resource manager's face to the rest of the program.
class OVResource {
public:
    // The program's "ProductVersion" from its version block.
    static const std::string& productVersion();
};
