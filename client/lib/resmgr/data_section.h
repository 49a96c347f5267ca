#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cstdmf/matrix.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"
#include "resmgr/binary_block.h"

class DataSection;
using DataSectionPtr = SmartPointer<DataSection>;

// Builds sections of one chosen kind.
class DataSectionCreator {
public:
    // An empty section named `tag`.
    virtual DataSectionPtr create(DataSectionPtr parent, std::string tag) = 0;
    // A section named `tag` over `data`.
    virtual DataSectionPtr load(DataSectionPtr parent, std::string tag, BinaryPtr data) = 0;

protected:
    ~DataSectionCreator() = default;
};

// A node of the resource tree: a name, a value readable as any of the
// engine's value types, and ordered children that may share names (lookups by
// name take the first). Absence is never an error: lookups give null and
// typed reads give the caller's default. The kinds (XML text, packed binary,
// directories) override what they support; the base answers "nothing".
class DataSection : public SafeReferenceCountBase<StandardDeleter> {
public:
    class iterator;

    DataSection() = default;
    DataSection(const DataSection&) = delete;
    DataSection& operator=(const DataSection&) = delete;
    // Leaves the census of loaded sections, so the census never hands out a
    // section that is being destroyed.
    ~DataSection() override;

    // --- Children ---
    virtual int countChildren() = 0;
    // Index of that very child object, or -1.
    virtual int childIndex(DataSectionPtr child);
    virtual DataSectionPtr openChild(int index) = 0;
    virtual std::string childSectionName(int index);
    virtual DataSectionPtr newSection(std::string tag, DataSectionCreator* creator = nullptr) = 0;
    virtual DataSectionPtr insertSection(std::string tag, int index);
    virtual DataSectionPtr findChild(std::string_view tag, DataSectionCreator* creator = nullptr) = 0;
    virtual void delChild(DataSectionPtr child) = 0;
    virtual void delChild(std::string_view tag) = 0;
    virtual void delChildren() = 0;

    // --- Identity, storage ---
    virtual std::string sectionName() const = 0;
    // What the section accounts for in the section cache.
    virtual uint64_t sizeInBytes() const = 0;
    // Writes the section through its parent; a non-empty name first moves it
    // to that resource path.
    virtual bool save(std::string_view saveAsFileName = {}) = 0;
    // How a section asks its parent (a directory) to write it as a file.
    virtual bool saveChild(DataSectionPtr child, bool isBinary);
    virtual void setParent(DataSectionPtr parent);
    virtual bool setIsAttribute(bool isAttribute);
    virtual bool isAttribute() const;
    virtual bool setNoXMLEscape(bool noXMLEscape);
    virtual bool noXMLEscape() const;

    // --- Value conversions; each answers the default when it cannot ---
    virtual bool asBool(bool defaultVal);
    virtual int asInt(int defaultVal);
    virtual unsigned int asUInt(unsigned int defaultVal);
    // The engine's `long` is 32 bits wide.
    virtual int32_t asLong(int32_t defaultVal);
    virtual int64_t asInt64(int64_t defaultVal);
    virtual uint64_t asUInt64(uint64_t defaultVal);
    virtual float asFloat(float defaultVal);
    virtual double asDouble(double defaultVal);
    virtual std::string asString(const std::string& defaultVal = std::string(), int flags = 0);
    virtual std::u16string asWideString(const std::u16string& defaultVal = std::u16string());
    virtual Vector2 asVector2(const Vector2& defaultVal);
    virtual Vector3 asVector3(const Vector3& defaultVal);
    virtual Vector4 asVector4(const Vector4& defaultVal);
    // Rows from the children "row0".."row3" as 3-vectors; last column 0 0 0 1.
    virtual Matrix asMatrix34(const Matrix& defaultVal);
    // Rows from the children "row0".."row3" as whole rows.
    virtual Matrix asMatrix(const Matrix& defaultVal);
    virtual BinaryPtr asBinary();
    // The value as bytes carried in Base64 text.
    virtual std::string asBlob(const std::string& defaultVal = std::string());

    // --- Value setters; false when the kind cannot store the value ---
    virtual bool setBool(bool value);
    virtual bool setInt(int value);
    virtual bool setUInt(unsigned int value);
    virtual bool setLong(int32_t value);
    virtual bool setInt64(int64_t value);
    virtual bool setUInt64(uint64_t value);
    virtual bool setFloat(float value);
    virtual bool setDouble(double value);
    virtual bool setString(std::string_view value);
    virtual bool setWideString(std::u16string_view value);
    virtual bool setVector2(const Vector2& value);
    virtual bool setVector3(const Vector3& value);
    virtual bool setVector4(const Vector4& value);
    virtual bool setMatrix34(const Matrix& value);
    virtual bool setMatrix(const Matrix& value);
    virtual bool setBinary(BinaryPtr value);
    virtual bool setBlob(const std::string& bytes);

