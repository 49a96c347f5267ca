#include "resmgr/xml_section.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

#include "cstdmf/base64.h"
#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "resmgr/internal/tree_teardown.h"

std::atomic<bool> writeXMLAttributes{true};
std::atomic<bool> xmlTagValidation{true};

void configureXMLAttributeSwitch(DataSectionPtr engineConfig)
{
    if (!engineConfig)
        return;
    writeXMLAttributes = engineConfig->readBool("shouldReadXMLAttributes", writeXMLAttributes);
    writeXMLAttributes = engineConfig->readBool("shouldWriteXMLAttributes", writeXMLAttributes);
}

namespace {

void reportInvalidTag(const char* tag)
{
    if (xmlTagValidation && !XMLSection::isValidXMLTag(tag)) {
        OV_LOGF(Logging::Level::Info, "ResMgr", "%s is not a valid XML tag\n", tag);
    }
}

} // namespace

XMLSection::XMLSection(std::string tag) : tag_(std::move(tag))
{
    reportInvalidTag(tag_.c_str());
}

XMLSection::XMLSection(const char* tagText) : tagText_(tagText)
{
    if (tagText != nullptr)
        reportInvalidTag(tagText);
}

XMLSection::~XMLSection()
{
    ResMgrInternal::tearDownChildren(children_, [](XMLSection& node) { return std::move(node.children_); });
}

bool XMLSection::isValidXMLTag(std::string_view tag)
{
    if (tag.empty())
        return false;
    const auto first = static_cast<unsigned char>(tag[0]);
    if (first == 0 || first > 127 || (first >= '0' && first <= '9'))
        return false;
    for (char c : tag) {
        if (c == ' ' || c == '/' || c == '\\')
            return false;
    }
    return true;
}

// --- Children ---

XMLSection* XMLSection::addChild(XMLSection& parent, const char* tagText, int index)
{
    XMLSectionPtr child(new XMLSection(tagText));
    parent.isAttribute_ = false;
    auto& children = parent.children_;
    if (index < 0 || static_cast<size_t>(index) >= children.size()) {
        children.push_back(std::move(child));
        return children.back().get();
    }
    return children.insert(children.begin() + index, std::move(child))->get();
}

int XMLSection::countChildren()
{
    return static_cast<int>(children_.size());
}

DataSectionPtr XMLSection::openChild(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= children_.size()) {
        OV_LOGF(Logging::Level::Error, "ResMgr", "XMLSection::openChild: Invalid index %d. Children = %zu\n", index,
                children_.size());
        return nullptr;
    }
    return children_[index];
}

DataSectionPtr XMLSection::newSection(std::string tag, DataSectionCreator*)
{
    XMLSection* child = addChild(*this, nullptr, -1);
    child->tag_ = std::move(tag);
    return DataSectionPtr(child);
}

DataSectionPtr XMLSection::insertSection(std::string tag, int index)
{
    XMLSection* child = addChild(*this, nullptr, index);
    child->tag_ = std::move(tag);
    return DataSectionPtr(child);
}

DataSectionPtr XMLSection::findChild(std::string_view tag, DataSectionCreator*)
{
    for (const XMLSectionPtr& child : children_) {
        if (child->nameView() == tag)
            return child;
    }
    return nullptr;
}

void XMLSection::delChild(DataSectionPtr child)
{
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child.get()) {
            children_.erase(it);
            return;
        }
    }
}

void XMLSection::delChild(std::string_view tag)
{
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if ((*it)->nameView() == tag) {
            children_.erase(it);
            return;
        }
    }
}

void XMLSection::delChildren()
{
    std::vector<XMLSectionPtr> doomed = std::move(children_);
    children_.clear();
    ResMgrInternal::tearDownChildren(doomed, [](XMLSection& node) { return std::move(node.children_); });
}

// --- Identity, storage ---

std::string XMLSection::sectionName() const
{
    return std::string(nameView());
}

uint64_t XMLSection::sizeInBytes() const
{
    constexpr uint64_t kMinimumSize = 1024;
    return block_ ? std::max(block_->length(), kMinimumSize) : kMinimumSize;
}

void XMLSection::rename(std::string name)
{
    tag_ = std::move(name);
    tagText_ = nullptr;
}

bool XMLSection::save(std::string_view saveAsFileName)
{
    if (!saveAsFileName.empty()) {
        DataSectionPtr newParent;
        std::string newTag;
        if (!splitSaveAsFileName(saveAsFileName, newParent, newTag))
            return false;
        parent_ = std::move(newParent);
        rename(std::move(newTag));
    }
    if (parent_)
        return parent_->saveChild(DataSectionPtr(this), false);
    OV_LOG_TEXT(Logging::Level::Error, "ResMgr", "XMLSection: Can't save a section without a parent.\n");
    return false;
}

