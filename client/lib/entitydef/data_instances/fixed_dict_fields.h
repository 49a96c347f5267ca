#pragma once

// The field list of a FIXED_DICT type, in definition order, with the index
// of each name (a name given twice maps to its last index).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "entitydef/data_type.h"

namespace OV {

struct FixedDictField {
    std::string name;
    DataTypePtr type;
    int32_t databaseLength = 65535;
    bool isPersistent = true;
};

class FixedDictFields {
public:
    FixedDictFields() = default;
    explicit FixedDictFields(std::vector<FixedDictField> fields) : fields_(std::move(fields))
    {
        for (size_t i = 0; i < fields_.size(); ++i) {
            indices_[fields_[i].name] = int(i);
        }
    }

    const std::vector<FixedDictField>& fields() const { return fields_; }
    size_t size() const { return fields_.size(); }
    const FixedDictField& operator[](size_t index) const { return fields_[index]; }
    // -1 when there is no field of that name.
    int getFieldIndex(const std::string& name) const
    {
        // A few names are compared faster than the map is searched; from
        // the back, so a name given twice finds its last index.
        if (fields_.size() <= kScannedFields) {
            for (size_t i = fields_.size(); i-- > 0;) {
                if (fields_[i].name == name) {
                    return int(i);
                }
            }
            return -1;
        }
        const auto found = indices_.find(name);
        return found != indices_.end() ? found->second : -1;
    }

private:
    static constexpr size_t kScannedFields = 8;

    std::vector<FixedDictField> fields_;
    std::map<std::string, int> indices_;
};

} // namespace OV
