#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "resmgr/data_section.h"

// The census of loaded sections: the full resource path of every section a
// directory loaded, mapped to that section without owning it. A path is
// served for as long as somebody else keeps its section alive; the section
// leaves the census when it is destroyed.
class DSCStuff : public SafeReferenceCountBase<StandardDeleter> {
public:
    // The census, made on first use.
    static DSCStuff* instance();
    // The census if it exists; code that only reads it does nothing otherwise.
    static DSCStuff* existingInstance();
    // At shutdown: deletes the census whatever its reference count; sections
    // destroyed afterwards find none.
    static void deleteInstance();

    // The live section stored under the path, or null (also while the stored
    // section is being destroyed).
    DataSectionPtr find(std::string_view path);
    // Enters the section unless a live one is stored under the path already;
    // answers the section the census now serves for the path.
    DataSectionPtr add(const std::string& path, DataSectionPtr section);
    // Forgets the section (every section's destructor calls this).
    void remove(DataSection* section);
    // Forgets everything.
    void clear();

private:
    DSCStuff() = default;

    std::map<std::string, DataSection*, std::less<>> byPath_;
    std::map<DataSection*, std::string> byPointer_;
    std::mutex lock_;
};
