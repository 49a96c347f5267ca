#include "entitydef/entity_description.h"

#include <Python.h>

#include <algorithm>

#include "cstdmf/binary_istream.h"
#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "entitydef/message_id_ranges.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_data_source.h"
#include "resmgr/ov_resource.h"
#include "resmgr/win_file_system.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";

std::string getDefinitionsDir(int32_t type, const std::string& featureDir)
{
    switch (type) {
    case EntityDescription::kEntityType:
        return featureDir.empty() ? "scripts/entity_defs" : featureDir + "/entity_defs";
    case EntityDescription::kSpace:
        return "scripts/space_defs";
    case EntityDescription::kService:
        return "scripts/service_defs";
    case EntityDescription::kEventTopic:
        return "scripts/event_topics";
    default:
        CRITICAL_MSG("getDefinitionsDir: Invalid descriptionType (%d)\n", int(type));
    }
}

std::string withoutSuffix(const std::string& text, const char* suffix)
{
    const size_t length = std::char_traits<char>::length(suffix);
    if (text.size() >= length && text.compare(text.size() - length, length, suffix) == 0) {
        return text.substr(0, text.size() - length);
    }
    return text;
}

// The domain groups, walked in this order: (group value, base bit,
// client-server property).
struct DomainGroup {
    int32_t value;
    bool isBase;
    bool isClientServer;
};
constexpr DomainGroup kDomainGroups[] = {{9, true, false}, {11, true, true}, {14, false, true}, {12, false, false}};

template <typename Function>
bool forSelected(const std::vector<DataDescription>& properties, int32_t request, Function&& function)
{
    using D = EntityDescription;
    for (const DomainGroup& group : kDomainGroups) {
        const bool taken = (request & D::DOMAIN_EXACT) != 0 ? request == group.value : (request & group.value) != 0;
        if (!taken) {
            continue;
        }
        for (const DataDescription& property : properties) {
            if (property.isBaseData() != group.isBase || property.isClientServerData() != group.isClientServer ||
                ((request & D::DOMAIN_OTHER_CLIENTS_ONLY) != 0 && !property.isOtherClientData()) ||
                ((request & D::DOMAIN_PERSISTENT_ONLY) != 0 && !property.isPersistent()) ||
                ((request & D::DOMAIN_REPLAY_ONLY) != 0 && !property.isExposedForReplay())) {
                continue;
            }
            if (!function(property)) {
                return false;
            }
        }
    }
    return true;
}

const MethodDescription* retrieveExposedMethod(const EntityDescription& entity, uint32_t exposedID)
{
    if (entity.clientMethods().coversExposedID(exposedID)) {
        return entity.clientMethods().exposedMethod(exposedID);
    }
    for (const EntityDescription* component : entity.componentList()) {
        if (component->clientMethods().coversExposedID(exposedID)) {
            return component->clientMethods().exposedMethod(exposedID);
        }
    }
    OV_LOGF(Logging::Level::Error, kCategory,
            "%s: Given exposed method %u is out of range.\n\tCheck that entities.xml is up-to-date.\n",
            "EntityDescription::exposedClientMethod", exposedID);
    return nullptr;
}

class ReadToDictVisitor final : public IDataDescriptionVisitor {
public:
    ReadToDictVisitor(BinaryIStream& stream, const ScriptObject& dictionary) : stream_(stream), dictionary_(dictionary)
    {
    }

    bool visit(const DataDescription& property) override
    {
        ScriptDataSink sink;
        ScriptObject value;
        if (property.dataType()->createFromStream(stream_, sink, false)) {
            value = sink.result();
        }
        if (!value) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "EntityDescription::readStream: Could not create %s from stream.\n", property.name());
            return false;
        }
        if (!property.insertItem(dictionary_, value)) {
            OV_LOGF(Logging::Level::Error, kCategory, "EntityDescription::readStream: Failed to set %s\n",
                    property.name());
            ScriptErrorPrint().handleError();
        }
        return !stream_.error();
    }

private:
    BinaryIStream& stream_;
    const ScriptObject& dictionary_;
};

} // namespace

// --- Distribution ---

DistributionTags DistributionTags::read(const DataSectionPtr& definition)
{
    DistributionTags tags;
    DataSectionPtr section = definition ? definition->findChild("Distribution") : nullptr;
    if (section) {
        tags.base = section->readBool("Base", false) ? 1 : 2;
        tags.cell = section->readBool("Cell", false) ? 1 : 2;
        tags.client = section->readBool("Client", false) ? 1 : 2;
    }
    return tags;
}

