// Orvane.winStoreSystem() and PyWinStoreSystem: Microsoft Store sign-in,
// products, purchases, receipts and fulfilment for scripts. Answers come back
// through the callables the requests gave, one call each, during the
// back-end's tick. An object made under another store, or kept past the
// back-end's fini, is detached and starts nothing.
#include <Python.h>

#include <memory>
#include <string>
#include <utility>

#include "cstdmf/string_conversion.h"
#include "platform/platformmanager/platform_manager.h"
#include "platform/zuwinstore/stelmar.h"
#include "platform/zuwinstore/win_store_system.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_object.h"

namespace winstore_script {

// A callable argument: any script value; None leaves the request's slot
// empty.
struct CallableArgument {
    PyObject* object = nullptr;
};
inline int setData(PyObject* object, CallableArgument& value, const char*)
{
    value.object = object == Py_None ? nullptr : object;
    return 0;
}

// A callable that must be there: None is refused.
struct RequiredCallableArgument {
    PyObject* object = nullptr;
};
inline int setData(PyObject* object, RequiredCallableArgument& value, const char* name)
{
    if (object == Py_None) {
        PyErr_Format(PyExc_TypeError, "%s cannot be %s", name, "None");
        return -1;
    }
    value.object = object;
    return 0;
}

} // namespace winstore_script

template <>
struct Script::TypeName<winstore_script::CallableArgument> {
    static constexpr const char* value = "PyObjectPtr";
};
template <>
struct Script::TypeName<winstore_script::RequiredCallableArgument> {
    static constexpr const char* value = "PyObjectPtr";
};

namespace winstore_script {
namespace {

// A held callable is released only while the interpreter runs: the back-end
// may outlive it at exit.
void drop(ScriptObject& callable)
{
    if (Py_IsInitialized()) {
        callable.reset();
    } else {
        callable.release();
    }
}

// Calls `callable` with the tuple `args` (a new reference); a script error it
// raises is printed and goes no further.
void answer(const ScriptObject& callable, PyObject* args)
{
    const ScriptArgs arguments = ScriptArgs::steal(args);
    if (!args) {
        ScriptErrorPrint().handleError();
        return;
    }
    callable.callFunction(arguments, ScriptErrorPrint());
}

class ResponseHandler final : public WinStoreSystem::IResponseHandler {
public:
    enum Slot { IdKey, Purchase, ProductList, Receipt, MatchUsers, SlotCount };

    void install(Slot slot, PyObject* callable) { slots_[slot] = ScriptObject::borrow(callable); }
    void cancelAll()
    {
        for (const Slot slot : {ProductList, Purchase, Receipt, IdKey, MatchUsers}) {
            drop(slots_[slot]);
        }
    }

    void onGenerateWinStoreIdKey(uint32_t status, int32_t value, const std::string& text) override
    {
        fire(IdKey,
             [&] { return Py_BuildValue("(Iis#)", status, value, text.data(), static_cast<Py_ssize_t>(text.size())); });
    }
    void onPurchaseProduct(int32_t status) override
    {
        fire(Purchase, [&] { return Py_BuildValue("(i)", status); });
    }
    void onProductList(int32_t status, const std::vector<std::string>& products) override
    {
        fire(ProductList, [&]() -> PyObject* {
            PyObject* list = PyList_New(static_cast<Py_ssize_t>(products.size()));
            for (size_t i = 0; list && i < products.size(); ++i) {
                PyList_SET_ITEM(
                    list, i,
                    PyString_FromStringAndSize(products[i].data(), static_cast<Py_ssize_t>(products[i].size())));
            }
            return list ? Py_BuildValue("(iN)", status, list) : nullptr;
        });
    }
    void onSendReceipt(uint32_t status, int32_t value, const std::string& first, const std::string& second) override
    {
        fire(Receipt, [&] {
            return Py_BuildValue("(Iis#s#)", status, value, first.data(), static_cast<Py_ssize_t>(first.size()),
                                 second.data(), static_cast<Py_ssize_t>(second.size()));
        });
    }
    void onMatchUsers(bool matched) override
    {
        fire(MatchUsers, [&] { return Py_BuildValue("(N)", PyBool_FromLong(matched)); });
    }

    ~ResponseHandler() override
    {
        for (const Slot slot : {MatchUsers, Receipt, ProductList, Purchase, IdKey}) {
            drop(slots_[slot]);
        }
    }

private:
    // The slot is emptied before the call, so that a request the callable
    // starts keeps its own callable.
    template <class BuildArguments>
    void fire(Slot slot, BuildArguments build)
    {
        ScriptObject callable = std::exchange(slots_[slot], ScriptObject());
        if (callable) {
            answer(callable, build());
        }
    }

