#include "entitydef/data_type.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "cstdmf/log.h"
#include "cstdmf/memory_istream.h"
#include "cstdmf/memory_ostream.h"
#include "entitydef/meta_data_type.h"
#include "entitydef/packed_length.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_data_source.h"
#include "entitydef/script_values.h"
#include "resmgr/ov_resource.h"
#include "resmgr/xml_section.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";
constexpr const char* kAliasFile = "scripts/entity_defs/alias.xml";

struct TypeLess {
    bool operator()(const DataType* a, const DataType* b) const { return *a < *b; }
};

// Every built type still alive, by value; it holds no references (a type
// leaves it when destroyed). Made by the first findOrAddType.
using DistinctTypes = std::set<DataType*, TypeLess>;
DistinctTypes* distinctTypes = nullptr;

using AliasTable = std::map<std::string, DataTypePtr>;
AliasTable& aliases()
{
    static AliasTable* table = new AliasTable;
    return *table;
}
bool aliasesLoaded = false;

} // namespace

// One level of an element walk: the elements of one type, and the level of
// the nested type the current element announces.
class DataType::Walk {
public:
    // `holder` keeps a nested type alive; the outermost type is the
    // caller's.
    Walk(const DataType& type, DataTypePtr holder, bool persistentOnly)
        : type_(&type), holder_(std::move(holder)), persistentOnly_(persistentOnly),
          element_(type_->getStreamElement(0, size_, isNone_, persistentOnly_))
    {
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // The element of the deepest entered level; null once the walk ended.
    StreamElement* current() const { return entered_ ? nested_->current() : element_.get(); }

    void advance()
    {
        if (nested_ && !entered_) {
            entered_ = true;
            return;
        }
        if (entered_) {
            nested_->advance();
            if (nested_->element_) {
                return;
            }
            nested_.reset();
            entered_ = false;
        }
        ++index_;
        element_ = type_->getStreamElement(index_, size_, isNone_, persistentOnly_);
        if (!element_) {
            index_ = 0;
            size_ = 0;
            isNone_ = false;
            return;
        }
        DataTypePtr child;
        if (element_->childType(child) && child) {
            const DataType& childType = *child;
            auto nested = std::make_unique<Walk>(childType, std::move(child), persistentOnly_);
            // A nested type without elements (a MAILBOX member) has nothing
            // to run: the walk steps over it.
            if (nested->element_) {
                nested_ = std::move(nested);
            }
        }
    }

private:
    const DataType* type_;
    DataTypePtr holder_;
    bool persistentOnly_;
    size_t index_ = 0;
    size_t size_ = 0;
    bool isNone_ = false;
    StreamElementPtr element_;
    bool entered_ = false;
    std::unique_ptr<Walk> nested_;
};

DataType::DataType(MetaDataType* metaDataType, bool isImmutable)
    : metaDataType_(metaDataType), isImmutable_(isImmutable)
{
}

DataType::~DataType()
{
    // The derived parts are gone, so the set cannot be searched by value.
    if (distinctTypes != nullptr) {
        for (auto it = distinctTypes->begin(); it != distinctTypes->end(); ++it) {
            if (*it == this) {
                distinctTypes->erase(it);
                break;
            }
        }
    }
}

DataSectionPtr DataType::defaultSection() const
{
    DataSectionPtr section(new XMLSection(std::string("Default")));
    ScriptDataSink sink;
    if (!getDefaultValue(sink)) {
        return nullptr;
    }
    ScriptDataSource source(sink.result());
    return addToSection(source, section) ? section : nullptr;
}

bool DataType::fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool persistentOnly) const
{
    ScriptDataSink sink;
    if (!createFromStream(stream, sink, persistentOnly)) {
        return false;
    }
    ScriptDataSource source(sink.result());
    return addToSection(source, section);
}

bool DataType::fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool persistentOnly) const
{
    if (!section) {
        return false;
    }
    ScriptDataSink sink;
    if (!createFromSection(section, sink)) {
        return false;
    }
    ScriptDataSource source(sink.result());
    return addToStream(source, stream, persistentOnly);
}

ScriptObject DataType::attach(ScriptObject value, PropertyOwnerBase*, int) const
{
    return isSameType(value) ? value : ScriptObject();
}

void DataType::detach(ScriptObject) const {}

PropertyOwnerBase* DataType::asOwner(ScriptObject) const
{
    return nullptr;
}

bool DataType::operator<(const DataType& other) const
{
    return std::less<const MetaDataType*>()(metaDataType_, other.metaDataType_);
}

std::string DataType::typeName() const
{
    return metaDataType_->name();
}

bool DataType::addToStream(DataSource& source, BinaryOStream& stream, bool persistentOnly) const
{
    bool ok = true;
    std::vector<std::unique_ptr<MemoryOStream>> substreams;
    auto target = [&]() -> BinaryOStream& {
        return substreams.empty() ? stream : static_cast<BinaryOStream&>(*substreams.back());
    };
    bool paired = true;
    for (Walk walk(*this, nullptr, persistentOnly); StreamElement* element = walk.current(); walk.advance()) {
        if (element->isSubstreamStart()) {
            substreams.push_back(std::make_unique<MemoryOStream>(64));
        }
        if (!element->fromSourceToStream(source, target())) {
            ok = false;
        }
        if (element->isSubstreamEnd()) {
            if (substreams.empty()) {
                paired = false;
                continue;
            }
            std::unique_ptr<MemoryOStream> substream = std::move(substreams.back());
            substreams.pop_back();
            const std::string_view bytes(reinterpret_cast<const char*>(substream->data()), size_t(substream->size()));
            if (!writePackedString(target(), bytes)) {
                OV_LOGF(Logging::Level::Error, kCategory,
                        "DataType::addToStream: Substream of %d bytes is too long for its length prefix.\n",
                        substream->size());
                ok = false;
            }
        }
    }
    if (!substreams.empty() || !paired) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "DataType::addToStream: Failed to pair substream start and substream end correctly.\n");
        return false;
    }
    return ok;
}

