#include "resmgr/data_section.h"

#include "cstdmf/log.h"
#include "resmgr/bin_section.h"
#include "resmgr/data_section_census.h"
#include "resmgr/resource_tree.h"
#include "resmgr/xml_section.h"

DataSection::~DataSection()
{
    if (DSCStuff* census = DSCStuff::existingInstance())
        census->remove(this);
}

// --- Defaults of the kinds' operations ---

int DataSection::childIndex(DataSectionPtr child)
{
    const int count = countChildren();
    for (int i = 0; i < count; ++i) {
        if (openChild(i).get() == child.get())
            return i;
    }
    return -1;
}

std::string DataSection::childSectionName(int index)
{
    DataSectionPtr child = openChild(index);
    return child ? child->sectionName() : std::string();
}

DataSectionPtr DataSection::insertSection(std::string, int)
{
    return nullptr;
}
bool DataSection::saveChild(DataSectionPtr, bool)
{
    return false;
}
void DataSection::setParent(DataSectionPtr) {}
bool DataSection::setIsAttribute(bool)
{
    return false;
}
bool DataSection::isAttribute() const
{
    return false;
}
bool DataSection::setNoXMLEscape(bool)
{
    return false;
}
bool DataSection::noXMLEscape() const
{
    return false;
}

bool DataSection::asBool(bool defaultVal)
{
    return defaultVal;
}
int DataSection::asInt(int defaultVal)
{
    return defaultVal;
}
unsigned int DataSection::asUInt(unsigned int defaultVal)
{
    return defaultVal;
}
int32_t DataSection::asLong(int32_t defaultVal)
{
    return defaultVal;
}
int64_t DataSection::asInt64(int64_t defaultVal)
{
    return defaultVal;
}
uint64_t DataSection::asUInt64(uint64_t defaultVal)
{
    return defaultVal;
}
float DataSection::asFloat(float defaultVal)
{
    return defaultVal;
}
double DataSection::asDouble(double defaultVal)
{
    return defaultVal;
}
std::string DataSection::asString(const std::string& defaultVal, int)
{
    return defaultVal;
}
std::u16string DataSection::asWideString(const std::u16string& defaultVal)
{
    return defaultVal;
}
Vector2 DataSection::asVector2(const Vector2& defaultVal)
{
    return defaultVal;
}
Vector3 DataSection::asVector3(const Vector3& defaultVal)
{
    return defaultVal;
}
Vector4 DataSection::asVector4(const Vector4& defaultVal)
{
    return defaultVal;
}
Matrix DataSection::asMatrix34(const Matrix& defaultVal)
{
    return defaultVal;
}
Matrix DataSection::asMatrix(const Matrix& defaultVal)
{
    return defaultVal;
}
BinaryPtr DataSection::asBinary()
{
    return nullptr;
}
std::string DataSection::asBlob(const std::string& defaultVal)
{
    return defaultVal;
}
Vector4 DataSection::asMatrixRow(int, const Vector4& defaultVal)
{
    return defaultVal;
}

bool DataSection::setBool(bool)
{
    return false;
}
bool DataSection::setInt(int)
{
    return false;
}
bool DataSection::setUInt(unsigned int)
{
    return false;
}
bool DataSection::setLong(int32_t)
{
    return false;
}
bool DataSection::setInt64(int64_t)
{
    return false;
}
bool DataSection::setUInt64(uint64_t)
{
    return false;
}
bool DataSection::setFloat(float)
{
    return false;
}
bool DataSection::setDouble(double)
{
    return false;
}
bool DataSection::setString(std::string_view)
{
    return false;
}
bool DataSection::setWideString(std::u16string_view)
{
    return false;
}
bool DataSection::setVector2(const Vector2&)
{
    return false;
}
bool DataSection::setVector3(const Vector3&)
{
    return false;
}
bool DataSection::setVector4(const Vector4&)
{
    return false;
}
bool DataSection::setMatrix34(const Matrix&)
{
    return false;
}
bool DataSection::setMatrix(const Matrix&)
{
    return false;
}
bool DataSection::setBinary(BinaryPtr)
{
    return false;
}
bool DataSection::setBlob(const std::string&)
{
    return false;
}

std::string DataSection::sanitise(std::string_view text) const
{
    return std::string(text);
}
std::string DataSection::unsanitise(std::string_view text) const
{
    return std::string(text);
}
bool DataSection::sanitiseSectionName()
{
    return false;
}
bool DataSection::isValidSectionName() const
{
    return true;
}

