#include "visual_scripts_system/visual_scripts_rw.h"

#include <cstdint>
#include <string>

#include "cstdmf/log.h"
#include "resmgr/ov_resource.h"
#include "visual_scripts_system/nodes/nodes_registrator.h"

namespace vs {

namespace {

constexpr const char* kCategory = "VisualScripts:LoadSave";

// Every message of a load names the load itself.
template <class... Args>
void logLoadError(std::string_view format, Args&&... args)
{
    static constexpr Logging::SourceLocation location{__FILE__, __LINE__, "vs::VisualScriptsRW::load", kCategory};
    Logging::appLogger().logFormat(location, Logging::Level::Error, format, std::forward<Args>(args)...);
}

void setValueFromDatasection(Variable& variable, const DataSectionPtr& section)
{
    switch (variable.type()) {
    case INT:
        variable.setValue(int32_t(section->asInt(0)));
        break;
    case FLOAT:
        variable.setValue(section->asFloat(0.f));
        break;
    case BOOL:
        variable.setValue(section->asBool(false));
        break;
    case STRING:
        variable.setValue(section->asString(std::string()));
        break;
    case VECTOR3:
        variable.setValue(section->asVector3(Vector3{0.f, 0.f, 0.f}));
        break;
    case FLOW:
    case COUNT:
        OV_LOG(Logging::Level::Error, kCategory, "type {} isn't supported\n", int32_t(variable.type()));
        break;
    }
}

std::optional<DataType> typeNamed(std::string_view name)
{
    for (size_t i = 0; i < variableTypes.size(); ++i) {
        if (variableTypes[i].name == name) {
            return DataType(i);
        }
    }
    return std::nullopt;
}

// Everything one load builds, with the maps that live only while it runs.
class Loader {
public:
    Graph take() { return std::move(graph_); }

    void readVariables(const DataSectionPtr& section)
    {
        const int count = section->countChildren();
        for (int i = 0; i < count; ++i) {
            const DataSectionPtr entry = section->openChild(i);
            if (!entry) {
                continue;
            }
            std::string name = entry->sectionName();
            const DataSectionPtr typeSection = entry->findChild("type");
            const std::string typeText = typeSection ? typeSection->asString(std::string()) : std::string();
            const std::optional<DataType> type = typeNamed(typeText);
            if (!type) {
                logLoadError("type {} not found \n", typeText);
                continue;
            }
            Variable value(*type);
            setValueFromDatasection(value, entry);
            if (variablesByName_.contains(name)) {
                logLoadError("variable with name {} alread exist\n", name);
                continue;
            }
            auto variable = std::make_unique<GraphVariable>(GraphVariable{std::move(name), value, value});
            variablesByName_.emplace(variable->name, variable.get());
            graph_.variables.push_back(std::move(variable));
        }
    }

    void readNodes(const DataSectionPtr& section)
    {
        const int count = section->countChildren();
        graph_.nodes.reserve(size_t(count > 0 ? count : 0));
        for (int i = 0; i < count; ++i) {
            if (const DataSectionPtr entry = section->openChild(i)) {
                readNode(entry);
            }
        }
    }

    void readConnections(const DataSectionPtr& section)
    {
        const int count = section->countChildren();
        for (int i = 0; i < count; ++i) {
            if (const DataSectionPtr entry = section->openChild(i)) {
                readConnection(entry);
            }
        }
    }

private:
    void readNode(const DataSectionPtr& entry)
    {
        const std::string className = entry->sectionName();
        const DataSectionPtr idSection = entry->findChild("id");
        if (!idSection) {
            logLoadError("id section not found in node {}\n", className);
            return;
        }
        const int32_t id = idSection->asInt(-1);
        if (id == -1) {
            logLoadError("can't extract id value in node {}\n", className);
            return;
        }
        std::unique_ptr<BaseNode> node = NodesRegistrator::create(className);
        if (!node) {
            logLoadError("node with name {} not registered\n", className);
            return;
        }
        node->id = id;
        nodesById_[id] = node.get();

        readParameters(*node, entry);
        readPresetInputs(*node, entry);
        readDynamicOutputs(*node, entry);

        BaseNode* added = node.get();
        graph_.nodes.push_back(std::move(node));
        if (added->kind == BaseNode::VARIABLE) {
            const std::string name(added->name());
            const auto found = variablesByName_.find(name);
            if (found == variablesByName_.end()) {
                logLoadError("variable with name {} not found\n", name);
            } else {
                static_cast<BaseVariableNode*>(added)->setVariable(*found->second);
            }
        } else if (added->kind == BaseNode::EVENT) {
            graph_.eventNodes[std::string(added->name())] = added;
        }
    }

    static void readParameters(BaseNode& node, const DataSectionPtr& entry)
    {
        const std::span<Parameter> parameters = node.parameters();
        if (parameters.empty()) {
            return;
        }
        const DataSectionPtr section = entry->findChild("parameters");
        if (!section) {
            return;
        }
        for (Parameter& parameter : parameters) {
            if (const DataSectionPtr child = section->findChild(parameter.name)) {
                setValueFromDatasection(parameter.value, child);
            }
        }
    }

