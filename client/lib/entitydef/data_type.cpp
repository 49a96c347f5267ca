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

// An element walk: the elements of a type, with those of the nested type
// the current element announces run in between. The levels live in one
// list reused over the walk; each stays put once made, as its element
// refers to the level's size and none flag.
class DataType::Walk {
public:
    Walk(const DataType& type, bool persistentOnly) : persistentOnly_(persistentOnly)
    {
        push(type, nullptr);
        depth_ = 1;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // The element of the deepest entered level; null once the walk ended.
    StreamElement* current() const { return levels_[depth_ - 1]->element.get(); }

    void advance()
    {
        // The nested type the current element announced is entered at the
        // next step.
        if (used_ > depth_) {
            ++depth_;
            return;
        }
        Level* level = levels_[used_ - 1].get();
        for (;;) {
            ++level->index;
            level->element = level->type->getStreamElement(level->index, level->size, level->isNone, persistentOnly_);
            if (level->element) {
                break;
            }
            if (used_ == 1) {
                level->index = 0;
                level->size = 0;
                level->isNone = false;
                return;
            }
            level->holder = nullptr;
            --used_;
            --depth_;
            level = levels_[used_ - 1].get();
        }
        DataTypePtr holder;
        if (const DataType* child = level->element->nestedType(holder)) {
            push(*child, std::move(holder));
            // A nested type without elements (a MAILBOX member) has nothing
            // to run: the walk steps over it.
            if (!levels_[used_ - 1]->element) {
                levels_[used_ - 1]->holder = nullptr;
                --used_;
            }
        }
    }

private:
    struct Level {
        const DataType* type = nullptr;
        // Keeps a nested type alive when its element did not.
        DataTypePtr holder;
        size_t index = 0;
        size_t size = 0;
        bool isNone = false;
        StreamElementPtr element;
    };

    void push(const DataType& type, DataTypePtr holder)
    {
        if (used_ == levels_.size()) {
            levels_.push_back(std::make_unique<Level>());
        }
        Level& level = *levels_[used_++];
        level.type = &type;
        level.holder = std::move(holder);
        level.index = 0;
        level.size = 0;
        level.isNone = false;
        level.element = type.getStreamElement(0, level.size, level.isNone, persistentOnly_);
    }

    bool persistentOnly_;
    std::vector<std::unique_ptr<Level>> levels_;
    // Levels in use; the last may be announced but not yet entered.
    size_t used_ = 0;
    // Levels entered.
    size_t depth_ = 0;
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
    for (Walk walk(*this, persistentOnly); StreamElement* element = walk.current(); walk.advance()) {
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
    for (Walk walk(*this, persistentOnly); StreamElement* element = walk.current(); walk.advance()) {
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
