// Orvane.zuSteam() and PyZUSteam: the Steam user, auth session tickets, the
// web-session token of the shop notification, friends and user restrictions,
// for scripts. An object made under another store is detached and answers
// neutral values.
#include <Python.h>

#include <array>
#include <cstdint>
#include <string>

#include "cstdmf/log.h"
#include "platform/zusteam/steam_hold.h"
#include "platform/zusteam/zusteam.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_object.h"
#include "steamworks/steam_api.h"

namespace zusteam {

// A Steam id argument, named as the scripts' documentation names it.
struct SteamIdArgument {
    uint64_t value = 0;
};
inline int setData(PyObject* object, SteamIdArgument& value, const char* name)
{
    return Script::setData(object, value.value, name);
}

} // namespace zusteam

template <>
struct Script::TypeName<zusteam::SteamIdArgument> {
    static constexpr const char* value = "uint64_t";
};

namespace zusteam {
namespace {

constexpr int kTicketSize = 1024;

class PyZUSteam final : public PyObjectPlus {
public:
    explicit PyZUSteam(ZUSteam* steam) : PyObjectPlus(&s_type_), steam_(steam) {}

    uint64_t getSteamID()
    {
        ISteamUser* user = ready() ? SteamUser() : nullptr;
        return user ? user->GetSteamID() : 0;
    }

    uint32_t getAppID()
    {
        if (!steam_.get()) {
            return 0;
        }
        ISteamUtils* utils = ready() ? SteamUtils() : nullptr;
        return utils ? utils->GetAppID() : configuredAppId();
    }

    std::string getPersonaName()
    {
        ISteamFriends* friends = ready() ? SteamFriends() : nullptr;
        const char* name = friends ? friends->GetPersonaName() : nullptr;
        return name ? name : "";
    }

    std::string getAuthSessionTicket()
    {
        ZUSteam* steam = steam_.get();
        if (!steam) {
            return {};
        }
        std::array<unsigned char, kTicketSize> ticket{};
        uint32_t length = 0;
        steam->ticketValid = false;
        if (ISteamUser* user = ready() ? SteamUser() : nullptr) {
            if (steam->authTicket != 0) {
                user->CancelAuthTicket(steam->authTicket);
            }
            steam->authTicket = user->GetAuthSessionTicket(ticket.data(), kTicketSize, &length, nullptr);
            // An answer Steam already queued reaches the ticket listener now.
            SteamAPI_RunCallbacks();
        }
        if (length < 1) {
            OV_LOG(Logging::Level::Error, "Other", "Failed to get Steam auth ticket.\n");
            return {};
        }
        // The whole buffer, not just the ticket: the server reads the tail of
        // zeros as padding.
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        text.reserve(2 * kTicketSize);
        for (const unsigned char byte : ticket) {
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0xf];
        }
        return text;
    }

    bool isSteamAvailable()
    {
        ISteamUser* user = ready() ? SteamUser() : nullptr;
        return user && user->GetSteamID() != 0;
    }

    bool isTicketValid()
    {
        const ZUSteam* steam = steam_.get();
        return steam && steam->ticketValid;
    }

    // No result and no error of its own when the session does not begin:
    // the script sees the interpreter's error for a call that failed silently.
    PyObject* beginAuthSession(const std::string& ticket)
    {
        ISteamUser* user = ready() ? SteamUser() : nullptr;
        if (!user ||
            user->BeginAuthSession(ticket.data(), static_cast<int>(ticket.size()), user->GetSteamID()) !=
                k_EBeginAuthSessionResultOK ||
            PyErr_Occurred()) {
            return nullptr;
        }
        Py_RETURN_NONE;
    }

    void endAuthSession()
    {
        if (ISteamUser* user = ready() ? SteamUser() : nullptr) {
            user->EndAuthSession(user->GetSteamID());
        }
    }

    void setSteamWSAuthToken(const std::string& token)
    {
        if (ZUSteam* steam = steam_.get()) {
            steam->webSessionToken = token;
        }
    }

    PyObject* getFriendsList()
    {
        PyObject* list = PyList_New(0);
        const ZUSteam* steam = steam_.get();
        if (!steam || !list) {
            return list;
        }
        for (const FriendEntry& entry : steam->getFriendsList()) {
            PyObject* item = Py_BuildValue("(iKs#i)", entry.index, static_cast<unsigned long long>(entry.steamId),
                                           entry.personaName.data(), static_cast<Py_ssize_t>(entry.personaName.size()),
                                           entry.personaState);
            if (!item || PyList_Append(list, item) != 0) {
                Py_XDECREF(item);
                Py_DECREF(list);
                return nullptr;
            }
            Py_DECREF(item);
        }
        return list;
    }