void XMLSection::setParent(DataSectionPtr parent)
{
    parent_ = std::move(parent);
}

bool XMLSection::setIsAttribute(bool isAttribute)
{
    if (!children_.empty())
        return false;
    isAttribute_ = isAttribute;
    return true;
}

bool XMLSection::isAttribute() const
{
    return isAttribute_;
}

bool XMLSection::setNoXMLEscape(bool noXMLEscape)
{
    noXMLEscape_ = noXMLEscape;
    return true;
}

bool XMLSection::noXMLEscape() const
{
    return noXMLEscape_;
}

// --- Conversions ---
// Value texts are always NUL-terminated (inside the parsed buffer or in the
// owned string), so the C conversions can read them in place.

namespace {

const char* cstr(std::string_view terminated)
{
    return terminated.data();
}

} // namespace

bool XMLSection::checkConversion(bool ok, const char* operation) const
{
    if (!ok) {
        OV_LOGF(Logging::Level::Info, "ResMgr", "XMLSection::%s: Invalid value \"%s\" in section \"%s\"\n", operation,
                cstr(valueView()), sectionName().c_str());
    }
    return ok;
}

bool XMLSection::asBool(bool defaultVal)
{
    const std::string_view text = valueView();
    auto equalsIgnoringCase = [&text](std::string_view word) {
        if (text.size() != word.size())
            return false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
                return false;
        }
        return true;
    };
    if (equalsIgnoringCase("true"))
        return true;
    if (equalsIgnoringCase("false"))
        return false;
    OV_LOGF(Logging::Level::Info, "ResMgr", "XMLSection::asBool: Invalid bool '%s' for %s\n", cstr(text),
            sectionName().c_str());
    return defaultVal;
}

namespace {

// The engine's integers are 32 bits wide, its `long` included: a value that
// does not fit counts as out of range even where the C library's long is
// wider.
bool parseInt32(const char* text, int32_t& value)
{
    errno = 0;
    const long parsed = std::strtol(text, nullptr, 10);
    const bool inRange = errno != ERANGE && parsed >= INT32_MIN && parsed <= INT32_MAX;
    value = inRange ? static_cast<int32_t>(parsed) : 0;
    return inRange && (value != 0 || std::strcmp(text, "0") == 0);
}

// strtoul over a 32-bit unsigned long: a magnitude above 2^32 - 1 is out of
// range, and a leading '-' negates modulo 2^32.
bool parseUInt32(const char* text, uint32_t& value)
{
    errno = 0;
    const unsigned long parsed = std::strtoul(text, nullptr, 10);
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    const unsigned long magnitude = negative ? 0UL - parsed : parsed;
    const bool inRange = errno != ERANGE && magnitude <= UINT32_MAX;
    value = inRange ? static_cast<uint32_t>(parsed) : 0;
    return inRange && (value != 0 || std::strcmp(text, "0") == 0);
}

} // namespace

int XMLSection::asInt(int defaultVal)
{
    const std::string_view text = valueView();
    if (text.empty())
        return defaultVal;
    int32_t value;
    return checkConversion(parseInt32(cstr(text), value), "asInt") ? value : defaultVal;
}

unsigned int XMLSection::asUInt(unsigned int defaultVal)
{
    const std::string_view text = valueView();
    if (text.empty())
        return defaultVal;
    uint32_t value;
    return checkConversion(parseUInt32(cstr(text), value), "asUInt") ? value : defaultVal;
}

int32_t XMLSection::asLong(int32_t defaultVal)
{
    const std::string_view text = valueView();
    if (text == "True")
        return 1;
    if (text == "False")
        return 0;
    if (text.empty())
        return defaultVal;
    int32_t value;
    return checkConversion(parseInt32(cstr(text), value), "asLong") ? value : defaultVal;
}

int64_t XMLSection::asInt64(int64_t defaultVal)
{
    std::istringstream stream{std::string(valueView())};
    stream.imbue(std::locale::classic());
    int64_t value;
    if (stream >> value)
        return value;
    OV_LOGF(Logging::Level::Info, "ResMgr", "XMLSection::asInt64: Invalid value \"%s\" in section \"%s\"\n",
            cstr(valueView()), sectionName().c_str());
    return defaultVal;
}

