// Orvane.Zuc() and PyZUC: the game center's user, realms and authentication
// tokens for scripts. An object made under another store has no back-end and
// answers None, False, empty texts or -2.
#include <Python.h>

#include <string>

#include "cstdmf/string_conversion.h"
#include "platform/kpz_api_helper.h"
#include "platform/platformmanager/platform_manager.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"

namespace kpz {
namespace {

// {"token": text, "hox_id": account id}
PyObject* tokenDictionary(const TokenInfo& info)
{
    std::string token;
    ov_wideToUtf8String(info.token, token);
    return Py_BuildValue("{s:s#,s:N}", "token", token.data(), static_cast<Py_ssize_t>(token.size()), "hox_id",
                         Script::getData(static_cast<int64_t>(info.accountId)));
}

class PyZUC final : public PyObjectPlus {
public:
    explicit PyZUC(KPZApiHelper* helper) : PyObjectPlus(&s_type_), helper_(helper) {}

    bool isUserLoggedIn()
    {
        const KPZApiHelper* h = helper();
        return h && h->isInitialised() && h->prepare(kUserLoggedIn);
    }

    PyObject* getUserName()
    {
        const KPZApiHelper* h = helper();
        const std::u16string name = h ? h->getUserName() : std::u16string();
        return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(name.data()),
                                     static_cast<Py_ssize_t>(name.size() * 2), nullptr, nullptr);
    }

    PyObject* getToken2()
    {
        KPZApiHelper* h = helper();
        if (!h) {
            Py_RETURN_NONE;
        }
        return tokenDictionary(h->getRememberMeToken());
    }

    void setToken2(const std::u16string& token)
    {
        if (KPZApiHelper* h = helper()) {
            h->setRememberMeToken(token);
        }
    }

    PyObject* generateAuthToken()
    {
        KPZApiHelper* h = helper();
        if (!h) {
            Py_RETURN_NONE;
        }
        return tokenDictionary(h->generateAuthToken());
    }

    bool generateAuthTokenAsync()
    {
        KPZApiHelper* h = helper();
        return h && h->requestAuthTokenAsync();
    }

    int getAsyncStatus()
    {
        const KPZApiHelper* h = helper();
        return h ? h->asyncStatus() : KPZApiHelper::NoAnswer;
    }

    PyObject* fetchAsyncToken()
    {
        const KPZApiHelper* h = helper();
        if (!h) {
            Py_RETURN_NONE;
        }
        return tokenDictionary(h->fetchAsyncToken());
    }

    static PyTypeObject s_type_;

private:
    // The back-end this object was made under, while it is still the
    // published one.
    KPZApiHelper* helper() const
    {
        const platform::PlatformManager* manager = platform::PlatformManager::instance();
        return helper_ && manager && manager->backend<KPZApiHelper>() == helper_ ? helper_ : nullptr;
    }

    KPZApiHelper* helper_;
};

PyMethodDef methods[] = {
    Script::methodDef<&PyZUC::isUserLoggedIn, "isUserLoggedIn">(),
    Script::methodDef<&PyZUC::getUserName, "getUserName">(),
    Script::methodDef<&PyZUC::getToken2, "getToken2">(),
    Script::methodDef<&PyZUC::setToken2, "setToken2">(),
    Script::methodDef<&PyZUC::generateAuthToken, "generateAuthToken">(),
    Script::methodDef<&PyZUC::generateAuthTokenAsync, "generateAuthTokenAsync">(),
    Script::methodDef<&PyZUC::getAsyncStatus, "getAsyncStatus">(),
    Script::methodDef<&PyZUC::fetchAsyncToken, "fetchAsyncToken">(),
    {},
};

PyTypeObject PyZUC::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyZUC", sizeof(PyZUC));
    type.tp_methods = methods;
    return type;
}();

const PyFactoryMethodLink typeLink("Orvane", "ZUC", &PyZUC::s_type_);

PyObject* zuc()
{
    const platform::PlatformManager* manager = platform::PlatformManager::instance();
    return new PyZUC(manager ? manager->backend<KPZApiHelper>() : nullptr);
}

const Script::ModuleFunction<&zuc, "Zuc"> zucFunction("Orvane");

} // namespace
} // namespace kpz
