#pragma once

#include <cstdint>
#include <string>

#include "resmgr/data_section.h"

// A file name together with the kind of directory it is relative to; a
// configuration section gives the name as its value and the directory kind
// in its child "pathBase".
class PathedFilename {
public:
    enum PathBase : int32_t {
        APP_DATA = 0,
        LOCAL_APP_DATA = 1,
        ROAMING_APP_DATA = 2,
        MY_DOCS = 3,
        MY_PICTURES = 4,
        CWD = 5,
        EXE_PATH = 6,
        RES_TREE = 8,
    };

    PathedFilename(std::string fileName, PathBase base);
    // As init.
    PathedFilename(const DataSectionPtr& section, const std::string& defaultName);

    // Name = `defaultName`, base EXE_PATH; with a section, its non-empty own
    // value replaces the name and its child "pathBase" names the base (an
    // absent or unknown name is logged and gives EXE_PATH).
    void init(const DataSectionPtr& section, const std::string& defaultName);

    // The base directory joined with the name, normalised; an absolute name
    // stands as it is.
    std::string resolveName() const;

    // Exactly one of "APP_DATA" ... "RES_TREE"; anything else is logged and
    // gives EXE_PATH.
    static PathBase getPathBase(const std::string& name);
    // The directory a base stands for, ending with a separator, or empty when
    // it is not available. Application data is kept per company and product
    // (the names of the version resource, fixed by the first call).
    static std::string getBaseDirectory(PathBase base);

    const std::string& fileName() const { return fileName_; }
    PathBase pathBase() const { return pathBase_; }

private:
    std::string fileName_;
    PathBase pathBase_ = EXE_PATH;
};