uint64_t XMLSection::asUInt64(uint64_t defaultVal)
{
    const std::string_view text = valueView();
    if (text.empty())
        return defaultVal;
    const char* start = cstr(text);
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(start, &end, 10);
    if (end == start) {
        OV_LOGF(Logging::Level::Info, "ResMgr", "XMLSection::asUInt64: Invalid value \"%s\" in section \"%s\"\n", start,
                sectionName().c_str());
        return defaultVal;
    }
    if (text[0] != '+' && text[0] != '0' && std::to_string(value) != text) {
        OV_LOGF(Logging::Level::Info, "ResMgr", "XMLSection::asUInt64: Value %s in section \"%s\" is out of range\n",
                start, sectionName().c_str());
    }
    return value;
}

double XMLSection::asDouble(double defaultVal)
{
    const std::string_view text = valueView();
    const char* start = cstr(text);
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end != start)
        return value;
    if (!text.empty()) {
        OV_LOGF(Logging::Level::Error, "ResMgr", "XMLSection::asDouble: Cannot convert %s.\n", start);
    }
    return defaultVal;
}

float XMLSection::asFloat(float defaultVal)
{
    return static_cast<float>(asDouble(defaultVal));
}

std::string XMLSection::asString(const std::string&, int)
{
    return std::string(valueView());
}

std::u16string XMLSection::asWideString(const std::u16string&)
{
    std::u16string wide;
    if (!ov_utf8ToWideString(valueView(), wide))
        wide.clear();
    return wide;
}

namespace {

// Reads exactly `count` floats that must end the text.
template <size_t count>
bool extractFloatsToEnd(std::string_view text, float (&values)[count])
{
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    for (float& value : values) {
        if (!(stream >> value))
            return false;
    }
    return stream.peek() == std::char_traits<char>::eof();
}

// Successive strtod conversions, each starting where the last stopped;
// answers how many consumed something before the first that did not.
size_t extractDoubles(const char* text, float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text)
            return i;
        values[i] = static_cast<float>(value);
        text = end;
    }
    return count;
}

} // namespace

Vector2 XMLSection::asVector2(const Vector2& defaultVal)
{
    float v[2];
    if (extractFloatsToEnd(valueView(), v))
        return {v[0], v[1]};
    OV_LOGF(Logging::Level::Error, "ResMgr", "XMLSection::asVector2: Bad format '%s' in section %s\n",
            cstr(valueView()), sectionName().c_str());
    return defaultVal;
}

Vector3 XMLSection::asVector3(const Vector3& defaultVal)
{
    float v[3];
    if (extractDoubles(cstr(valueView()), v, 3) == 3)
        return {v[0], v[1], v[2]};
    OV_LOGF(Logging::Level::Error, "ResMgr", "XMLSection::asVector3: Bad format '%s' in section %s\n",
            cstr(valueView()), sectionName().c_str());
    return defaultVal;
}

Vector4 XMLSection::asVector4(const Vector4& defaultVal)
{
    float v[4];
    if (extractFloatsToEnd(valueView(), v))
        return {v[0], v[1], v[2], v[3]};
    OV_LOGF(Logging::Level::Error, "ResMgr", "XMLSection::asVector4: Bad format '%s' in section %s\n",
            cstr(valueView()), sectionName().c_str());
    return defaultVal;
}

Vector4 XMLSection::asMatrixRow(int row, const Vector4&)
{
    Vector4 result;
    for (int column = 0; column < 4; ++column)
        result[column] = column == row ? 1.f : 0.f;
    float v[4];
    const size_t read = extractDoubles(cstr(valueView()), v, 4);
    for (size_t column = 0; column < read; ++column)
        result[static_cast<int>(column)] = v[column];
    return result;
}

namespace {

constexpr const char* kRowNames[4] = {"row0", "row1", "row2", "row3"};

} // namespace

Matrix XMLSection::asMatrix34(const Matrix& defaultVal)
{
    Matrix result;
    for (int k = 0; k < 4; ++k) {
        const Vector3 fallback(defaultVal.m[k][0], defaultVal.m[k][1], defaultVal.m[k][2]);
        DataSectionPtr row = openSection(kRowNames[k]);
        const Vector3 v = row ? row->asVector3(fallback) : fallback;
        result.setRow(k, Vector4(v.x, v.y, v.z, k == 3 ? 1.f : 0.f));
    }
    return result;
}

Matrix XMLSection::asMatrix(const Matrix& defaultVal)
{
    Matrix result;
    for (int k = 0; k < 4; ++k) {
        DataSectionPtr row = openSection(kRowNames[k]);
        result.setRow(k, row ? row->asMatrixRow(k, defaultVal.row(k)) : defaultVal.row(k));
    }
    return result;
}

BinaryPtr XMLSection::asBinary()
{
    std::string text;
    if (!writeTree(text, 0))
        return nullptr;
    return BinaryPtr(new BinaryBlock(text.data(), text.size()));
}