bool DataType::createFromStream(BinaryIStream& stream, DataSink& sink, bool persistentOnly) const
{
    bool ok = true;
    std::vector<std::unique_ptr<MemoryIStream>> substreams;
    auto input = [&]() -> BinaryIStream& {
        return substreams.empty() ? stream : static_cast<BinaryIStream&>(*substreams.back());
    };
    bool paired = true;
    for (Walk walk(*this, nullptr, persistentOnly); StreamElement* element = walk.current(); walk.advance()) {
        if (element->isSubstreamStart()) {
            std::string_view bytes;
            const bool complete = readPackedString(input(), bytes);
            auto substream = std::make_unique<MemoryIStream>(bytes.data(), int32_t(bytes.size()));
            if (!complete) {
                substream->error(true);
            }
            substreams.push_back(std::move(substream));
        }
        if (!element->fromStreamToSink(input(), sink)) {
            ok = false;
        }
        if (element->isSubstreamEnd()) {
            if (substreams.empty()) {
                paired = false;
                continue;
            }
            std::unique_ptr<MemoryIStream> substream = std::move(substreams.back());
            substreams.pop_back();
            if (substream->error() || substream->remainingLength() > 0) {
                ok = false;
                OV_LOG_TEXT(Logging::Level::Error, kCategory,
                            "DataType::createFromStream: Iterating substream failed to correctly destream\n");
            }
        }
    }
    if (stream.error()) {
        ok = false;
    }
    if (!substreams.empty() || !paired) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "DataType::createFromStream: Failed to pair substream start and substream end correctly.\n");
        return false;
    }
    return ok;
}

bool DataType::hasChanged(const ScriptObject& oldValue, const ScriptObject& newValue) const
{
    if (!oldValue) {
        return true;
    }
    if (isImmutable_ || forceValueCompare(oldValue, newValue)) {
        return ScriptValues::differ(oldValue.get(), newValue.get(), "DataType::hasChanged");
    }
    return true;
}

DataTypePtr DataType::buildDataType(DataSectionPtr section)
{
    if (!section) {
        OV_LOG_TEXT(Logging::Level::Info, kCategory, "DataType::buildDataType: No <Type> section\n");
        return nullptr;
    }
    if (!aliasesLoaded) {
        aliasesLoaded = true;
        initAliases();
    }

    const std::string typeName = section->asString();
    const AliasTable& table = aliases();
    if (const auto alias = table.find(typeName); alias != table.end()) {
        if (section->findChild("Default")) {
            OV_LOGF(Logging::Level::Info, kCategory,
                    "DataType::buildDataType: New default value for aliased data type '%s' is ignored. The "
                    "default value of an aliased data type can only be overridden by the default value of an "
                    "entity property.\n",
                    typeName);
        }
        return alias->second;
    }

    MetaDataType* metaType = MetaDataType::find(typeName);
    if (metaType == nullptr) {
        OV_LOGF(Logging::Level::Error, kCategory, "DataType::buildDataType: Could not find MetaDataType '%s'\n",
                typeName);
        return nullptr;
    }
    DataTypePtr type = metaType->getType(section);
    if (!type) {
        OV_LOGF(Logging::Level::Error, kCategory, "DataType::buildDataType: Could not build %s from spec given\n",
                typeName);
        return nullptr;
    }
    type->setDefaultSection(section->findChild("Default"));
    return findOrAddType(std::move(type));
}

bool DataType::initAliases()
{
    if (MetaDataType* float32 = MetaDataType::find("FLOAT32")) {
        MetaDataType::registerAs("FLOAT", float32);
    }
    DataSectionPtr root = OVResource::instance() != nullptr ? OVResource::openSection(kAliasFile) : nullptr;
    if (!root) {
        OV_LOGF(Logging::Level::Info, kCategory, "Couldn't open aliases file '%s'\n", kAliasFile);
        return true;
    }
    for (DataSectionPtr child : *root) {
        const std::string name = child->sectionName();
        if (DataTypePtr type = buildDataType(child)) {
            aliases().emplace(name, std::move(type));
        } else {
            OV_LOGF(Logging::Level::Error, kCategory, "DataType::initAliases: Failed to add %s\n", name);
        }
    }
    return true;
}

DataTypePtr DataType::findOrAddType(DataTypePtr type)
{
    if (distinctTypes == nullptr) {
        distinctTypes = new DistinctTypes;
    }
    const auto [position, added] = distinctTypes->insert(type.get());
    return added ? type : DataTypePtr(*position);
}

void DataType::forEachType(const std::function<void(DataType&)>& visit)
{
    if (distinctTypes == nullptr) {
        return;
    }
    // Keep each alive while it is visited: a visit may release others.
    std::vector<DataTypePtr> types(distinctTypes->begin(), distinctTypes->end());
    for (const DataTypePtr& type : types) {
        visit(*type);
    }
}

void DataType::clearStaticsForReload()
{
    delete std::exchange(distinctTypes, nullptr);
    aliases().clear();
    aliasesLoaded = false;
}

} // namespace OV