    ScriptObject slots_[SlotCount];
};

class SignInDelegate final : public WinStoreSystem::ISignInCallback {
public:
    explicit SignInDelegate(PyObject* callable) : callable_(ScriptObject::borrow(callable)) {}
    ~SignInDelegate() override { drop(callable_); }
    void onSignIn(const WinStoreSystem::SignInResult& result) override
    {
        PyObject* dictionary =
            result.status == 0
                ? Py_BuildValue("{s:i,s:s#,s:s#}", "status", result.status, "auth_token", result.authToken.data(),
                                static_cast<Py_ssize_t>(result.authToken.size()), "user", result.user.data(),
                                static_cast<Py_ssize_t>(result.user.size()))
                : Py_BuildValue("{s:i}", "status", result.status);
        answer(callable_, dictionary ? Py_BuildValue("(N)", dictionary) : nullptr);
        drop(callable_);
    }

private:
    ScriptObject callable_;
};

class SignOutDelegate final : public WinStoreSystem::ISignOutCallback {
public:
    explicit SignOutDelegate(PyObject* callable) : callable_(ScriptObject::borrow(callable)) {}
    ~SignOutDelegate() override { drop(callable_); }
    void onSignOut(int32_t status) override
    {
        answer(callable_, Py_BuildValue("({s:i})", "status", status));
        drop(callable_);
    }

private:
    ScriptObject callable_;
};

// The published manager's Microsoft Store back-end, while it runs.
WinStoreSystem* liveSystem()
{
    const platform::PlatformManager* manager = platform::PlatformManager::instance();
    WinStoreSystem* system = manager ? manager->backend<WinStoreSystem>() : nullptr;
    return system && !system->finished() ? system : nullptr;
}

class PyWinStoreSystem final : public PyObjectPlus {
public:
    explicit PyWinStoreSystem(WinStoreSystem* system) : PyObjectPlus(&s_type_), system_(system) {}

    bool isWinStoreAvailable()
    {
        const WinStoreSystem* s = system();
        return s && s->packaged;
    }

    void signIn(RequiredCallableArgument callable, const std::string& text)
    {
        if (WinStoreSystem* s = system()) {
            s->signIn(std::make_unique<SignInDelegate>(callable.object), text);
        }
    }

    void signOut(RequiredCallableArgument callable)
    {
        if (WinStoreSystem* s = system()) {
            s->signOut(std::make_unique<SignOutDelegate>(callable.object));
        }
    }

    uint32_t generateWinStoreIdKey(CallableArgument callable, const std::string& text)
    {
        WinStoreSystem* s = install(ResponseHandler::IdKey, callable);
        return s ? s->generateWinStoreIdKey(text) : WinStoreSystem::kFinished;
    }

    int getProductList(CallableArgument callable)
    {
        if (WinStoreSystem* s = install(ResponseHandler::ProductList, callable)) {
            s->getProductList();
        }
        return 0;
    }

    uint32_t purchaseProduct(CallableArgument callable, const std::string& product)
    {
        WinStoreSystem* s = install(ResponseHandler::Purchase, callable);
        return s ? s->purchaseProduct(product) : WinStoreSystem::kFinished;
    }

    bool fulfillAll(const std::string& text)
    {
        const WinStoreSystem* s = system();
        if (!s) {
            return false;
        }
        std::u16string wide;
        ov_utf8ToWideString(text, wide);
        return stelmar::UWP_Debug_FulfillAll(s->storeContext, wide.c_str()) == 0;
    }

    bool isUserLoggedIn() { return system() && stelmar::UWP_IsUserLoggedIn(); }

    std::string getUserRegion()
    {
        WinStoreSystem* s = system();
        return s ? s->getUserRegion() : std::string();
    }

    uint32_t sendReceipt(CallableArgument callable, const std::string& a, const std::string& b, const std::string& c,
                         const std::string& d, const std::string& e)
    {
        WinStoreSystem* s = install(ResponseHandler::Receipt, callable);
        return s ? s->sendReceipt(a, b, c, d, e) : WinStoreSystem::kFinished;
    }

    void setMicroStoreUrl(const std::u16string& first, const std::u16string& second)
    {
        if (const WinStoreSystem* s = system()) {
            stelmar::UWP_SetMicroStoreUrl(s->storeContext, first.c_str(), second.c_str());
        }
    }

    uint32_t fulfillLocked(const std::string& first, const std::string& second)
    {
        WinStoreSystem* s = system();
        return s ? s->fulfillLocked(first, second) : WinStoreSystem::kFinished;
    }