bool HasScriptOrTagDistributionDecider::hasCell(const std::string&, const DistributionTags& tags) const
{
    return tags.cell != 2;
}

bool HasScriptOrTagDistributionDecider::hasBase(const std::string&, const DistributionTags& tags) const
{
    return tags.base != 2;
}

bool HasScriptOrTagDistributionDecider::hasClient(const std::string& name, const DistributionTags& tags) const
{
    return tags.client != 0 ? tags.client == 1 : hasClientScript(name);
}

bool HasScriptOrTagDistributionDecider::hasClientScript(const std::string& name) const
{
    OVResource* resources = OVResource::instance();
    if (resources == nullptr || !resources->nativeFileSystem) {
        return false;
    }
    const std::string path = (scriptsRoot_.empty() ? "scripts" : scriptsRoot_) + "/client/" + name;
    for (const char* extension : {".py", ".pyc", ".pyo", ".pyd"}) {
        FileInfo info;
        if (resources->nativeFileSystem->getFileType(path + extension, &info) == FileType::File && info.size != 0) {
            return true;
        }
    }
    return false;
}

// --- Streaming visitors ---

ScriptObject AddToStreamVisitor::getData(const DataDescription&) const
{
    CRITICAL_MSG("getData not implemented or invalid call to getData");
}

bool AddToStreamVisitor::addToStream(const DataDescription& property, BinaryOStream& stream, bool persistentOnly) const
{
    ScriptObject value = getData(property);
    bool result = true;
    if (!value) {
        value = property.initialValue();
        result = !missingValueIsError();
    }
    if (!property.dataType()->isSameType(value)) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityDescription::addToStream(%s): Data for %s (%s) is wrong type (%s)\n", entity_.name(),
                property.name(), property.dataType()->typeName(), value ? Py_TYPE(value.get())->tp_name : "NULL");
        return false;
    }
    ScriptDataSource source(value);
    if (!property.addToStream(source, stream, persistentOnly)) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityDescription::addToStream(%s): Failed to write property %s (%s) to stream\n", entity_.name(),
                property.name(), property.dataType()->typeName());
        return false;
    }
    return result;
}

ScriptObject AddToStreamMapVisitor::getData(const DataDescription& property) const
{
    ScriptObject key =
        ScriptObject::steal(PyString_FromStringAndSize(property.name().data(), Py_ssize_t(property.name().size())));
    ScriptObject value = ScriptObject::steal(key ? PyObject_GetItem(mapping_.get(), key.get()) : nullptr);
    if (!value) {
        PyErr_Clear();
    }
    return value;
}

// --- Parsing ---

DataSectionPtr EntityDescription::getEntityDataSection(int32_t type, const std::string& name,
                                                       const std::string& featureDir)
{
    const std::string directory = getDefinitionsDir(type, featureDir);
    const std::string defPath = directory + "/" + name + ".def";
    if (DataSectionPtr section = OVResource::openSection(defPath)) {
        return section;
    }
    const std::string xmlPath = directory + "/" + name + ".xml";
    if (DataSectionPtr section = OVResource::openSection(xmlPath)) {
        return section;
    }
    OV_LOGF(Logging::Level::Error, kCategory, "EntityDescription::getEntityDataSection: Could not open %s or %s\n",
            defPath, xmlPath);
    return nullptr;
}

std::string EntityDescription::definitionsDir() const
{
    return getDefinitionsDir(descriptionType(), std::string());
}

