#include "entitydef/method_description.h"

#include <Python.h>

#include "cstdmf/binary_istream.h"
#include "cstdmf/log.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/packed_length.h"
#include "entitydef/script_data_sink.h"
#include "pyscript/init_time_job.h"
#include "pyscript/pickler.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";

struct TwoWayState {
    ScriptObject createError;
    bool failed = false;
};

TwoWayState& twoWay()
{
    static TwoWayState state;
    return state;
}

// Drops the scripts' error factory before the interpreter stops, after
// every other job.
class CreateErrorFuncFiniTimeJob final : public Script::FiniTimeJob {
public:
    CreateErrorFuncFiniTimeJob() : FiniTimeJob(2147483647) {}
    void fini() override { MethodDescription::finiTwoWay(); }
};
const CreateErrorFuncFiniTimeJob createErrorFuncFiniTimeJob;

// A child that is an XML attribute (`attribute` set) or an element.
DataSectionPtr childOfKind(DataSection& section, const char* tag, bool attribute)
{
    DataSectionPtr child = section.findChild(tag);
    return child && child->isAttribute() == attribute ? child : nullptr;
}

} // namespace

bool MethodDescription::staticInitTwoWay()
{
    TwoWayState& state = twoWay();
    if (state.failed) {
        return false;
    }
    if (state.createError) {
        return true;
    }
    ScriptObject module = ScriptObject::steal(PyImport_ImportModule("OVTwoWay"));
    if (!module) {
        ScriptErrorPrint("MethodDescription::staticInitTwoWay: Failed to import OVTwoWay").handleError();
        state.failed = true;
        return false;
    }
    state.createError = ScriptObject::steal(PyObject_GetAttrString(module.get(), "createError"));
    if (!state.createError) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "MethodDescription::staticInitTwoWay: Failed to get '%s' from module OVTwoWay\n", "createError");
        PyErr_Print();
        PyErr_Clear();
        state.failed = true;
        return false;
    }
    return true;
}

const ScriptObject& MethodDescription::createError()
{
    return twoWay().createError;
}

void MethodDescription::finiTwoWay()
{
    twoWay().createError.reset();
}

