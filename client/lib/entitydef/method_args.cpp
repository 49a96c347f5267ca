#include "entitydef/method_args.h"

#include <Python.h>

#include <set>

#include "cstdmf/binary_istream.h"
#include "cstdmf/log.h"
#include "entitydef/data_sink.h"
#include "entitydef/data_source.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_data_source.h"

namespace OV {

bool MethodArgs::parse(DataSectionPtr section, bool argTagsOnly)
{
    args_.clear();
    streamSize_ = 0;
    std::set<std::string> seen;
    for (DataSectionPtr child : *section) {
        const std::string tag = child->sectionName();
        if (argTagsOnly && tag != "Arg") {
            continue;
        }
        DataTypePtr type = DataType::buildDataType(child);
        if (!type) {
            OV_LOGF(Logging::Level::Error, "Other", "MethodArgs::parse: Return type #%zu is invalid\n", args_.size());
            args_.clear();
            return false;
        }
        std::string name;
        if (!argTagsOnly) {
            name = tag;
            if (!seen.insert(name).second) {
                OV_LOGF(Logging::Level::Error, "Other", "MethodArgs::parse: Duplicate argument name '%s'\n", name);
                if (name != "Arg") {
                    return false;
                }
            }
        }
        if (streamSize_ != -1) {
            const int size = type->fixedStreamSize();
            streamSize_ = size == -1 ? -1 : streamSize_ + size;
        }
        args_.push_back({std::move(name), std::move(type)});
    }
    return true;
}

namespace {

// The printable form of a value; false (the error cleared) when str()
// itself raises.
bool printable(PyObject* value, std::string& text)
{
    ScriptObject printed = ScriptObject::steal(PyObject_Str(value));
    if (!printed || !PyString_Check(printed.get())) {
        PyErr_Clear();
        return false;
    }
    text = PyString_AS_STRING(printed.get());
    return true;
}

} // namespace

bool MethodArgs::checkValid(const ScriptObject& args, const std::string& methodName, int implicitCount) const
{
    PyObject* tuple = args.get();
    if (tuple == nullptr || !PyTuple_Check(tuple)) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "MethodArgs::checkValid: args is not a tuple\n");
        PyErr_SetString(PyExc_SystemError, "MethodArgs::checkValid: not passed a tuple!");
        return false;
    }
    const Py_ssize_t expected = implicitCount + Py_ssize_t(args_.size());
    const Py_ssize_t given = PyTuple_GET_SIZE(tuple);
    if (given != expected) {
        PyErr_Format(PyExc_TypeError, "Method %s requires exactly %d argument%s; %d given", methodName.c_str(),
                     int(expected), expected == 1 ? "" : "s", int(given));
        return false;
    }
    if (implicitCount == 1) {
        PyObject* first = PyTuple_GET_ITEM(tuple, 0);
        bool ok = first == Py_None || PyInt_Check(first);
        if (!ok) {
            ScriptObject id = ScriptObject::steal(PyObject_GetAttrString(first, "id"));
            ok = id && PyInt_Check(id.get());
            PyErr_Clear();
        }
        if (!ok) {
            PyErr_Format(PyExc_TypeError,
                         "Method %s requires None, an id, or an object with an id as its first argument",
                         methodName.c_str());
            return false;
        }
    }
    for (size_t i = 0; i < args_.size(); ++i) {
        PyObject* value = PyTuple_GET_ITEM(tuple, Py_ssize_t(i) + implicitCount);
        const DataType& type = *args_[i].type;
        if (type.isSameType(ScriptObject::borrow(value))) {
            continue;
        }
        ScriptDataSink sink;
        const bool hasDefault = type.getDefaultValue(sink);
        ScriptObject defaultValue = sink.result();
        std::string text;
        if (hasDefault && defaultValue && Py_TYPE(defaultValue.get()) == Py_TYPE(value) && printable(value, text)) {
            PyErr_Format(PyExc_TypeError, "Method %s, argument %d: Expected %s, got value %s", methodName.c_str(),
                         int(i + 1), type.typeName().c_str(), text.c_str());
        } else {
            PyErr_Format(PyExc_TypeError, "Method %s, argument %d: Expected %s, %s found", methodName.c_str(),
                         int(i + 1), type.typeName().c_str(), Py_TYPE(value)->tp_name);
        }
        return false;
    }
    return true;
}

