#include "pyscript/py_output_writer.h"

#include <Python.h>
#include <structmember.h>

#include "cstdmf/log.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_data.h"

namespace {

constexpr Logging::SourceLocation printLocation{"", 0, "", "Print"};
constexpr Logging::SourceLocation scriptLocation{"", 0, "", "Script"};

} // namespace

void PyOutputWriter::write(std::string_view text, uint8_t stream)
{
    std::string& buffer = buffers_[stream];
    buffer.append(text);
    if (buffer.empty() || buffer.back() != '\n') {
        return;
    }
    buffer.pop_back();
    // Error output stays at error level so that tracebacks are not lost
    // below the log's threshold.
    if (stream == StandardError) {
        Logging::appLogger().logFormat(scriptLocation, Logging::Level::Error, "{}\n", buffer);
    } else {
        Logging::appLogger().logFormat(printLocation, Logging::Level::Debug, "{}\n", buffer);
    }
    buffer.clear();
}

void PyOutputWriter::sendToLogs(uint8_t stream)
{
    std::string& buffer = buffers_[stream];
    if (buffer.empty()) {
        return;
    }
    if (buffer.back() == '\n') {
        buffer.pop_back();
    }
    const auto level = Logging::Level(1 + 4 * stream);
    size_t start = 0;
    for (;;) {
        const size_t end = buffer.find('\n', start);
        const std::string_view line(buffer.data() + start, (end == std::string::npos ? buffer.size() : end) - start);
        Logging::appLogger().logPrintf(scriptLocation, level, "%s\n", line);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    buffer.clear();
}

namespace {

// sys.stdout or sys.stderr.
class PyOutputStream final : public PyObjectPlus {
public:
    PyOutputStream(SmartPointer<PyOutputWriter> writer, uint8_t stream)
        : PyObjectPlus(&s_type_), writer_(std::move(writer)), stream_(stream)
    {
    }

    static PyObject* py_write(PyObject* self, PyObject* args, PyObject*);
    void flush() { writer_->sendToLogs(stream_); }

    static PyObject* getSoftspace(PyObject* self, void*)
    {
        return PyBool_FromLong(static_cast<PyOutputStream*>(static_cast<PyObjectPlus*>(self))->softspace_);
    }
    static int setSoftspace(PyObject* self, PyObject* value, void*)
    {
        return Script::setData(value, static_cast<PyOutputStream*>(static_cast<PyObjectPlus*>(self))->softspace_,
                               "softspace");
    }

    static PyTypeObject s_type_;

private:
    SmartPointer<PyOutputWriter> writer_;
    const uint8_t stream_;
    bool softspace_ = false;
};

PyObject* PyOutputStream::py_write(PyObject* self, PyObject* args, PyObject*)
{
    const char* text = nullptr;
    Py_ssize_t length = 0;
    if (!PyArg_ParseTuple(args, "s#", &text, &length)) {
        OV_LOG_TEXT(Logging::Level::Error, "Script", "PyOutputStream::py_write: Bad args\n");
        return nullptr;
    }
    auto* stream = static_cast<PyOutputStream*>(static_cast<PyObjectPlus*>(self));
    const std::string_view bytes(text, size_t(length));
    if (bytes.find('\0') == std::string_view::npos) {
        stream->writer_->write(bytes, stream->stream_);
    } else {
        PyObject* representation = PyObject_Repr(PyTuple_GET_ITEM(args, 0));
        if (representation == nullptr) {
            return nullptr;
        }
        stream->writer_->write({PyString_AS_STRING(representation), size_t(PyString_GET_SIZE(representation))},
                               stream->stream_);
        Py_DECREF(representation);
    }
    Py_RETURN_NONE;
}

PyMethodDef streamMethods[] = {
    {"write", Script::asCFunction(&PyOutputStream::py_write), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"flush", Script::asCFunction(&Script::pyMethod<&PyOutputStream::flush, "flush", "Script">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

char softspaceName[] = "softspace";
PyGetSetDef streamAttributes[] = {
    {softspaceName, &PyOutputStream::getSoftspace, &PyOutputStream::setSoftspace, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject PyOutputStream::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyOutputStream", sizeof(PyOutputStream));
    type.tp_methods = streamMethods;
    type.tp_getset = streamAttributes;
    return type;
}();

} // namespace

void PyOutputWriter::installStreams(const SmartPointer<PyOutputWriter>& writer)
{
    PyObject* output = new PyOutputStream(writer, StandardOutput);
    PyObject* error = new PyOutputStream(writer, StandardError);
    PySys_SetObject(const_cast<char*>("stdout"), output);
    PySys_SetObject(const_cast<char*>("stderr"), error);
    Py_DECREF(output);
    Py_DECREF(error);
}
