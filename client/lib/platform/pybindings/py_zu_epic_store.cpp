// Orvane.zuEpicStore() and PyZUEpicStore: Epic sign-in, offers, checkout,
// achievements and statistics for scripts. Answers come back through the
// callables the requests gave, one call each, during the back-end's tick. An
// object made under another store, or kept past the back-end's fini, is
// detached and starts nothing.
#include <Python.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/platformmanager/platform_manager.h"
#include "platform/zueos/zu_epic_store.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_object.h"

namespace zueos {

// A callable argument; None is refused.
struct CallableArgument {
    PyObject* object = nullptr;
};
inline int setData(PyObject* object, CallableArgument& value, const char* name)
{
    if (object == Py_None) {
        PyErr_Format(PyExc_TypeError, "%s cannot be %s", name, "None");
        return -1;
    }
    value.object = object;
    return 0;
}

struct AmountArgument {
    int32_t value = 0;
};
inline int setData(PyObject* object, AmountArgument& value, const char* name)
{
    return Script::setData(object, value.value, name);
}

} // namespace zueos

template <>
struct Script::TypeName<zueos::CallableArgument> {
    static constexpr const char* value = "ScriptObject";
};
template <>
struct Script::TypeName<zueos::AmountArgument> {
    static constexpr const char* value = "int32_t";
};

namespace zueos {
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

class PythonCallbackHandler final : public ZUEpicStore::ICallbackHandler {
public:
    enum Slot { Login, Logout, Offers, Checkout, SlotCount };

    void install(Slot slot, PyObject* callable) { slots_[slot] = ScriptObject::borrow(callable); }
    void cancelAll()
    {
        for (const Slot slot : {Login, Logout, Checkout, Offers}) {
            drop(slots_[slot]);
        }
    }

    void onLogin(int status, const std::string& id) override
    {
        fire(Login, Py_BuildValue("(is#)", status, id.data(), static_cast<Py_ssize_t>(id.size())));
    }
    void onLogout(int status) override { fire(Logout, Py_BuildValue("(i)", status)); }
    void onQueryOffers(int status, const std::string& offers) override
    {
        fire(Offers, Py_BuildValue("(is#)", status, offers.data(), static_cast<Py_ssize_t>(offers.size())));
    }
    void onCheckout(int status, const std::string& transaction) override
    {
        fire(Checkout, Py_BuildValue("(is#)", status, transaction.data(), static_cast<Py_ssize_t>(transaction.size())));
    }

    ~PythonCallbackHandler() override
    {
        for (const Slot slot : {Checkout, Offers, Logout, Login}) {
            drop(slots_[slot]);
        }
    }

private:
    // The slot is emptied before the call, so that a request the callable
    // starts keeps its own callable.
    void fire(Slot slot, PyObject* args)
    {
        const ScriptArgs arguments = ScriptArgs::steal(args);
        ScriptObject callable = std::exchange(slots_[slot], ScriptObject());
        if (!callable) {
            return;
        }
        if (!args) {
            ScriptErrorPrint().handleError();
            return;
        }
        callable.callFunction(arguments, ScriptErrorPrint());
    }

    ScriptObject slots_[SlotCount];
};

// The published manager's Epic back-end, while it runs.
ZUEpicStore* liveStore()
{
    const platform::PlatformManager* manager = platform::PlatformManager::instance();
    ZUEpicStore* store = manager ? manager->backend<ZUEpicStore>() : nullptr;
    return store && store->running() ? store : nullptr;
}

class PyZUEpicStore final : public PyObjectPlus {
public:
    explicit PyZUEpicStore(ZUEpicStore* store) : PyObjectPlus(&s_type_), store_(store) {}

    std::string getClientCredentialsId() { return clientCredentialsId(); }

    void logIn(CallableArgument callable)
    {
        if (ZUEpicStore* s = install(PythonCallbackHandler::Login, callable)) {
            s->logIn();
        }
    }

    void logOut(CallableArgument callable)
    {
        if (ZUEpicStore* s = install(PythonCallbackHandler::Logout, callable)) {
            s->logOut();
        }
    }

    PyObject* fetchAuthToken()
    {
        ZUEpicStore* s = store();
        const ZUEpicStore::AuthToken token = s ? s->fetchAuthToken() : ZUEpicStore::AuthToken{};
        return Py_BuildValue("{s:i,s:s#}", "status", token.status, "token", token.token.data(),
                             static_cast<Py_ssize_t>(token.token.size()));
    }

    std::string getDisplayName()
    {
        const ZUEpicStore* s = store();
        return s ? s->getUserName() : std::string();
    }

    std::string getEpicAccountId()
    {
        const ZUEpicStore* s = store();
        return s ? s->getEpicAccountId() : std::string();
    }