// --- Paths ---

// Paths are walked in a loop rather than by recursion, so a path of any
// depth costs no stack.
DataSectionPtr DataSection::openSection(std::string_view path, bool makeNewSection, DataSectionCreator* creator)
{
    DataSectionPtr current(this);
    if (path.empty())
        return current;
    while (true) {
        const size_t slash = path.find('/');
        if (slash == std::string_view::npos) {
            DataSectionPtr result = current->findChild(path, creator);
            if (!result && makeNewSection)
                result = current->newSection(std::string(path), creator);
            return result;
        }
        const std::string_view head = path.substr(0, slash);
        DataSectionPtr child = current->findChild(head, nullptr);
        if (!child && makeNewSection)
            child = current->newSection(std::string(head), nullptr);
        if (!child)
            return nullptr;

        const size_t rest = path.find_first_not_of('/', slash);
        if (rest == std::string_view::npos)
            return child;
        current = std::move(child);
        path = path.substr(rest);
    }
}

void DataSection::openSections(std::string_view path, std::vector<DataSectionPtr>& sections)
{
    DataSectionPtr current(this);
    while (true) {
        const size_t slash = path.find('/');
        const size_t rest = slash == std::string_view::npos ? slash : path.find_first_not_of('/', slash);
        if (rest == std::string_view::npos)
            break;
        DataSectionPtr child = current->findChild(path.substr(0, slash), nullptr);
        if (!child)
            return;
        current = std::move(child);
        path = path.substr(rest);
    }

    const int count = current->countChildren();
    for (auto it = current->begin(), end = iterator(current, count); it != end; ++it) {
        if (current->childSectionName(it.index()) == path)
            sections.push_back(*it);
    }
}

bool DataSection::deleteSection(std::string_view path)
{
    DataSectionPtr parent;
    DataSectionPtr current(this);
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view piece =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        parent = std::move(current);
        current = parent->findChild(piece, nullptr);
        if (!current || slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    if (!parent || !current)
        return false;
    parent->delChild(std::string_view(current->sectionName()));
    return true;
}

DataSectionPtr DataSection::splitTagPath(std::string_view path, std::string& tag, bool makeNewSection)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        tag.assign(path);
        return DataSectionPtr(this);
    }
    tag.assign(path.substr(slash + 1));
    return openSection(path.substr(0, slash), makeNewSection, nullptr);
}

// --- Typed shortcuts ---

bool DataSection::readBool(std::string_view path, bool defaultVal)
{
    DataSectionPtr section = openSection(path);
    return section ? section->asBool(defaultVal) : defaultVal;
}

int DataSection::readInt(std::string_view path, int defaultVal)
{
    DataSectionPtr section = openSection(path);
    return section ? section->asInt(defaultVal) : defaultVal;
}

float DataSection::readFloat(std::string_view path, float defaultVal)
{
    DataSectionPtr section = openSection(path);
    return section ? section->asFloat(defaultVal) : defaultVal;
}

std::string DataSection::readString(std::string_view path, const std::string& defaultVal)
{
    DataSectionPtr section = openSection(path);
    return section ? section->asString(defaultVal) : defaultVal;
}

std::u16string DataSection::readWideString(std::string_view path, const std::u16string& defaultVal)
{
    DataSectionPtr section = openSection(path);
    return section ? section->asWideString(defaultVal) : defaultVal;
}

Vector3 DataSection::readVector3(std::string_view path, const Vector3& defaultVal)
{
    DataSectionPtr section = openSection(path);
    return section ? section->asVector3(defaultVal) : defaultVal;
}

std::string DataSection::readBlob(std::string_view path, const std::string& defaultVal)
{
    DataSectionPtr section = openSection(path);
    return section ? section->asBlob(defaultVal) : defaultVal;
}

BinaryPtr DataSection::readBinary(std::string_view path)
{
    DataSectionPtr section = openSection(path);
    return section ? section->asBinary() : nullptr;
}

namespace {

template <typename T, typename Convert>
void readList(DataSection& self, std::string_view path, std::vector<T>& values, Convert convert)
{
    std::string tag;
    DataSectionPtr parent = self.splitTagPath(path, tag, false);
    if (!parent)
        return;
    for (auto it = parent->begin(), end = parent->end(); it != end; ++it) {
        DataSectionPtr child = *it;
        if (child->sectionName() == tag)
            values.push_back(convert(*child));
    }
}

} // namespace