    // --- Names ---
    // Maps arbitrary text to a usable tag and back.
    virtual std::string sanitise(std::string_view text) const;
    virtual std::string unsanitise(std::string_view text) const;
    // True when the section's own name changed.
    virtual bool sanitiseSectionName();
    virtual bool isValidSectionName() const;

    // Row `row` of a matrix value; components missing from the value come from
    // the identity matrix.
    virtual Vector4 asMatrixRow(int row, const Vector4& defaultVal);

    // --- Paths of tags below this section ('/'-separated) ---
    // The empty path is this section. Repeated and trailing slashes act as
    // one; a leading slash makes the first tag empty. The creator builds only
    // the last tag when creating.
    DataSectionPtr openSection(std::string_view path, bool makeNewSection = false,
                               DataSectionCreator* creator = nullptr);
    // Appends every section matching the path (below the first match of each
    // leading tag).
    void openSections(std::string_view path, std::vector<DataSectionPtr>& sections);
    // Removes the section at the path; empty pieces of the path find nothing.
    bool deleteSection(std::string_view path);
    // The section holding the last tag of the path, and that tag.
    DataSectionPtr splitTagPath(std::string_view path, std::string& tag, bool makeNewSection);

    // --- Typed shortcuts over paths ---
    bool readBool(std::string_view path, bool defaultVal = false);
    int readInt(std::string_view path, int defaultVal = 0);
    float readFloat(std::string_view path, float defaultVal = 0.f);
    std::string readString(std::string_view path, const std::string& defaultVal = std::string());
    std::u16string readWideString(std::string_view path, const std::u16string& defaultVal = std::u16string());
    Vector3 readVector3(std::string_view path, const Vector3& defaultVal = Vector3());
    std::string readBlob(std::string_view path, const std::string& defaultVal = std::string());
    BinaryPtr readBinary(std::string_view path);

    // Append the value of every child named like the last tag; nothing is
    // removed from the vector.
    void readInts(std::string_view path, std::vector<int>& values);
    void readFloats(std::string_view path, std::vector<float>& values);
    void readStrings(std::string_view path, std::vector<std::string>& values);
    void readWideStrings(std::string_view path, std::vector<std::u16string>& values);
    void readVector2s(std::string_view path, std::vector<Vector2>& values);
    void readVector3s(std::string_view path, std::vector<Vector3>& values);
    void readVector4s(std::string_view path, std::vector<Vector4>& values);

    // Stores the bytes at the path, making a binary section there if needed.
    bool writeBinary(std::string_view path, BinaryPtr value);
    // Append one new child per element; existing children stay.
    void writeStrings(std::string_view path, const std::vector<std::string>& values);
    void writeWideStrings(std::string_view path, const std::vector<std::u16string>& values);

    // Copies the source's value and children into this section (replacing
    // them), or with `modifyCurrent` clear appends the source's children.
    void copy(DataSectionPtr source, bool modifyCurrent = true);
    // Orders two trees by name, value, child count, then children; 0 is equal.
    int compare(DataSectionPtr other);

    // The section that bytes make: XML when the first non-blank byte is '<'
    // and the text parses, else binary. With `strictXML` XML that does not
    // parse gives null. A creator decides the kind itself.
    static DataSectionPtr createAppropriateSection(std::string tag, BinaryPtr data, bool strictXML,
                                                   DataSectionCreator* creator);
    // The section of the directory part of a resource path and the file name.
    static bool splitSaveAsFileName(std::string_view saveAsFileName, DataSectionPtr& parent, std::string& tag);

    iterator begin();
    iterator end();
};

// Walks the children by index; never yields null (a child that cannot be
// opened comes back as an empty binary section carrying its name).
class DataSection::iterator {
public:
    iterator(DataSectionPtr section, int index) : section_(std::move(section)), index_(index) {}

    DataSectionPtr operator*() const;
    iterator& operator++()
    {
        ++index_;
        return *this;
    }
    int index() const { return index_; }
    friend bool operator==(const iterator& a, const iterator& b)
    {
        return a.section_.get() == b.section_.get() && a.index_ == b.index_;
    }

private:
    DataSectionPtr section_;
    int index_;
};