bool MethodDescription::parse(const std::string& ownerName, DataSectionPtr section, int kind, int* latestCounter)
{
    const bool memberOk = MemberDescription::parse(ownerName, section, kind == kClient, latestCounter);
    setName(section->sectionName());
    if (name().empty()) {
        OV_LOG_TEXT(Logging::Level::Info, kCategory, "MethodDescription::parse: Missing <Name> tag\n");
        return false;
    }

    DataSectionPtr delegate = childOfKind(*section, "delegate", true);
    if (!delegate) {
        delegate = childOfKind(*section, "Delegate", false);
    }
    if (delegate) {
        if (kind == kClient) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "MethodDescription::parse: Unable to use <Delegate> or delegate attribute on client method %s.\n",
                    name());
            return false;
        }
        delegateName_ = delegate->asString();
    }

    if (DataSectionPtr exposed = section->findChild("Exposed")) {
        if (kind == kClient) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "MethodDescription::parse: Unable to use <Exposed> tag in client method %s.\n", name());
            return false;
        }
        const std::string text = exposed->asString();
        if (text == "ALL_CLIENTS" && kind == kCell) {
            flags_ |= kExposedToAllClients;
        } else if (text == "OWN_CLIENT") {
            flags_ |= kExposedToOwnClient;
        } else if (text.empty()) {
            flags_ |= kExposedToAllClients | kExposedToOwnClient;
        } else {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "MethodDescription::parse: Could not recognise %s flag in <Exposed> tag in %s. Use <Exposed> [%s "
                    "OWN_CLIENT ] </Exposed>\n",
                    text, name(), kind == kCell ? " ALL_CLIENTS |" : "");
            return false;
        }
    }

    if (DataSectionPtr replay = section->findChild("ReplayExposureLevel")) {
        const std::string text = replay->asString();
        if (text == "NONE") {
            replayExposureLevel_ = 0;
        } else if (text == "OTHER_CLIENTS") {
            replayExposureLevel_ = 1;
        } else if (text == "ALL_CLIENTS") {
            replayExposureLevel_ = 2;
        } else {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "MethodDescription::parse: Could not recognise %s flag in <ReplayExposureLevel> tag in %s. Use "
                    "<ReplayExposureLevel> NONE | OTHER_CLIENTS | ALL_CLIENTS </ReplayExposureLevel>\n",
                    text, name());
            return false;
        }
    }

    if (kind == kBase) {
        const unsigned int version = section->findChild("version") ? section->findChild("version")->asUInt(0) : 0;
        if (version > 65535) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "MethodDescription::parse: Value too large %u in <version> tag in %s.\n", version, name());
            return false;
        }
        version_ = uint16_t(version);
        const std::string scope = section->readString("scope");
        if (scope == "MULTI_CLUSTER") {
            scope_ = 1;
        } else if (scope == "LOCAL_CLUSTER") {
            scope_ = 0;
        } else if (scope.empty()) {
            scope_ = 3;
        } else {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "MethodDescription::parse: Could not recognise scope '%s' in <scope> tag in %s.\n", scope, name());
            return false;
        }
    }

    flags_ |= uint8_t(kind & 7);

    if ((kind & kEvent) != 0) {
        // An event without fields has no arguments.
        DataSectionPtr fields = section->findChild("Fields");
        if (fields && !args_.parse(fields, false)) {
            OV_LOGF(Logging::Level::Error, kCategory, "MethodDescription::parse: Failed to parse fields of event %s\n",
                    name());
            return false;
        }
    } else {
        DataSectionPtr args = section->findChild("Args");
        if (!(args ? args_.parse(args, false) : args_.parse(section, true))) {
            OV_LOGF(Logging::Level::Error, kCategory, "MethodDescription::parse: Failed to parse arguments of %s\n",
                    name());
            return false;
        }
    }

    DataSectionPtr returnValues = section->findChild("ReturnValues");
    if (returnValues) {
        hasReturnValues_ = true;
        if (!returnValues_.parse(returnValues, false)) {
            OV_LOGF(Logging::Level::Error, kCategory, "MethodDescription::parse: Failed to parse return values of %s\n",
                    name());
            return false;
        }
        if (!staticInitTwoWay()) {
            OV_LOG_TEXT(Logging::Level::Error, kCategory,
                        "ReturnValuesHandler::staticInit: Initialising state failed.\n");
            return false;
        }
    }

    const float distance = section->readFloat("DetailDistance", FLT_MAX);
    detailDistanceSq_ = distance == FLT_MAX ? FLT_MAX : distance * distance;

    const bool reliableRetry = section->readBool("HasReliableRetry", false);
    isImmediate_ = section->readBool("IsImmediate", false);
    if (reliableRetry) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "MethodDescription::parse: HasReliableRetry is not supported\n");
        return false;
    }

    isMulticast_ = section->readBool("IsMulticast", false);
    if (isMulticast_ && !componentName_.empty()) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "MethodDescription::parse: Method %s is defined as multicast on an entity component. <IsMulticast> "
                "tag is ignored.",
                name());
        isMulticast_ = false;
    }
    if (isMulticast_ && (returnValues || delegate)) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "MethodDescription::parse: Unable to use <Delegate> or <ReturnValues> attribute on a multicast method "
                "%s.\n",
                name());
        return false;
    }

    isAlwaysActive_ = section->readBool("IsAlwaysActive", false);
    if (isAlwaysActive_ && componentName_.empty()) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "MethodDescription::parse: Method %s is defined as always active not on an entity component. "
                "<IsAlwaysActive> tag is ignored.",
                name());
        isAlwaysActive_ = false;
    }
    return memberOk;
}

int MethodDescription::getVarLenHeaderSize() const
{
    return isExposed() && exposedSubMsgID_ != -1 ? 1 : varLenHeaderSize();
}

int MethodDescription::streamSize() const
{
    const int size = args_.streamSize();
    if (size < 0) {
        return -getVarLenHeaderSize();
    }
    if (isExposed() && exposedSubMsgID_ != -1) {
        return -getVarLenHeaderSize();
    }
    return isExposed() && side() == kCell ? size + 4 : size;
}

