#include "json_io/json_reader.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>

#include "cstdmf/log.h"

namespace json_io {

namespace {

constexpr const char* rootPath = "<Root>";

std::string_view kindName(const rapidjson::Value& value)
{
    switch (value.GetType()) {
    case rapidjson::kNullType:
        return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return "bool";
    case rapidjson::kObjectType:
        return "object";
    case rapidjson::kArrayType:
        return "array";
    case rapidjson::kStringType:
        return "string";
    case rapidjson::kNumberType:
        return "number";
    }
    return "<invalid-type>";
}

void printErrorInvalidType(std::string_view expected, std::string_view actual, const std::string& path)
{
    OV_LOG(Logging::Level::Error, "json_io", "json reading failed: wrong type, expected {}, got {}, at {}\n", expected,
           actual, path);
}

void printErrorOverflow(std::string_view problem, std::string_view type, const std::string& path)
{
    OV_LOG(Logging::Level::Error, "json_io", "json reading failed: value is {} for type {} at {}\n", problem, type,
           path);
}

void printErrorMissingKey(std::string_view key, const std::string& path)
{
    OV_LOG(Logging::Level::Error, "json_io", "json reading failed: key '{}' not found in {}\n", key, path);
}

void printErrorOutOfRange(uint32_t index, const std::string& path, uint32_t size)
{
    OV_LOG(Logging::Level::Error, "json_io", "json reading failed: index {} not found in {} (array of size {})\n",
           index, path, size);
}

std::string memberPath(const std::string& objectPath, std::string_view key)
{
    return fmt::format("{}/'{}'", objectPath, key);
}

std::string_view keyOf(const rapidjson::Value::Member& member)
{
    return {member.name.GetString(), member.name.GetStringLength()};
}

// Line and column (both from 1) of a byte offset; columns count bytes.
std::pair<size_t, size_t> lineAndColumn(std::string_view text, size_t offset)
{
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t lastNewline = before.rfind('\n');
    const size_t column = lastNewline == std::string_view::npos ? offset + 1 : offset - lastNewline;
    return {line, column};
}

} // namespace

ObjectReader Reader::asObject() const
{
    if (!value_)
        return {};
    if (!value_->IsObject()) {
        printErrorInvalidType("object", kindName(*value_), path_);
        return {};
    }
    return {value_, path_};
}

ArrayReader Reader::asArray() const
{
    if (!value_)
        return {};
    if (!value_->IsArray()) {
        printErrorInvalidType("array", kindName(*value_), path_);
        return {};
    }
    return {value_, path_};
}

bool Reader::readInt64(int64_t& out) const
{
    if (!value_)
        return false;
    if (!value_->IsNumber()) {
        printErrorInvalidType("number", kindName(*value_), path_);
        return false;
    }
    if (value_->IsInt64()) {
        out = value_->GetInt64();
        return true;
    }
    if (value_->IsDouble()) {
        printErrorInvalidType("integer", "double", path_);
        return false;
    }
    printErrorOverflow("too big", "int64_t", path_);
    return false;
}

bool Reader::readInt(int32_t& out) const
{
    int64_t wide = 0;
    if (!readInt64(wide))
        return false;
    if (wide > std::numeric_limits<int32_t>::max()) {
        printErrorOverflow("too big", "int", path_);
        return false;
    }
    if (wide < std::numeric_limits<int32_t>::min()) {
        printErrorOverflow("too small", "int", path_);
        return false;
    }
    out = static_cast<int32_t>(wide);
    return true;
}

bool Reader::readFloat(float& out) const
{
    if (!value_)
        return false;
    if (!value_->IsNumber()) {
        printErrorInvalidType("number", kindName(*value_), path_);
        return false;
    }
    out = static_cast<float>(value_->GetDouble());
    return true;
}

bool Reader::readString(std::string& out) const
{
    if (!value_)
        return false;
    if (!value_->IsString()) {
        printErrorInvalidType("string", kindName(*value_), path_);
        return false;
    }
    out.assign(value_->GetString(), value_->GetStringLength());
    return true;
}

bool Reader::readVector4(Vector4& out) const
{
    const ArrayReader array = asArray();
    if (!array.isValid())
        return false;
    // Every component is attempted so that each bad one is reported.
    bool ok = true;
    for (uint32_t i = 0; i < 4; ++i)
        ok = array.read(i, out[static_cast<int>(i)]) && ok;
    return ok;
}

bool Reader::readMatrix(Matrix& out) const
{
    const ArrayReader rows = asArray();
    if (!rows.isValid())
        return false;
    bool ok = true;
    for (uint32_t r = 0; r < 4; ++r) {
        Vector4 row = out.row(static_cast<int>(r));
        ok = rows.read(r, row) && ok;
        out.setRow(static_cast<int>(r), row);
    }
    return ok;
}

const rapidjson::Value::Member* ObjectReader::find(std::string_view key) const
{
    for (auto it = value_->MemberBegin(); it != value_->MemberEnd(); ++it) {
        if (keyOf(*it) == key)
            return &*it;
    }
    return nullptr;
}

Reader ObjectReader::member(std::string_view key) const
{
    if (!valid_)
        return {};
    if (const rapidjson::Value::Member* found = find(key))
        return {&found->value, memberPath(path_, key)};
    printErrorMissingKey(key, path_);
    return {};
}

bool ObjectReader::hasMember(std::string_view key) const
{
    return valid_ && find(key) != nullptr;
}

ObjectReader ObjectReader::object(std::string_view key) const
{
    return member(key).asObject();
}

ArrayReader ObjectReader::array(std::string_view key) const
{
    return member(key).asArray();
}

ObjectReader::Iterator ObjectReader::begin() const
{
    return {valid_ ? value_->MemberBegin().operator->() : nullptr, path_};
}

ObjectReader::Iterator ObjectReader::end() const
{
    return {valid_ ? value_->MemberEnd().operator->() : nullptr, path_};
}

ObjectReader::Entry ObjectReader::Iterator::operator*() const
{
    return {Reader{&position_->value, memberPath(path_, keyOf(*position_))}, keyOf(*position_)};
}

uint32_t ArrayReader::size() const
{
    return valid_ ? static_cast<uint32_t>(value_->Size()) : 0;
}

Reader ArrayReader::element(uint32_t index) const
{
    if (!valid_)
        return {};
    const uint32_t count = size();
    if (index < count)
        return {&(*value_)[index], fmt::format("{}/{}", path_, index)};
    printErrorOutOfRange(index, path_, count);
    return {};
}

bool readFrom(std::string_view text, absl::FunctionRef<bool(const ObjectReader& root)> onRoot)
{
    rapidjson::Document document;
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
    // Iterative parsing keeps the stack flat however deeply the text nests.
    document.ParseStream<rapidjson::kParseIterativeFlag>(input);
    if (document.HasParseError()) {
        const size_t offset = document.GetErrorOffset();
        const auto [line, column] = lineAndColumn(text, offset);
        OV_LOG(Logging::Level::Error, "json_io", "json parsing failed: \"{}\" at (line: {}, col: {})\n",
               rapidjson::GetParseError_En(document.GetParseError()), line, column);
        return false;
    }
    if (!document.IsObject()) {
        OV_LOG_TEXT(Logging::Level::Error, "json_io", "json parsing failed: json root must be an object\n");
        return false;
    }
    return onRoot(ObjectReader{&document, rootPath});
}

} // namespace json_io