bool EntityDescription::parseFromSectionList(const SectionList& sections, int32_t type, const std::string& name,
                                             const IEntityDistributionDecider* decider)
{
    if (sections.empty()) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityDescription::parseFromSectionList: Could not parse %s, no DataSections given\n", name);
        return false;
    }
    setDescriptionType(type);
    bool result = true;
    const DataSectionPtr& first = sections.front().first;
    const std::string parent = first ? first->readString("Parent") : std::string();
    if (!parent.empty()) {
        if (type == kEntityType || type == kSpace || type == kService || type == kEventTopic) {
            std::string parentName = withoutSuffix(parent, ".def");
            if (parentName == parent) {
                parentName = withoutSuffix(parent, ".xml");
            }
            DataSectionPtr parentSection = getEntityDataSection(type, parentName, std::string());
            if (!parentSection ||
                !parseFromSectionList(SectionList{{parentSection, std::string()}}, type, parentName, nullptr)) {
                OV_LOGF(Logging::Level::Error, kCategory,
                        "EntityDescription::parseFromSectionList: Could not parse %s, parent of %s\n", parent, name);
                return false;
            }
        } else {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "EntityDescription::parseFromSectionList: DescriptionType(%d) %s has unexpected parent tag\n",
                    int(type), name);
            result = false;
        }
        parentName_ = parent;
    }
    setName(name);
    if (decider != nullptr) {
        const DistributionTags tags = DistributionTags::read(first);
        hasCellScript_ = decider->hasCell(name, tags);
        hasBaseScript_ = decider->hasBase(name, tags);
        hasClientScript_ = decider->hasClient(name, tags);
    }
    for (const auto& [section, componentName] : sections) {
        if (componentName.empty()) {
            if (!parseInterface(section, this->name())) {
                result = false;
            }
            continue;
        }
        if (components_.contains(componentName)) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "EntityDescription::parseFromSectionList: Double entity component definition %s for entity %s\n",
                    componentName, this->name());
            result = false;
            break;
        }
        if (!parseComponent(section, componentName, decider)) {
            result = false;
            break;
        }
    }
    return result;
}

bool EntityDescription::parseComponent(DataSectionPtr section, const std::string& componentName,
                                       const IEntityDistributionDecider* decider)
{
    int latestTotal = latestEventCount_;
    int32_t methods[3] = {int32_t(baseMethods_.size()), int32_t(cellMethods_.size()), int32_t(clientMethods_.size())};
    int32_t exposed[3] = {int32_t(baseMethods_.exposedSize()), int32_t(cellMethods_.exposedSize()),
                          int32_t(clientMethods_.exposedSize())};
    for (const EntityDescription* component : componentList_) {
        latestTotal += component->latestEventCount_;
        methods[0] += int32_t(component->baseMethods_.size());
        methods[1] += int32_t(component->cellMethods_.size());
        methods[2] += int32_t(component->clientMethods_.size());
        exposed[0] += int32_t(component->baseMethods_.exposedSize());
        exposed[1] += int32_t(component->cellMethods_.exposedSize());
        exposed[2] += int32_t(component->clientMethods_.exposedSize());
    }
    auto component = std::make_shared<EntityDescription>();
    component->baseMethods_.setComponent(componentName, methods[0], exposed[0]);
    component->cellMethods_.setComponent(componentName, methods[1], exposed[1]);
    component->clientMethods_.setComponent(componentName, methods[2], exposed[2]);
    component->clientServerIndexBase_ = clientServerPropertyTotal_;
    component->latestEventCount_ = latestTotal;
    if (!component->parseFromSectionList(SectionList{{section, std::string()}}, kComponent, componentName, decider)) {
        return false;
    }
    component->latestEventCount_ -= latestTotal;
    clientServerPropertyTotal_ += int32_t(component->clientServerProperties_.size());
    component->componentIndex_ = int8_t(componentList_.size());
    componentList_.push_back(component.get());
    components_.emplace(componentName, std::move(component));
    return true;
}

bool EntityDescription::parseInterface(DataSectionPtr section, const std::string& interfaceName)
{
    if (!section) {
        return false;
    }
    hasExplicitDatabaseID_ = section->readBool("ExplicitDatabaseID", hasExplicitDatabaseID_);
    shouldBackup_ = section->readBool("shouldBackup", shouldBackup_);
    DataSectionPtr volatileSection = section->findChild("Volatile");
    bool result = true;
    if (!isServiceOrEventTopic()) {
        isPersistent_ = section->readBool("Persistent", isPersistent_);
        const bool baseOk = BaseUserDataObjectDescription::parseInterface(section, interfaceName);
        const bool volatileOk = volatileInfo_.parse(volatileSection);
        appealRadius_ = section->readFloat("AppealRadius", appealRadius_);
        shouldSendDetailedVolatilePosition_ =
            section->readBool("ShouldSendDetailedVolatilePosition", shouldSendDetailedVolatilePosition_);
        if (DataSectionPtr older = section->findChild("IsManualAOI")) {
            OV_LOGF(Logging::Level::Info, kCategory,
                    "EntityDescription::parse: For entity type %s, IsManualAOI is deprecated, use IsManualAoI "
                    "instead\n",
                    name());
            isManualAoI_ = older->asBool(false);
        }
        isManualAoI_ = section->readBool("IsManualAoI", isManualAoI_);
        isClientCacheable_ = section->readBool("IsClientCacheable", isClientCacheable_);
        if (isClientCacheable_) {
            OV_LOGF(Logging::Level::Info, kCategory,
                    "EntityDescription::parse: Entity type %s is IsClientCacheable; client-side caching only delays "
                    "the creation of its entities on the client without benefit.\n",
                    name());
        }
        result = baseOk && volatileOk;
    } else {
        const bool implementsOk = parseImplements(section->findChild("Implements"));
        const bool namespaceOk =
            descriptionType() != kEventTopic || parseNamespace(section->findChild("Namespace"), interfaceName);
        result = implementsOk && namespaceOk;
    }
    if (!parseMethods(section, interfaceName)) {
        result = false;
    }
    if (DataSectionPtr temp = section->findChild("TempProperties")) {
        for (DataSectionPtr child : *temp) {
            tempProperties_.insert(child->sectionName());
        }
    }
    if (!isServiceOrEventTopic() && volatileSection &&
        !parseVolatileProperties(volatileSection->findChild("Properties"))) {
        result = false;
    }
    return result;
}