    void cancelAllRequests()
    {
        if (ResponseHandler* handler = handlerOf(system())) {
            handler->cancelAll();
        }
    }

    void matchUsersAsync(CallableArgument callable)
    {
        if (const WinStoreSystem* s = install(ResponseHandler::MatchUsers, callable)) {
            stelmar::UWP_MatchUsersAsync(s->storeContext, &WinStoreSystem::matchUsersCallback);
        }
    }

    int32_t lastStoreErrorInfo()
    {
        const WinStoreSystem* s = system();
        return s ? stelmar::UWP_LastStoreErrorInfo(s->storeContext) : stelmar::kUnavailable;
    }

    static ResponseHandler* handlerOf(const WinStoreSystem* s)
    {
        return s ? dynamic_cast<ResponseHandler*>(s->responseHandler.get()) : nullptr;
    }

    static PyTypeObject s_type_;

private:
    // The back-end this object was made under, while it is still the
    // published, running one.
    WinStoreSystem* system() const { return system_ && liveSystem() == system_ ? system_ : nullptr; }

    // Fills the request's slot before the request starts, whatever it gives.
    WinStoreSystem* install(ResponseHandler::Slot slot, CallableArgument callable)
    {
        WinStoreSystem* s = system();
        if (ResponseHandler* handler = handlerOf(s)) {
            handler->install(slot, callable.object);
        }
        return s;
    }

    WinStoreSystem* system_;
};

PyMethodDef methods[] = {
    Script::methodDef<&PyWinStoreSystem::isWinStoreAvailable, "isWinStoreAvailable">(),
    Script::methodDef<&PyWinStoreSystem::signIn, "signIn">(),
    Script::methodDef<&PyWinStoreSystem::signOut, "signOut">(),
    Script::methodDef<&PyWinStoreSystem::generateWinStoreIdKey, "generateWinStoreIdKey">(),
    Script::methodDef<&PyWinStoreSystem::getProductList, "getProductList">(),
    Script::methodDef<&PyWinStoreSystem::purchaseProduct, "purchaseProduct">(),
    Script::methodDef<&PyWinStoreSystem::fulfillAll, "fulfillAll">(),
    Script::methodDef<&PyWinStoreSystem::isUserLoggedIn, "isUserLoggedIn">(),
    Script::methodDef<&PyWinStoreSystem::getUserRegion, "getUserRegion">(),
    Script::methodDef<&PyWinStoreSystem::sendReceipt, "sendReceipt">(),
    Script::methodDef<&PyWinStoreSystem::setMicroStoreUrl, "setMicroStoreUrl">(),
    Script::methodDef<&PyWinStoreSystem::fulfillLocked, "fulfillLocked">(),
    Script::methodDef<&PyWinStoreSystem::cancelAllRequests, "cancelAllRequests">(),
    Script::methodDef<&PyWinStoreSystem::matchUsersAsync, "matchUsersAsync">(),
    Script::methodDef<&PyWinStoreSystem::lastStoreErrorInfo, "lastStoreErrorInfo">(),
    {},
};

PyTypeObject PyWinStoreSystem::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyWinStoreSystem", sizeof(PyWinStoreSystem));
    type.tp_methods = methods;
    return type;
}();

// Every object of a back-end shares its one response handler.
PyObject* winStoreSystem()
{
    WinStoreSystem* system = liveSystem();
    if (system && !system->responseHandler) {
        system->responseHandler = std::make_unique<ResponseHandler>();
    }
    return new PyWinStoreSystem(system);
}

const Script::ModuleFunction<&winStoreSystem, "winStoreSystem"> winStoreSystemFunction("Orvane");

template <int Value>
PyObject* constant()
{
    return PyInt_FromLong(Value);
}

const PyModuleResultLink successLink("Orvane", "WIN_STORE_ACCOUNT_RESPONSE_SUCCESS", &constant<0>);
const PyModuleResultLink declinedLink("Orvane", "WIN_STORE_ACCOUNT_RESPONSE_DECLINED", &constant<1>);
const PyModuleResultLink cancelLink("Orvane", "WIN_STORE_ACCOUNT_RESPONSE_CANCEL", &constant<2>);
const PyModuleResultLink failLink("Orvane", "WIN_STORE_ACCOUNT_RESPONSE_FAIL", &constant<3>);
const PyModuleResultLink internalErrorLink("Orvane", "WIN_STORE_ACCOUNT_RESPONSE_INTERNAL_ERROR", &constant<255>);

} // namespace
} // namespace winstore_script