    PyObject* getUserRestrictions()
    {
        ISteamFriends* friends = ready() ? SteamFriends() : nullptr;
        if (!friends) {
            Py_RETURN_NONE;
        }
        const uint32_t restrictions = friends->GetUserRestrictions();
        if (restrictions & ~0x7fu) {
            steamLog(kLogError, "GetUserRestrictions returns invalid value.\n");
        }
        static constexpr const char* kBits[] = {"unknown", "anyChat",     "voiceChat", "groupChat",
                                                "rating",  "gameInvites", "trading"};
        PyObject* result = PyDict_New();
        if (!result) {
            return nullptr;
        }
        const auto insert = [result](const char* key, bool value) {
            if (PyDict_SetItemString(result, key, value ? Py_True : Py_False) != 0) {
                ScriptErrorPrint("PyZUSteam::getUserRestrictions: ").handleError();
            }
        };
        insert("none", restrictions == 0);
        for (size_t bit = 0; bit < std::size(kBits); ++bit) {
            insert(kBits[bit], (restrictions >> bit) & 1u);
        }
        return result;
    }

    bool replyToFriendMessage(int index, const std::string& message)
    {
        ISteamFriends* friends = ready() ? SteamFriends() : nullptr;
        if (!friends) {
            return false;
        }
        const int count = friends->GetFriendCount(k_EFriendFlagImmediate);
        if (count < 1 || index < 0 || index >= count) {
            return false;
        }
        return friends->ReplyToFriendMessage(friends->GetFriendByIndex(index, k_EFriendFlagImmediate), message.c_str());
    }

    bool replyToFriendMessageByID(SteamIdArgument steamId, const std::string& message)
    {
        ISteamFriends* friends = ready() ? SteamFriends() : nullptr;
        return friends && friends->ReplyToFriendMessage(steamId.value, message.c_str());
    }

    static PyTypeObject s_type_;

private:
    // Attached and Steam started; each method checks its own interface.
    bool ready() const
    {
        const ZUSteam* steam = steam_.get();
        return steam && steam->initialised;
    }

    SteamHold steam_;
};

PyMethodDef methods[] = {
    Script::methodDef<&PyZUSteam::getSteamID, "getSteamID">(),
    Script::methodDef<&PyZUSteam::getAppID, "getAppID">(),
    Script::methodDef<&PyZUSteam::getPersonaName, "getPersonaName">(),
    Script::methodDef<&PyZUSteam::getAuthSessionTicket, "getAuthSessionTicket">(),
    Script::methodDef<&PyZUSteam::isSteamAvailable, "isSteamAvailable">(),
    Script::methodDef<&PyZUSteam::isTicketValid, "isTicketValid">(),
    Script::methodDef<&PyZUSteam::beginAuthSession, "beginAuthSession">(),
    Script::methodDef<&PyZUSteam::endAuthSession, "endAuthSession">(),
    Script::methodDef<&PyZUSteam::setSteamWSAuthToken, "setSteamWSAuthToken">(),
    Script::methodDef<&PyZUSteam::getFriendsList, "getFriendsList">(),
    Script::methodDef<&PyZUSteam::getUserRestrictions, "getUserRestrictions">(),
    Script::methodDef<&PyZUSteam::replyToFriendMessage, "replyToFriendMessage">(),
    Script::methodDef<&PyZUSteam::replyToFriendMessageByID, "replyToFriendMessageByID">(),
    {},
};

// Scripts get these objects from zuSteam() only; calling the type gives no
// object.
PyObject* refuseConstruction(PyTypeObject*, PyObject*, PyObject*)
{
    return nullptr;
}

PyTypeObject PyZUSteam::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyZUSteam", sizeof(PyZUSteam));
    type.tp_methods = methods;
    type.tp_new = &refuseConstruction;
    return type;
}();

const PyFactoryMethodLink typeLink("Orvane", "ZUSteam", &PyZUSteam::s_type_);

PyObject* zuSteam()
{
    return new PyZUSteam(currentSteam());
}

const Script::ModuleFunction<&zuSteam, "zuSteam"> zuSteamFunction("Orvane");

template <int Value>
PyObject* constant()
{
    return PyInt_FromLong(Value);
}

const PyModuleResultLink statusOkLink("Orvane", "STEAM_STATUS_OK", &constant<0>);
const PyModuleResultLink statusFailedLink("Orvane", "STEAM_STATUS_FAILED", &constant<1>);
const PyModuleResultLink statusCanceledLink("Orvane", "STEAM_STATUS_CANCELED", &constant<2>);

} // namespace
} // namespace zusteam