bool MethodArgs::addToStream(DataSource& source, BinaryOStream& stream) const
{
    if (args_.empty()) {
        return true;
    }
    size_t count = 0;
    bool ok = source.beginSequence(count);
    if (!ok) {
        count = 0;
    } else if (count == 0) {
        count = args_.size();
    }
    for (size_t i = 0; i < args_.size(); ++i) {
        const DataType& type = *args_[i].type;
        if (i < count) {
            const char* failed = nullptr;
            if (!source.enterItem(i)) {
                failed = "MethodArgs::addToStream: enterItem failed for arg %zu.\n";
            }
            if (!type.addToStream(source, stream, false) && failed == nullptr) {
                failed = "MethodArgs::addToStream: addToStream failed for arg %zu.\n";
            }
            if (!source.leaveItem() && failed == nullptr) {
                failed = "MethodArgs::addToStream: leaveItem failed for arg %zu.\n";
            }
            if (failed != nullptr) {
                if (ok) {
                    OV_LOGF(Logging::Level::Error, "Other", failed, i);
                }
                ok = false;
            }
            continue;
        }
        ScriptDataSink sink;
        type.getDefaultValue(sink);
        ScriptDataSource defaults(sink.result());
        type.addToStream(defaults, stream, false);
        if (ok) {
            OV_LOG_TEXT(Logging::Level::Error, "Other", "MethodArgs::addToStream: Insufficient argument values.\n");
        }
        ok = false;
    }
    return ok;
}

bool MethodArgs::createFromStream(BinaryIStream& stream, DataSink& sink, const std::string& methodName,
                                  const uint32_t* sourceEntityId) const
{
    const size_t implicit = sourceEntityId != nullptr ? 1 : 0;
    sink.beginTuple(nullptr, args_.size() + implicit);
    if (sourceEntityId != nullptr && !(sink.enterItem(0) && sink.write(int32_t(*sourceEntityId)) && sink.leaveItem())) {
        OV_LOGF(Logging::Level::Error, "Other",
                "MethodArgs::createFromStream: Failed to write implicit source Entity ID for method %s from the "
                "stream.\n",
                methodName);
        return false;
    }
    for (size_t i = 0; i < args_.size(); ++i) {
        if (!sink.enterItem(i + implicit)) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "MethodArgs::createFromStream: Failed to enter argument %d for method %s.\n", int(i), methodName);
            return false;
        }
        if (!args_[i].type->createFromStream(stream, sink, false) || stream.error()) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "MethodArgs::createFromStream: Failed to get arg %d (of type %s) for method %s from the stream.\n",
                    int(i), args_[i].type->typeName(), methodName);
            return false;
        }
        if (!sink.leaveItem()) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "MethodArgs::createFromStream: Failed to leave argument %d for method %s.\n", int(i), methodName);
            return false;
        }
    }
    if (stream.remainingLength() > 0) {
        OV_LOGF(Logging::Level::Error, "Other",
                "MethodArgs::createFromStream: CHEAT: Data still remains on stream after all args have been "
                "streamed off! (%d bytes remaining)\n",
                stream.remainingLength());
        return false;
    }
    return true;
}

ScriptObject MethodArgs::mergeKeywordArgs(const ScriptObject& args, const ScriptObject& keywords) const
{
    const Py_ssize_t positional = PyTuple_GET_SIZE(args.get());
    const Py_ssize_t given = positional + PyDict_Size(keywords.get());
    const Py_ssize_t declared = Py_ssize_t(args_.size());
    if (given != declared) {
        PyErr_Format(PyExc_TypeError, "Method takes exactly %zd argument%s (%zd given)", declared,
                     declared == 1 ? "" : "s", given);
        return {};
    }
    ScriptObject merged = ScriptObject::steal(PyTuple_New(declared));
    for (Py_ssize_t i = 0; i < positional; ++i) {
        PyObject* value = PyTuple_GET_ITEM(args.get(), i);
        Py_INCREF(value);
        PyTuple_SET_ITEM(merged.get(), i, value);
    }
    for (Py_ssize_t i = positional; i < declared; ++i) {
        const std::string& name = args_[size_t(i)].name;
        PyObject* value = PyDict_GetItemString(keywords.get(), name.c_str());
        if (value == nullptr) {
            PyErr_Format(PyExc_TypeError, "Failed to find argument '%s'", name.c_str());
            return {};
        }
        Py_INCREF(value);
        PyTuple_SET_ITEM(merged.get(), i, value);
    }
    return merged;
}

bool operator==(const MethodArgs& a, const MethodArgs& b)
{
    if (a.streamSize_ != b.streamSize_ || a.args_.size() != b.args_.size()) {
        return false;
    }
    for (size_t i = 0; i < a.args_.size(); ++i) {
        if (a.args_[i].name != b.args_[i].name || a.args_[i].type != b.args_[i].type) {
            return false;
        }
    }
    return true;
}

} // namespace OV
