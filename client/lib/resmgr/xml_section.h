#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "resmgr/data_section.h"

class XMLSection;
using XMLSectionPtr = SmartPointer<XMLSection>;

// While on (the default), the writer writes attribute nodes as XML
// attributes; while off it writes every child as an element. The reader
// always reads attributes.
extern std::atomic<bool> writeXMLAttributes;

// While on (the default), names that break the tag rule are reported when
// a node is made.
extern std::atomic<bool> xmlTagValidation;

// Turns tag validation off for its lifetime, for callers that must accept
// any name. Its end turns validation on again, whatever it was before.
class SuspendXMLTagValidation {
public:
    SuspendXMLTagValidation() { xmlTagValidation = false; }
    ~SuspendXMLTagValidation() { xmlTagValidation = true; }
    SuspendXMLTagValidation(const SuspendXMLTagValidation&) = delete;
    SuspendXMLTagValidation& operator=(const SuspendXMLTagValidation&) = delete;
};

// Sets the attribute switch from the engine configuration: first
// "shouldReadXMLAttributes", then "shouldWriteXMLAttributes" (the latter wins).
void configureXMLAttributeSwitch(DataSectionPtr engineConfig);

// The section kind of XML text. A node parsed from a file names its tag and
// value by pointers into the file's text buffer (which it keeps alive);
// renamed nodes and new values own their strings. Every typed value is kept
// as text and converted on each read.
class XMLSection : public DataSection {
public:
    explicit XMLSection(std::string tag);
    // The reader's form: `tagText` lies NUL-terminated in a parsed buffer.
    explicit XMLSection(const char* tagText);
    ~XMLSection() override;

    // The tree in `block`, which the parse writes into, or null when the text
    // does not parse. A non-empty tag renames the root.
    static XMLSectionPtr createFromBinary(std::string tag, BinaryPtr block);
    // The same over everything left in the stream.
    static XMLSectionPtr createFromStream(std::string tag, std::istream& stream);
    // A file outside the resource tree; a missing file gives an empty "root".
    static XMLSectionPtr createFromFile(std::string_view path);

    // Writes this section and its subtree as XML text, tab-indented from
    // `level`. False, with nothing written, for a tree whose text would not
    // read back as the same tree (a name the reader would cut, a NUL in a
    // value); the message names the section.
    bool writeToStream(std::ostream& stream, int level = 0);

    // The tag rule: first byte 1..127 and not a digit; no space, '/' or '\'.
    static bool isValidXMLTag(std::string_view tag);

    int countChildren() override;
    DataSectionPtr openChild(int index) override;
    DataSectionPtr newSection(std::string tag, DataSectionCreator* creator = nullptr) override;
    DataSectionPtr insertSection(std::string tag, int index) override;
    DataSectionPtr findChild(std::string_view tag, DataSectionCreator* creator = nullptr) override;
    void delChild(DataSectionPtr child) override;
    void delChild(std::string_view tag) override;
    void delChildren() override;

    std::string sectionName() const override;
    uint64_t sizeInBytes() const override;
    bool save(std::string_view saveAsFileName = {}) override;
    void setParent(DataSectionPtr parent) override;
    bool setIsAttribute(bool isAttribute) override;
    bool isAttribute() const override;
    bool setNoXMLEscape(bool noXMLEscape) override;
    bool noXMLEscape() const override;

    bool asBool(bool defaultVal) override;
    int asInt(int defaultVal) override;
    unsigned int asUInt(unsigned int defaultVal) override;
    int32_t asLong(int32_t defaultVal) override;
    int64_t asInt64(int64_t defaultVal) override;
    uint64_t asUInt64(uint64_t defaultVal) override;
    float asFloat(float defaultVal) override;
    double asDouble(double defaultVal) override;
    std::string asString(const std::string& defaultVal = std::string(), int flags = 0) override;
    std::u16string asWideString(const std::u16string& defaultVal = std::u16string()) override;
    Vector2 asVector2(const Vector2& defaultVal) override;
    Vector3 asVector3(const Vector3& defaultVal) override;
    Vector4 asVector4(const Vector4& defaultVal) override;
    Matrix asMatrix34(const Matrix& defaultVal) override;
    Matrix asMatrix(const Matrix& defaultVal) override;
    // The text of the subtree; null when it cannot be written (as for
    // writeToStream).
    BinaryPtr asBinary() override;
    std::string asBlob(const std::string& defaultVal = std::string()) override;
    Vector4 asMatrixRow(int row, const Vector4& defaultVal) override;

    bool setBool(bool value) override;
    bool setInt(int value) override;
    bool setUInt(unsigned int value) override;
    bool setLong(int32_t value) override;
    bool setInt64(int64_t value) override;
    bool setUInt64(uint64_t value) override;
    bool setFloat(float value) override;
    bool setDouble(double value) override;
    bool setString(std::string_view value) override;
    bool setWideString(std::u16string_view value) override;
    bool setVector2(const Vector2& value) override;
    bool setVector3(const Vector3& value) override;
    bool setVector4(const Vector4& value) override;
    bool setMatrix34(const Matrix& value) override;
    bool setMatrix(const Matrix& value) override;
    bool setBlob(const std::string& bytes) override;

    std::string sanitise(std::string_view text) const override;
    std::string unsanitise(std::string_view text) const override;
    bool sanitiseSectionName() override;
    bool isValidSectionName() const override;

private:
    // A position in the text being parsed; reads at or past the end give 0.
    struct Cursor;

    // The parse proper: the root element, or null after logging the error.
    static XMLSectionPtr createRootNode(const BinaryPtr& block);
    // "<!": comments (which may nest) and CDATA sections; false stops the parse.
    static bool processBang(Cursor& cursor, XMLSection* current);
    // "<?": processing instructions, skipped; false stops the parse.
    static bool processQuestionMark(Cursor& cursor);

    // Makes a child named by `tagText` (owned name when null) and stores it
    // at `index` (-1 appends; larger indices append).
    static XMLSection* addChild(XMLSection& parent, const char* tagText, int index);

    std::string_view nameView() const { return tagText_ ? std::string_view(tagText_) : std::string_view(tag_); }
    std::string_view valueView() const { return valueText_ ? std::string_view(valueText_) : std::string_view(value_); }
    bool hasParsedValue() const { return valueText_ != nullptr; }
    // The writer proper: appends the text of this subtree to `out`; false
    // (logged) when the subtree cannot be written.
    bool writeTree(std::string& out, int level);
    void rename(std::string name);
    bool checkConversion(bool ok, const char* operation) const;
    bool setFloatText(std::string& out, float value) const;

    const char* tagText_ = nullptr;
    const char* valueText_ = nullptr;
    std::string tag_;
    std::string value_;
    uint32_t pendingChildren_ = 0;
    bool isAttribute_ = false;
    bool noXMLEscape_ = false;
    std::vector<XMLSectionPtr> children_;
    DataSectionPtr parent_;
    BinaryPtr block_;
    int64_t floatPrecision_ = 4;
};