bool EntityDescription::parseMethods(DataSectionPtr section, const std::string& interfaceName)
{
    const auto load = [&](EntityMethodDescriptions& group, const char* tag, int kind, int* latest) {
        DataSectionPtr methods = section->findChild(tag);
        return !methods || group.loadDataSection(methods, kind, interfaceName, latest);
    };
    const auto has = [&](std::initializer_list<const char*> tags) {
        return std::any_of(tags.begin(), tags.end(), [&](const char* tag) { return bool(section->findChild(tag)); });
    };
    switch (descriptionType()) {
    case kEntityType:
    case kComponent: {
        if (section->findChild("Methods")) {
            OV_LOGF(Logging::Level::Info, kCategory,
                    "EntityDescription::parseMethods: %s has unexpected  tag <Methods>", interfaceName);
        }
        if (section->findChild("Events")) {
            OV_LOGF(Logging::Level::Info, kCategory, "EntityDescription::parseMethods: %s has unexpected  tag <Events>",
                    interfaceName);
        }
        const bool baseOk = load(baseMethods_, "BaseMethods", MethodDescription::kBase, nullptr);
        const bool cellOk = load(cellMethods_, "CellMethods", MethodDescription::kCell, nullptr);
        const bool clientOk = load(clientMethods_, "ClientMethods", MethodDescription::kClient, &latestEventCount_);
        return baseOk && cellOk && clientOk;
    }
    case kSpace:
        if (has({"BaseMethods", "CellMethods", "ClientMethods", "Methods", "Events"})) {
            OV_LOGF(Logging::Level::Info, kCategory,
                    "EntityDescription::parseMethods: %s has unexpected method or <Events> tags.", interfaceName);
        }
        return true;
    case kService:
        if (has({"BaseMethods", "CellMethods", "ClientMethods"})) {
            OV_LOGF(Logging::Level::Info, kCategory, "EntityDescription::parseMethods: %s has unexpected method tags.",
                    interfaceName);
        }
        if (section->findChild("Events")) {
            OV_LOGF(Logging::Level::Info, kCategory,
                    "EntityDescription::parseMethods: %s has unexpected  tag <Events>.", interfaceName);
        }
        return load(baseMethods_, "Methods", MethodDescription::kBase, nullptr);
    case kEventTopic:
        if (has({"BaseMethods", "CellMethods", "ClientMethods", "Methods"})) {
            OV_LOGF(Logging::Level::Info, kCategory, "EntityDescription::parseMethods: %s has unexpected method tags.",
                    interfaceName);
        }
        return load(baseMethods_, "Events", MethodDescription::kBase | MethodDescription::kEvent, nullptr);
    default:
        return true;
    }
}