void DataSection::readInts(std::string_view path, std::vector<int>& values)
{
    readList(*this, path, values, [](DataSection& s) { return s.asInt(0); });
}

void DataSection::readFloats(std::string_view path, std::vector<float>& values)
{
    readList(*this, path, values, [](DataSection& s) { return s.asFloat(0.f); });
}

void DataSection::readStrings(std::string_view path, std::vector<std::string>& values)
{
    readList(*this, path, values, [](DataSection& s) { return s.asString(); });
}

void DataSection::readWideStrings(std::string_view path, std::vector<std::u16string>& values)
{
    readList(*this, path, values, [](DataSection& s) { return s.asWideString(); });
}

void DataSection::readVector2s(std::string_view path, std::vector<Vector2>& values)
{
    readList(*this, path, values, [](DataSection& s) { return s.asVector2(Vector2()); });
}

void DataSection::readVector3s(std::string_view path, std::vector<Vector3>& values)
{
    readList(*this, path, values, [](DataSection& s) { return s.asVector3(Vector3()); });
}

void DataSection::readVector4s(std::string_view path, std::vector<Vector4>& values)
{
    readList(*this, path, values, [](DataSection& s) { return s.asVector4(Vector4()); });
}

bool DataSection::writeBinary(std::string_view path, BinaryPtr value)
{
    DataSectionPtr section = openSection(path, true, &BinSectionCreator::instance());
    return section ? section->setBinary(std::move(value)) : false;
}

void DataSection::writeStrings(std::string_view path, const std::vector<std::string>& values)
{
    std::string tag;
    DataSectionPtr parent = splitTagPath(path, tag, true);
    if (!parent)
        return;
    for (const std::string& value : values) {
        if (DataSectionPtr child = parent->newSection(tag))
            child->setString(value);
    }
}

void DataSection::writeWideStrings(std::string_view path, const std::vector<std::u16string>& values)
{
    std::string tag;
    DataSectionPtr parent = splitTagPath(path, tag, true);
    if (!parent)
        return;
    for (const std::u16string& value : values) {
        if (DataSectionPtr child = parent->newSection(tag))
            child->setWideString(value);
    }
}

// --- Whole trees ---
// Copy and comparison keep their own stack of pending nodes so that a tree
// of any depth (a deeply nested file) costs heap, not call stack.

namespace {

// Whether `part` is `root` or lies below it.
bool contains(const DataSectionPtr& root, const DataSection* part)
{
    std::vector<DataSectionPtr> pending{root};
    while (!pending.empty()) {
        const DataSectionPtr section = std::move(pending.back());
        pending.pop_back();
        if (section.get() == part)
            return true;
        for (int i = 0, count = section->countChildren(); i < count; ++i) {
            if (DataSectionPtr child = section->openChild(i))
                pending.push_back(std::move(child));
        }
    }
    return false;
}

} // namespace

void DataSection::copy(DataSectionPtr source, bool modifyCurrent)
{
    if (!source)
        return;

    auto* selfBinary = dynamic_cast<BinSection*>(this);
    auto* sourceBinary = dynamic_cast<BinSection*>(source.get());
    if (selfBinary != nullptr && sourceBinary != nullptr) {
        // A source that cannot be packed (it said why) leaves the target as it is.
        BinaryPtr bytes = source->asBinary();
        if (!bytes)
            return;
        BinaryPtr copied(new BinaryBlock(bytes->cdata(), bytes->length()));
        if (modifyCurrent) {
            setBinary(std::move(copied));
        } else {
            writeBinary(source->sectionName(), std::move(copied));
        }
        return;
    }

    // A copy into the very tree it walks would drop the source's children
    // (into itself) or chase its own new children for ever (into a
    // descendant): such a source is first copied out as it stands.
    if (contains(source, this)) {
        DataSectionPtr snapshot(new XMLSection(source->sectionName()));
        snapshot->copy(source, true);
        source = std::move(snapshot);
    }

    struct Pending {
        DataSectionPtr target;
        DataSectionPtr source;
        int index;
        int count;
    };
    std::vector<Pending> pending;

    auto begin = [&pending](DataSectionPtr target, DataSectionPtr from, bool replace) {
        if (replace) {
            target->delChildren();
            target->setString(from->asString());
            target->setIsAttribute(from->isAttribute());
        }
        const int count = from->countChildren();
        pending.push_back({std::move(target), std::move(from), 0, count});
    };

    begin(DataSectionPtr(this), std::move(source), modifyCurrent);
    while (!pending.empty()) {
        Pending& top = pending.back();
        if (top.index >= top.count) {
            pending.pop_back();
            continue;
        }
        DataSectionPtr sourceChild = *iterator(top.source, top.index++);
        DataSectionPtr targetChild = top.target->newSection(sourceChild->sectionName());
        if (!targetChild)
            continue;
        // Pending& may move when begin() grows the vector; nothing uses it after.
        begin(std::move(targetChild), std::move(sourceChild), true);
    }
}