    static void readPresetInputs(BaseNode& node, const DataSectionPtr& entry)
    {
        const DataSectionPtr section = entry->findChild("inputSlots");
        if (!section) {
            return;
        }
        const int count = section->countChildren();
        for (int i = 0; i < count; ++i) {
            const DataSectionPtr child = section->openChild(i);
            const DataSectionPtr nameSection = child ? child->findChild("name") : nullptr;
            if (!nameSection) {
                continue;
            }
            const std::string name = nameSection->asString(std::string());
            for (Slot& slot : node.inputs) {
                if (slot.name != name) {
                    continue;
                }
                if (slot.value.type() != FLOW) {
                    Variable preset(slot.value.type());
                    setValueFromDatasection(preset, child);
                    slot.presetValue = preset;
                    slot.value = preset;
                }
                break;
            }
        }
    }

    static void readDynamicOutputs(BaseNode& node, const DataSectionPtr& entry)
    {
        if (node.dynamicSlotMode == BaseNode::NO_DYNAMIC_SLOTS) {
            return;
        }
        const DataSectionPtr section = entry->findChild("outputSlots");
        if (!section) {
            return;
        }
        if (node.dynamicSlotMode == BaseNode::COUNTED) {
            if (const DataSectionPtr countSection = section->findChild("dynamicSlotsCount")) {
                // Negative counts add nothing.
                const int32_t count = countSection->asInt(-1);
                if (count >= 0) {
                    node.addDynamicOutputSlot(count, {});
                }
            }
        } else if (const DataSectionPtr named = section->findChild("namedDynamicSlots")) {
            const int count = named->countChildren();
            for (int i = 0; i < count; ++i) {
                if (const DataSectionPtr child = named->openChild(i)) {
                    node.addDynamicOutputSlot(1, child->sectionName());
                }
            }
        }
    }

    // The node an id child names, or null (logged).
    BaseNode* nodeOf(const DataSectionPtr& entry, const char* tag, std::string_view notFound)
    {
        const DataSectionPtr section = entry->findChild(tag);
        const int32_t id = section ? section->asInt(-1) : -1;
        if (id == -1) {
            logLoadError("can't extract {} value in connection\n", tag);
            return nullptr;
        }
        const auto found = nodesById_.find(id);
        if (found == nodesById_.end()) {
            logLoadError(notFound, id);
            return nullptr;
        }
        return found->second;
    }

    // The slot index a connection child names, when the node has that slot
    // (otherwise logged).
    static std::optional<uint64_t> slotIndexOf(const DataSectionPtr& entry, const char* tag, const BaseNode& node,
                                               size_t slotCount)
    {
        const DataSectionPtr section = entry->findChild(tag);
        if (!section) {
            logLoadError("can't extract {} value in connection\n", tag);
            return std::nullopt;
        }
        const uint64_t index = section->asUInt64(0);
        if (index >= slotCount) {
            logLoadError("node {} with id {} have less slots than index {} connection", node.typeName(), node.id,
                         index);
            return std::nullopt;
        }
        return index;
    }

    void readConnection(const DataSectionPtr& entry)
    {
        BaseNode* out = nodeOf(entry, "outId", "Node with outId {} not found\n");
        if (out == nullptr) {
            return;
        }
        BaseNode* in = nodeOf(entry, "inId", "node with inId {} not found\n");
        if (in == nullptr) {
            return;
        }
        const std::optional<uint64_t> outIndex = slotIndexOf(entry, "outSlotIndex", *out, out->outputs.size());
        if (!outIndex) {
            return;
        }
        const std::optional<uint64_t> inIndex = slotIndexOf(entry, "inSlotIndex", *in, in->inputs.size());
        if (!inIndex) {
            return;
        }
        Slot& outSlot = out->outputs[*outIndex];
        Slot& inSlot = in->inputs[*inIndex];
        if (outSlot.value.type() != inSlot.value.type()) {
            logLoadError("wrong slot types (event/variable)\n");
            return;
        }
        outSlot.addLink({in, *inIndex});
        inSlot.addLink({out, *outIndex});
    }

    Graph graph_;
    std::unordered_map<std::string, GraphVariable*, FnvHash, std::equal_to<>> variablesByName_;
    std::unordered_map<int32_t, BaseNode*, FnvHash> nodesById_;
};

} // namespace

Graph VisualScriptsRW::load(std::string_view path)
{
    std::string fileName(path);
    fileName += "visual_scripts.xml";
    return load(OVResource::openSection(fileName, false));
}

Graph VisualScriptsRW::load(const DataSectionPtr& root)
{
    Loader loader;
    if (!root) {
        return loader.take();
    }
    if (const DataSectionPtr variables = root->findChild("variables")) {
        loader.readVariables(variables);
    }
    const DataSectionPtr nodes = root->findChild("nodes");
    if (!nodes) {
        return loader.take();
    }
    loader.readNodes(nodes);
    if (const DataSectionPtr connections = root->findChild("connections")) {
        loader.readConnections(connections);
    }
    return loader.take();
}

} // namespace vs