bool EntityDescription::parseProperties(DataSectionPtr section)
{
    if (!section) {
        return true;
    }
    if (descriptionType() == kService) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "EntityDescription::parseProperties: %s: Services do not support properties.\n", name());
        return true;
    }
    bool mailboxFailure = false;
    for (DataSectionPtr child : *section) {
        DataDescription property;
        if (descriptionType() == kComponent) {
            property.setComponentName(name());
        }
        const int32_t options =
            descriptionType() == kSpace ? DataDescription::kNoFlags : DataDescription::kIgnoreExposed;
        if (!property.parse(child, name(), &latestEventCount_, options)) {
            OV_LOGF(Logging::Level::Info, kCategory, "Error parsing properties for %s\n", name());
            return false;
        }
        if (property.isEditorOnly()) {
            continue;
        }
        int32_t previousIndex = -1;
        if (const DataDescription* old = findProperty(property.name().c_str())) {
            OV_LOGF(Logging::Level::Info, kCategory,
                    "EntityDescription::parseProperties: property %s.%s is being overridden.\n", name(),
                    property.name());
            if (property.isClientServerData()) {
                previousIndex = old->clientServerIndex();
            }
        }
        if (property.isClientServerData()) {
            const int32_t position = findProperty(property.name().c_str()) != nullptr
                                         ? findProperty(property.name().c_str())->index()
                                         : int32_t(properties().size());
            if (previousIndex == -1) {
                property.setClientServerIndex(clientServerIndexBase_ + int32_t(clientServerProperties_.size()));
                clientServerProperties_.push_back(position);
                ++clientServerPropertyTotal_;
            } else {
                property.setClientServerIndex(previousIndex);
                clientServerProperties_[size_t(previousIndex - clientServerIndexBase_)] = position;
            }
            const int flags = property.dataType()->clientSafetyFlags();
            if ((flags & 1) != 0) {
                OV_LOGF(Logging::Level::Info, kCategory,
                        "%s.%s is a client-server property that has a PYTHON member (potential security hole)\n",
                        name(), property.name());
            }
            if ((flags & 2) != 0) {
                OV_LOGF(Logging::Level::Error, kCategory,
                        "%s.%s is a client-server property that has a MAILBOX member (type is not able to be sent to "
                        "or from client)\n",
                        name(), property.name());
                mailboxFailure = true;
            }
        }
        addProperty(std::move(property));
    }
    if (mailboxFailure) {
        return false;
    }
    numberClientServerProperties();
    return true;
}

void EntityDescription::numberClientServerProperties()
{
    const auto key = [this](int32_t position) {
        const int16_t size = int16_t(properties()[size_t(position)].streamSize());
        return size >= 0 ? std::pair<int, int>(0, size) : std::pair<int, int>(1, -size);
    };
    std::stable_sort(clientServerProperties_.begin(), clientServerProperties_.end(),
                     [&](int32_t a, int32_t b) { return key(a) < key(b); });
    for (size_t i = 0; i < clientServerProperties_.size(); ++i) {
        propertyAt(size_t(clientServerProperties_[i])).setClientServerIndex(clientServerIndexBase_ + int32_t(i));
    }
}

bool EntityDescription::parseVolatileProperties(DataSectionPtr section)
{
    if (!section) {
        return true;
    }
    volatilePropertyIndices_.clear();
    for (DataSectionPtr child : *section) {
        const std::string tag = child->sectionName();
        const DataDescription* found = findProperty(tag.c_str());
        if (found == nullptr) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "EntityDescription::parseVolatileProperties: Volatile property \"%s\" does not refer to a valid "
                    "property on entity type %s\n",
                    tag, name());
            return false;
        }
        if (!found->isOtherClientData()) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "EntityDescription::parseVolatileProperties: Volatile property \"%s\" does not refer to a valid "
                    "ALL_CLIENTS/OTHER_CLIENTS property on entity type \"%s\"\n",
                    tag, name());
            return false;
        }
        if (found->hasDeliveryOptions() && (found->isReliable() || found->latestEventIndex() == -1)) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "EntityDescription::parseVolatileProperties: Property \"%s\" on entity type \"%s\" is marked as "
                    "volatile which implies IsReliable=false and SendLatestOnly=true\n",
                    tag, name());
            return false;
        }
        volatilePropertyIndices_.insert(found->clientServerIndex());
        propertyAt(size_t(found->index())).setVolatile(true);
    }
    return true;
}

bool EntityDescription::parseNamespace(DataSectionPtr section, const std::string& topicName)
{
    if (!section) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityDescription::parseNamespace: Event Topic %s does not have tag <Namespace>\n", topicName);
        return false;
    }
    namespaceName_ = section->asString();
    OV_LOGF(Logging::Level::Trace, kCategory, "EntityDescription::parseNamespace: Event Topic %s Namespace = %s\n",
            topicName, namespaceName_);
    return !namespaceName_.empty();
}

bool EntityDescription::checkMethods(const std::vector<MethodDescription>& methods,
                                     const ScriptObject& scriptClass) const
{
    bool ok = true;
    for (const MethodDescription& method : methods) {
        if (!method.isImplementedBy(scriptClass)) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "EntityDescription::checkMethods: class %s does not have method %s\n", name(), method.name());
            ok = false;
        }
    }
    return ok;
}