int DataSection::compare(DataSectionPtr other)
{
    struct Pending {
        DataSectionPtr a;
        DataSectionPtr b;
        int index;
        int count;
    };
    std::vector<Pending> pending;

    // Compares the nodes themselves; when they are equal so far, queues their
    // children.
    auto compareNodes = [&pending](const DataSectionPtr& a, const DataSectionPtr& b) -> int {
        if (!b)
            return a ? 1 : 0;
        if (!a)
            return -1;
        if (int names = a->sectionName().compare(b->sectionName()))
            return names;
        if (int values = a->asString().compare(b->asString()))
            return values;
        const int countA = a->countChildren();
        const int countB = b->countChildren();
        if (countA != countB)
            return countA - countB;
        pending.push_back({a, b, 0, countA});
        return 0;
    };

    if (int result = compareNodes(DataSectionPtr(this), other))
        return result;
    while (!pending.empty()) {
        Pending& top = pending.back();
        if (top.index >= top.count) {
            pending.pop_back();
            continue;
        }
        const int index = top.index++;
        DataSectionPtr childA = top.a->openChild(index);
        DataSectionPtr childB = top.b->openChild(index);
        if (int result = compareNodes(childA, childB))
            return result;
    }
    return 0;
}

// --- Factories ---

DataSectionPtr DataSection::createAppropriateSection(std::string tag, BinaryPtr data, bool strictXML,
                                                     DataSectionCreator* creator)
{
    if (creator != nullptr)
        return creator->load(nullptr, std::move(tag), std::move(data));
    if (!data)
        data = BinaryPtr(new BinaryBlock(nullptr, 0));

    const char* bytes = data->cdata();
    const uint64_t length = bytes != nullptr ? data->length() : 0;
    uint64_t first = 0;
    while (first < length &&
           (bytes[first] == ' ' || bytes[first] == '\t' || bytes[first] == '\n' || bytes[first] == '\r')) {
        ++first;
    }
    if (first < length && bytes[first] == '<') {
        if (strictXML)
            return XMLSection::createFromBinary(std::move(tag), std::move(data));

        // The reader writes into what it parses; the caller's bytes stay as
        // they were in case they end up as a binary section.
        BinaryPtr scratch(new BinaryBlock(bytes, length));
        if (DataSectionPtr xml = XMLSection::createFromBinary(tag, std::move(scratch)))
            return xml;
        OV_LOG(Logging::Level::Info, "ResMgr", "Invalid XML section '{}', treating as binary.\n", tag);
    }
    return DataSectionPtr(new BinSection(std::move(tag), std::move(data)));
}

bool DataSection::splitSaveAsFileName(std::string_view saveAsFileName, DataSectionPtr& parent, std::string& tag)
{
    const size_t slash = saveAsFileName.rfind('/');
    DataSectionPtr found;
    std::string_view name = saveAsFileName;
    if (slash != std::string_view::npos) {
        found = ResourceTree::openSection(saveAsFileName.substr(0, slash));
        name = saveAsFileName.substr(slash + 1);
    } else {
        found = ResourceTree::rootSection();
    }
    if (!found) {
        OV_LOG(Logging::Level::Error, "ResMgr", "BinSection: Parent section for '{}' not found.\n", saveAsFileName);
        return false;
    }
    tag.assign(name);
    parent = std::move(found);
    return true;
}

// --- Iteration ---

DataSection::iterator DataSection::begin()
{
    return iterator(DataSectionPtr(this), 0);
}

DataSection::iterator DataSection::end()
{
    return iterator(DataSectionPtr(this), countChildren());
}

DataSectionPtr DataSection::iterator::operator*() const
{
    if (DataSectionPtr child = section_->openChild(index_))
        return child;
    return DataSectionPtr(new BinSection(section_->childSectionName(index_), BinaryPtr(new BinaryBlock(nullptr, 0))));
}