void MethodDescription::setExposedMsgID(int exposedID, int maxExposed, const std::pair<int, int>* range)
{
    exposedID_ = exposedID;
    if (range == nullptr) {
        return;
    }
    const int first = range->first;
    const int last = range->second;
    const int ranged = last - first + 1;
    const int overflow = maxExposed - ranged;
    const int shared = overflow > 0 ? overflow / 255 + 1 : 0;
    const int direct = ranged - shared;
    if (exposedID < direct) {
        exposedMsgID_ = int16_t(first + exposedID);
        exposedSubMsgID_ = -1;
        return;
    }
    exposedMsgID_ = int16_t(last - shared + 1 + (exposedID - direct) / 256);
    exposedSubMsgID_ = int16_t((exposedID - direct) % 256);
    if (varLenHeaderSize() != 1) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "MethodDescription::setExposedMsgID: VariableLengthHeaderSize value (%u) will be ignored for %s "
                "because a sub-index is required for this method, the default %u-byte(s) header will be used "
                "instead.\n",
                unsigned(varLenHeaderSize()), toString(), 1u);
    }
}

bool MethodDescription::isImplementedBy(const ScriptObject& object) const
{
    ScriptObject target = object;
    if (!componentName_.empty()) {
        target = ScriptObject::steal(PyObject_GetAttrString(object.get(), componentName_.c_str()));
        if (!target) {
            PyErr_Clear();
            return false;
        }
    }
    const bool has = PyObject_HasAttrString(target.get(), name().c_str()) != 0;
    PyErr_Clear();
    return has;
}

ScriptObject MethodDescription::createArgsFromStream(BinaryIStream& stream) const
{
    ScriptDataSink sink;
    const uint32_t sourceId = 0;
    const bool ok = args_.createFromStream(stream, sink, name(), isExposed() && side() == kCell ? &sourceId : nullptr);
    return ok ? sink.result() : ScriptObject();
}

bool MethodDescription::areValidReturnValues(const ScriptObject& values) const
{
    if (returnValues_.checkValid(values, name(), 0)) {
        return true;
    }
    OV_LOGF(Logging::Level::Info, kCategory,
            "MethodDescription::areValidReturnValues: Invalid return values for method %s\n", name());
    ScriptErrorPrint().handleError();
    return false;
}

ScriptObject MethodDescription::createErrorObject(const std::string& errorName, const ScriptObject& args)
{
    const ScriptObject& factory = twoWay().createError;
    if (!factory) {
        return {};
    }
    ScriptObject name = ScriptObject::steal(PyString_FromStringAndSize(errorName.data(), Py_ssize_t(errorName.size())));
    ScriptObject error =
        ScriptObject::steal(PyObject_CallFunctionObjArgs(factory.get(), name.get(), args.get(), nullptr));
    if (!error) {
        ScriptErrorPrint().handleError();
    }
    return error;
}

bool MethodDescription::createResponseFromStream(BinaryIStream& stream, ScriptObject& result) const
{
    const uint8_t status = *static_cast<const uint8_t*>(stream.retrieve(1));
    if (!stream.error() && status == 0) {
        if (hasReturnValues_) {
            if (returnValues_.size() == 0) {
                result = ScriptObject::borrow(Py_None);
            } else {
                ScriptDataSink sink;
                result = returnValues_.createFromStream(stream, sink, name()) ? sink.result() : ScriptObject();
            }
        }
        return false;
    }
    std::string_view errorName;
    std::string_view pickled;
    readPackedString(stream, errorName);
    readPackedString(stream, pickled);
    ScriptObject args = pickled.empty() ? ScriptObject::steal(PyTuple_New(0))
                                        : ScriptObject::steal(Pickler::unpickle(std::string(pickled)));
    result = createErrorObject(std::string(errorName), args);
    return true;
}

namespace {

void addArgs(IMD5Calculator& md5, const char* key, const MethodArgs& args)
{
    if (args.size() == 0) {
        return;
    }
    md5.beginGroup(key, true);
    for (const MethodArgs::Arg& arg : args.args()) {
        md5.beginGroup(arg.name.c_str(), false);
        arg.type->addToMD5(md5, "type");
        md5.endGroup();
    }
    md5.endGroup();
}

} // namespace

void MethodDescription::addToMD5(IMD5Calculator& md5) const
{
    md5.beginGroup(name().c_str(), false);
    if (isForClient() && streamSize() < 0 && varLenHeaderSize() != 1) {
        md5.addUInt32("varLenHeaderSize", uint32_t(varLenHeaderSize()));
    }
    md5.addString("name", name().data(), name().size());
    md5.addUInt8("flags", flags_);
    addArgs(md5, "args", args_);
    addArgs(md5, "returnValues", returnValues_);
    md5.endGroup();
}

} // namespace OV