const EntityDescription* EntityDescription::findComponent(const std::string& name) const
{
    const auto found = components_.find(name);
    return found != components_.end() ? found->second.get() : nullptr;
}

// --- Streaming and lookups ---

bool EntityDescription::visit(int32_t dataDomains, IDataDescriptionVisitor& visitor) const
{
    return forSelected(properties(), dataDomains,
                       [&](const DataDescription& property) { return visitor.visit(property); });
}

bool EntityDescription::addToStream(const AddToStreamVisitor& visitor, BinaryOStream& stream, int32_t dataDomains) const
{
    const bool persistentOnly = (dataDomains & DOMAIN_PERSISTENT_ONLY) != 0;
    return forSelected(properties(), dataDomains, [&](const DataDescription& property) {
        if (visitor.addToStream(property, stream, persistentOnly)) {
            return true;
        }
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityDescription::addToStream(%s): Failed to add to stream while adding %s(%s). STREAM NOW "
                "INVALID!!\n",
                name(), property.name(), property.dataType()->typeName());
        return false;
    });
}

bool EntityDescription::readStreamToDict(BinaryIStream& stream, int32_t dataDomains,
                                         const ScriptObject& dictionary) const
{
    ReadToDictVisitor visitor(stream, dictionary);
    return visit(dataDomains, visitor);
}

const DataDescription* EntityDescription::clientServerProperty(uint32_t index) const
{
    if (index >= clientServerProperties_.size()) {
        CRITICAL_MSG("EntityDescription::clientServerProperty:Invalid property %d requested on %s %s\n", int(index),
                     descriptionType() == kComponent ? "component" : "entity", name().c_str());
    }
    return &properties()[size_t(clientServerProperties_[index])];
}

const MethodDescription* EntityDescription::exposedClientMethod(uint32_t exposedID) const
{
    return retrieveExposedMethod(*this, exposedID);
}

uint32_t EntityDescription::exposedBaseMethodCount() const
{
    uint32_t count = uint32_t(baseMethods_.exposedSize());
    for (const EntityDescription* component : componentList_) {
        count += component->exposedBaseMethodCount();
    }
    return count;
}

uint32_t EntityDescription::exposedCellMethodCount() const
{
    uint32_t count = uint32_t(cellMethods_.exposedSize());
    for (const EntityDescription* component : componentList_) {
        count += component->exposedCellMethodCount();
    }
    return count;
}

void EntityDescription::setExposedMsgIDs(int maxClientExposed, int maxBaseExposed, int maxCellExposed)
{
    const auto number = [&](EntityDescription& description) {
        description.clientMethods_.setExposedMsgIDs(maxClientExposed, &MessageIdRanges::kClientMethods);
        description.baseMethods_.setExposedMsgIDs(maxBaseExposed, &MessageIdRanges::kBaseMethods);
        description.cellMethods_.setExposedMsgIDs(maxCellExposed, &MessageIdRanges::kCellMethods);
    };
    number(*this);
    for (EntityDescription* component : componentList_) {
        number(*component);
    }
}

void EntityDescription::setOwnerClientIndex(int32_t index)
{
    for (size_t i = 0; i < properties().size(); ++i) {
        propertyAt(i).setOwnerClientIndex(index);
    }
    clientMethods_.setOwnerClientIndex(index);
}

void EntityDescription::visitMembers(IEntityTypeVisitor& visitor) const
{
    visitor.startProperties();
    for (const DataDescription& property : properties()) {
        visitor.visitProperty(property);
    }
    for (const EntityDescription* component : componentList_) {
        for (const DataDescription& property : component->properties()) {
            visitor.visitProperty(property);
        }
    }
    visitor.endProperties();

    const auto methods = [&](int32_t domain, auto group, bool exposedOnly) {
        visitor.startMethods(domain);
        uint32_t counter = 0;
        const auto walk = [&](const EntityDescription& description) {
            for (const MethodDescription& method : (description.*group).methods()) {
                if (!exposedOnly || method.isExposed()) {
                    visitor.visitMethod(method, counter++);
                }
            }
        };
        walk(*this);
        for (const EntityDescription* component : componentList_) {
            walk(*component);
        }
        visitor.endMethods(domain);
    };
    methods(DOMAIN_CLIENT, &EntityDescription::clientMethods_, false);
    methods(DOMAIN_BASE, &EntityDescription::baseMethods_, true);
    methods(DOMAIN_CELL, &EntityDescription::cellMethods_, true);
}

} // namespace OV