    void queryOffers(CallableArgument callable)
    {
        if (ZUEpicStore* s = install(PythonCallbackHandler::Offers, callable)) {
            s->queryOffers();
        }
    }

    void checkout(const std::string& offerId, CallableArgument callable)
    {
        if (ZUEpicStore* s = install(PythonCallbackHandler::Checkout, callable)) {
            s->checkout(offerId);
        }
    }

    void cancelAllCallbacks()
    {
        if (PythonCallbackHandler* handler = handlerOf(store())) {
            handler->cancelAll();
        }
    }

    bool isAvailable() { return store() != nullptr; }

    bool unlockAchievement(const std::string& id)
    {
        ZUEpicStore* s = store();
        return s && s->unlockAchievement(id);
    }

    PyObject* getAchievement(const std::string& id)
    {
        ZUEpicStore* s = store();
        const auto [read, unlocked] = s ? s->getAchievement(id) : std::pair(false, false);
        return Py_BuildValue("(NN)", PyBool_FromLong(read), PyBool_FromLong(unlocked));
    }

    bool ingestStat(const std::string& name, AmountArgument amount)
    {
        ZUEpicStore* s = store();
        return s && s->ingestStat(name, amount.value);
    }

    PyObject* getStat(const std::string& name)
    {
        ZUEpicStore* s = store();
        const std::optional<int32_t> value = s ? s->getStat(name) : std::nullopt;
        if (!value) {
            Py_RETURN_NONE;
        }
        return PyInt_FromLong(*value);
    }

    static PythonCallbackHandler* handlerOf(const ZUEpicStore* s)
    {
        return s ? dynamic_cast<PythonCallbackHandler*>(s->callbackHandler()) : nullptr;
    }

    static PyTypeObject s_type_;

private:
    // The back-end this object was made under, while it is still the
    // published, running one.
    ZUEpicStore* store() const { return store_ && liveStore() == store_ ? store_ : nullptr; }

    // Fills the request's slot before the request starts.
    ZUEpicStore* install(PythonCallbackHandler::Slot slot, CallableArgument callable)
    {
        ZUEpicStore* s = store();
        if (PythonCallbackHandler* handler = handlerOf(s)) {
            handler->install(slot, callable.object);
        }
        return s;
    }

    ZUEpicStore* store_;
};

PyMethodDef methods[] = {
    Script::methodDef<&PyZUEpicStore::getClientCredentialsId, "getClientCredentialsId">(),
    Script::methodDef<&PyZUEpicStore::logIn, "logIn">(),
    Script::methodDef<&PyZUEpicStore::logOut, "logOut">(),
    Script::methodDef<&PyZUEpicStore::fetchAuthToken, "fetchAuthToken">(),
    Script::methodDef<&PyZUEpicStore::getDisplayName, "getDisplayName">(),
    Script::methodDef<&PyZUEpicStore::getEpicAccountId, "getEpicAccountId">(),
    Script::methodDef<&PyZUEpicStore::queryOffers, "queryOffers">(),
    Script::methodDef<&PyZUEpicStore::checkout, "checkout">(),
    Script::methodDef<&PyZUEpicStore::cancelAllCallbacks, "cancelAllCallbacks">(),
    Script::methodDef<&PyZUEpicStore::isAvailable, "isAvailable">(),
    Script::methodDef<&PyZUEpicStore::unlockAchievement, "unlockAchievement">(),
    Script::methodDef<&PyZUEpicStore::getAchievement, "getAchievement">(),
    Script::methodDef<&PyZUEpicStore::ingestStat, "ingestStat">(),
    Script::methodDef<&PyZUEpicStore::getStat, "getStat">(),
    {},
};

PyTypeObject PyZUEpicStore::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyZUEpicStore", sizeof(PyZUEpicStore));
    type.tp_methods = methods;
    return type;
}();

// Every object of a back-end shares its one result handler.
PyObject* zuEpicStore()
{
    ZUEpicStore* store = liveStore();
    if (store && !store->callbackHandler()) {
        store->setCallbackHandler(std::make_unique<PythonCallbackHandler>());
    }
    return new PyZUEpicStore(store);
}

const Script::ModuleFunction<&zuEpicStore, "zuEpicStore"> zuEpicStoreFunction("Orvane");

template <int Value>
PyObject* constant()
{
    return PyInt_FromLong(Value);
}

const PyModuleResultLink okLink("Orvane", "EPIC_STORE_STATUS_OK", &constant<0>);
const PyModuleResultLink failedLink("Orvane", "EPIC_STORE_STATUS_FAILED", &constant<1>);
const PyModuleResultLink canceledLink("Orvane", "EPIC_STORE_STATUS_CANCELED", &constant<2>);

} // namespace
} // namespace zueos
