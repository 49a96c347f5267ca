// Orvane.vkpIntegration() and PyVKP: what the VK Play launcher handed this
// client, for scripts. An object made under another store is detached and
// reads empty texts.
#include <Python.h>

#include <string>

#include "platform/platformmanager/platform_manager.h"
#include "platform/vkp/vkp.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"

namespace vkp {
namespace {

class PyVKP final : public PyObjectPlus {
public:
    explicit PyVKP(VKP* backend) : PyObjectPlus(&s_type_), backend_(backend) {}

    bool isAvailable() { return backend_ != nullptr; }

    template <std::string (VKP::*Reader)() const>
    static PyObject* read(PyObject* self, void*)
    {
        const VKP* backend = static_cast<PyVKP*>(self)->backend_;
        const std::string value = backend ? (backend->*Reader)() : std::string();
        return PyString_FromStringAndSize(value.data(), static_cast<Py_ssize_t>(value.size()));
    }

    static PyTypeObject s_type_;

private:
    VKP* backend_;
};

PyMethodDef methods[] = {
    {"isAvailable", Script::asCFunction(&Script::pyMethod<&PyVKP::isAvailable, "isAvailable">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {},
};

char kToken[] = "token";
char kUserId[] = "userId";
char kNickName[] = "nickName";
char kLogin[] = "login";
char kAppId[] = "appId";
char kClientId[] = "clientId";

PyGetSetDef attributes[] = {
    {kToken, &PyVKP::read<&VKP::getToken>, &Script::readOnlyAttribute, nullptr, kToken},
    {kUserId, &PyVKP::read<&VKP::getUserId>, &Script::readOnlyAttribute, nullptr, kUserId},
    {kNickName, &PyVKP::read<&VKP::getNickName>, &Script::readOnlyAttribute, nullptr, kNickName},
    {kLogin, &PyVKP::read<&VKP::getLogin>, &Script::readOnlyAttribute, nullptr, kLogin},
    {kAppId, &PyVKP::read<&VKP::getAppId>, &Script::readOnlyAttribute, nullptr, kAppId},
    {kClientId, &PyVKP::read<&VKP::getClientId>, &Script::readOnlyAttribute, nullptr, kClientId},
    {},
};

PyTypeObject PyVKP::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyVKP", sizeof(PyVKP));
    type.tp_methods = methods;
    type.tp_getset = attributes;
    return type;
}();

PyObject* vkpIntegration()
{
    const platform::PlatformManager* manager = platform::PlatformManager::instance();
    return new PyVKP(manager ? manager->backend<VKP>() : nullptr);
}

const Script::ModuleFunction<&vkpIntegration, "vkpIntegration"> vkpIntegrationFunction("Orvane");

} // namespace
} // namespace vkp
