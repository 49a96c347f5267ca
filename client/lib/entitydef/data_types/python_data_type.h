#pragma once

// PYTHON: any script value the pickler can write. On the stream a value is
// its pickle with a packed length; in a section the pickle's Base64 text,
// or, for defaults written by hand, a script expression (a text that does
// not end in '='). The type works only with the script data source and
// sink: it takes and gives whole script objects. Pickles from outside are
// read by the restricted unpickler, so reading one never runs code.

#include "entitydef/data_type.h"

namespace OV {

class PythonDataType final : public DataType {
public:
    explicit PythonDataType(MetaDataType* metaDataType) : DataType(metaDataType, false) {}

    // Kept as the section itself and converted each time a default is
    // needed.
    DataSectionPtr pDefaultSection() const { return defaultSection_; }

    void setDefaultSection(DataSectionPtr section) override { defaultSection_ = std::move(section); }
    bool getDefaultValue(DataSink& sink) const override;
    bool isSameType(ScriptObject value) const override;
    int fixedStreamSize() const override { return -1; }
    bool addToSection(DataSource& source, DataSectionPtr section) const override;
    bool createFromSection(DataSectionPtr section, DataSink& sink) const override;
    bool fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool persistentOnly) const override;
    bool fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool persistentOnly) const override;
    void addToMD5(IMD5Calculator& md5, const char* key) const override;
    int clientSafetyFlags() const override { return 1; }
    bool operator<(const DataType& other) const override;
    StreamElementPtr getStreamElement(size_t index, size_t& size, bool& isNone, bool persistentOnly) const override;

private:
    DataSectionPtr defaultSection_;
};

} // namespace OV