std::string XMLSection::asBlob(const std::string&)
{
    const std::string text(valueView());
    if (text.empty())
        return std::string();
    std::string bytes(text.size(), '\0');
    const int written = Base64::decode(text, bytes.data(), bytes.size());
    bytes.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return bytes;
}

// --- Setters ---

bool XMLSection::setString(std::string_view value)
{
    value_.assign(value);
    valueText_ = nullptr;
    return true;
}

bool XMLSection::setBool(bool value)
{
    return setString(value ? "true" : "false");
}
bool XMLSection::setInt(int value)
{
    return setString(std::to_string(value));
}
bool XMLSection::setLong(int32_t value)
{
    return setInt(value);
}
bool XMLSection::setUInt(unsigned int value)
{
    return setString(std::to_string(value));
}
bool XMLSection::setInt64(int64_t value)
{
    return setString(std::to_string(value));
}
bool XMLSection::setUInt64(uint64_t value)
{
    return setString(std::to_string(value));
}

namespace {

// Fixed notation with `digits` decimals; locale-independent.
bool appendFixed(std::string& out, double value, int digits)
{
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, digits);
    if (result.ec != std::errc())
        return false;
    out.append(buffer, result.ptr);
    return true;
}

} // namespace

// Magnitudes below the last written digit are written as zero, so "-0.0000"
// never appears. A NaN or an infinity would not read back as written: it is
// refused, and the section keeps its value.
bool XMLSection::setFloatText(std::string& out, float value) const
{
    if (!std::isfinite(value))
        return false;
    if (std::fabs(value) < 0.0001f)
        value = 0.f;
    return appendFixed(out, value, static_cast<int>(floatPrecision_));
}

bool XMLSection::setFloat(float value)
{
    std::string text;
    return setFloatText(text, value) && setString(text);
}

bool XMLSection::setDouble(double value)
{
    std::string text;
    return appendFixed(text, value, 17) && setString(text);
}

bool XMLSection::setWideString(std::u16string_view value)
{
    std::string text;
    if (!ov_wideToUtf8String(value, text))
        text.clear();
    return setString(text);
}

namespace {

template <typename Vector>
bool setFloats(XMLSection& section, const Vector& value, int count,
               bool (XMLSection::*format)(std::string&, float) const)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i != 0)
            text += ' ';
        if (!(section.*format)(text, value[i]))
            return false;
    }
    return section.setString(text);
}

} // namespace

bool XMLSection::setVector2(const Vector2& value)
{
    return setFloats(*this, value, 2, &XMLSection::setFloatText);
}
bool XMLSection::setVector3(const Vector3& value)
{
    return setFloats(*this, value, 3, &XMLSection::setFloatText);
}
bool XMLSection::setVector4(const Vector4& value)
{
    return setFloats(*this, value, 4, &XMLSection::setFloatText);
}

namespace {

// Whether the first `columns` of every row are finite, so that no row is
// written before one is refused.
bool finiteRows(const Matrix& value, int columns)
{
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < columns; ++j)
            if (!std::isfinite(value.m[k][j]))
                return false;
    return true;
}

} // namespace

bool XMLSection::setMatrix34(const Matrix& value)
{
    if (!finiteRows(value, 3))
        return false;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        DataSectionPtr row = openSection(kRowNames[k], true);
        if (!row)
            return false;
        ok = row->setVector3(Vector3(value.m[k][0], value.m[k][1], value.m[k][2])) && ok;
    }
    return ok;
}

bool XMLSection::setMatrix(const Matrix& value)
{
    if (!finiteRows(value, 4))
        return false;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        DataSectionPtr row = openSection(kRowNames[k], true);
        if (!row)
            return false;
        ok = row->setVector4(value.row(k)) && ok;
    }
    return ok;
}

bool XMLSection::setBlob(const std::string& bytes)
{
    return setString(Base64::encode(bytes.data(), bytes.size()));
}

// --- Names ---

std::string XMLSection::sanitise(std::string_view text) const
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == ' ') {
            result += "..";
        } else {
            result += c;
        }
    }
    return result;
}

std::string XMLSection::unsanitise(std::string_view text) const
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.') {
            result += ' ';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

bool XMLSection::sanitiseSectionName()
{
    if (tagText_ != nullptr)
        rename(std::string(tagText_));
    std::string sanitised = sanitise(tag_);
    if (!sanitised.empty() && sanitised[0] >= '0' && sanitised[0] <= '9')
        sanitised.insert(0, "id.");
    if (sanitised == tag_)
        return false;
    tag_ = std::move(sanitised);
    return true;
}

bool XMLSection::isValidSectionName() const
{
    return !xmlTagValidation || isValidXMLTag(nameView());
}
