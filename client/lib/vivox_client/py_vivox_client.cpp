#include "vivox_client/py_vivox_client.h"

#include "pyscript/py_module_link.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_data.h"

namespace vivox {

namespace {
VivoxClient* engineClient = nullptr;
} // namespace

void setEngineVivoxClient(VivoxClient* client)
{
    engineClient = client;
}

VivoxClient* engineVivoxClient()
{
    return engineClient;
}

} // namespace vivox

namespace VivoxClientScript {

namespace {

using Script::asCFunction;
using Script::pyMethod;

constexpr int kFlags = METH_VARARGS | METH_KEYWORDS;

PyMethodDef methods[] = {
    {"joinChannel", asCFunction(&pyMethod<&PyVivoxClient::joinChannel, "joinChannel">), kFlags, nullptr},
    {"leaveChannel", asCFunction(&pyMethod<&PyVivoxClient::leaveChannel, "leaveChannel">), kFlags, nullptr},
    {"enableMicrophone", asCFunction(&pyMethod<&PyVivoxClient::enableMicrophone, "enableMicrophone">), kFlags, nullptr},
    {"setLocalMicVolume", asCFunction(&pyMethod<&PyVivoxClient::setLocalMicVolume, "setLocalMicVolume">), kFlags,
     nullptr},
    {"setLocalSpeakerVolume", asCFunction(&pyMethod<&PyVivoxClient::setLocalSpeakerVolume, "setLocalSpeakerVolume">),
     kFlags, nullptr},
    {"getLocalMicVolume", asCFunction(&pyMethod<&PyVivoxClient::getLocalMicVolume, "getLocalMicVolume">), kFlags,
     nullptr},
    {"getLocalSpeakerVolume", asCFunction(&pyMethod<&PyVivoxClient::getLocalSpeakerVolume, "getLocalSpeakerVolume">),
     kFlags, nullptr},
    {"mutePlayer", asCFunction(&pyMethod<&PyVivoxClient::mutePlayer, "mutePlayer">), kFlags, nullptr},
    {"getCaptureDevices", asCFunction(&pyMethod<&PyVivoxClient::getCaptureDevices, "getCaptureDevices">), kFlags,
     nullptr},
    {"setCaptureDevice", asCFunction(&pyMethod<&PyVivoxClient::setCaptureDevice, "setCaptureDevice">), kFlags, nullptr},
    {"refreshCaptureDevices", asCFunction(&pyMethod<&PyVivoxClient::refreshCaptureDevices, "refreshCaptureDevices">),
     kFlags, nullptr},
    {"test", asCFunction(&pyMethod<&PyVivoxClient::test, "test">), kFlags, nullptr},
    {},
};

// No attributes of its own: with no instance dictionary, every assignment
// fails.
PyGetSetDef noAttributes[] = {{}};

// Scripts calling the type get no object and no exception of ours, which the
// interpreter reports as a SystemError.
PyObject* refuseConstruction(PyTypeObject*, PyObject*, PyObject*)
{
    return nullptr;
}

const PyFactoryMethodLink vivoxClientLink("VivoxClient", "VivoxClient", &PyVivoxClient::s_type_);

// Orvane.vivoxClient(): a new script object over the engine client's
// voice-chat client.
PyObject* vivoxClient()
{
    vivox::VivoxClient* client = vivox::engineVivoxClient();
    if (client == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, "vivoxClient: the engine client has no voice-chat client");
        return nullptr;
    }
    return new PyVivoxClient(*client);
}

const Script::ModuleFunction<&vivoxClient, "vivoxClient"> vivoxClientFunction("Orvane");

} // namespace

PyTypeObject PyVivoxClient::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyVivoxClient", sizeof(PyVivoxClient));
    type.tp_methods = methods;
    type.tp_getset = noAttributes;
    type.tp_new = &refuseConstruction;
    return type;
}();

PyVivoxClient::PyVivoxClient(vivox::VivoxClient& client) : PyObjectPlus(&s_type_), client(&client) {}

int32_t PyVivoxClient::joinChannel(const std::string& server, const std::string& userName, const std::string& userToken,
                                   const std::string& channelName, const std::string& channelToken,
                                   const std::string& displayName)
{
    return client->joinChannel(server, userName, userToken, channelName, channelToken, displayName);
}

int32_t PyVivoxClient::leaveChannel()
{
    return client->leaveChannel();
}

int32_t PyVivoxClient::enableMicrophone(bool enabled)
{
    return client->enableMicrophone(enabled);
}

int32_t PyVivoxClient::setLocalMicVolume(int32_t volume)
{
    return client->setLocalMicVolume(volume);
}

int32_t PyVivoxClient::setLocalSpeakerVolume(int32_t volume)
{
    return client->setLocalSpeakerVolume(volume);
}

int32_t PyVivoxClient::getLocalMicVolume()
{
    return client->getLocalMicVolume();
}

int32_t PyVivoxClient::getLocalSpeakerVolume()
{
    return client->getLocalSpeakerVolume();
}

int32_t PyVivoxClient::mutePlayer(const std::string& userName, bool muted)
{
    return client->mutePlayer(userName, muted);
}

PyObject* PyVivoxClient::getCaptureDevices()
{
    ScriptObject devices = ScriptObject::steal(PyDict_New());
    if (!devices) {
        return nullptr;
    }
    for (const auto& [id, name] : client->getCaptureDevices()) {
        ScriptObject key = ScriptObject::steal(Script::getData(id));
        ScriptObject value = ScriptObject::steal(Script::getData(name));
        if (!key || !value || PyDict_SetItem(devices.get(), key.get(), value.get()) != 0) {
            return nullptr;
        }
    }
    return devices.release();
}

int32_t PyVivoxClient::setCaptureDevice(const std::string& deviceId)
{
    return client->setCaptureDevice(deviceId);
}

int32_t PyVivoxClient::refreshCaptureDevices()
{
    return client->refreshCaptureDevices();
}

std::string PyVivoxClient::test()
{
    return client->test();
}

} // namespace VivoxClientScript
