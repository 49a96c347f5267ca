#pragma once

// The standard shape of a native function or method that scripts call:
//
//   PyObject* f = &Script::pyFunction<&nativeFunction, "scriptName">;
//   PyObject* m = &Script::pyMethod<&Class::method, "scriptName">;
//
// The wrapper checks the argument count (std::optional parameters are the
// optional ones, after the required ones), converts each argument with
// Script::setData under the name "() argument N" (or "() argument N
// optionally"), calls the native code, and converts its result with
// Script::getData (void gives None; a PyObject* result is passed on as it
// is, null meaning the native code raised; an std::optional<ApiError> is
// raised when it holds one, else None). Keyword arguments are ignored.
// A script error the native code leaves pending behind a result is logged
// as "<name> raised a python exception which will not be handled." (for a
// method "pThis-><name> ..."), printed and cleared, and the call fails.

#include <Python.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "cstdmf/log.h"
#include "pyscript/py_error_code.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/script_data.h"

namespace Script {

template <size_t N>
struct FixedString {
    char text[N]{};

    constexpr FixedString() = default;
    constexpr FixedString(const char (&source)[N])
    {
        for (size_t i = 0; i < N; ++i) {
            text[i] = source[i];
        }
    }
};

template <size_t A, size_t B>
constexpr FixedString<A + B - 1> operator+(const FixedString<A>& a, const FixedString<B>& b)
{
    FixedString<A + B - 1> result;
    for (size_t i = 0; i + 1 < A; ++i) {
        result.text[i] = a.text[i];
    }
    for (size_t i = 0; i < B; ++i) {
        result.text[A - 1 + i] = b.text[i];
    }
    return result;
}

// A script int taken as a signed 32-bit value (a callback id).
struct ScriptInt {
    int32_t value = 0;
};
// Only a kind of int: anything else (a long too) raises "<name> must be set
// to a ScriptInt object. Got <type> type instead."
int setData(PyObject* object, ScriptInt& value, const char* name);

// A callable script object (None is not one): anything else raises "<name>
// must be callable".
struct Callable {
    ScriptObject object;
};
int setData(PyObject* object, Callable& value, const char* name);

// A script sequence or list (a new reference): anything else raises
// "<name> must be set to a ScriptSequence object. Got <type> type instead."
// (ScriptList likewise).
struct ScriptSequence {
    ScriptObject object;
};
struct ScriptList {
    ScriptObject object;
};
int setData(PyObject* object, ScriptSequence& value, const char* name);
int setData(PyObject* object, ScriptList& value, const char* name);

// The type names argument errors show, as the bindings declare them.
template <class T>
struct TypeName;
template <>
struct TypeName<int32_t> {
    static constexpr const char* value = "int";
};
template <>
struct TypeName<uint32_t> {
    static constexpr const char* value = "unsigned int";
};
template <>
struct TypeName<int64_t> {
    static constexpr const char* value = "int64";
};
template <>
struct TypeName<uint64_t> {
    static constexpr const char* value = "uint64";
};
template <>
struct TypeName<bool> {
    static constexpr const char* value = "bool";
};
template <>
struct TypeName<float> {
    static constexpr const char* value = "float";
};
template <>
struct TypeName<double> {
    static constexpr const char* value = "double";
};
template <>
struct TypeName<std::string> {
    static constexpr const char* value = "OV::string";
};
template <>
struct TypeName<std::u16string> {
    static constexpr const char* value = "OV::wstring";
};
template <>
struct TypeName<Vector2> {
    static constexpr const char* value = "Vector2";
};
template <>
struct TypeName<Vector3> {
    static constexpr const char* value = "Vector3";
};
template <>
struct TypeName<Vector4> {
    static constexpr const char* value = "Vector4";
};
template <>
struct TypeName<ScriptObject> {
    static constexpr const char* value = "ScriptObject";
};
template <>
struct TypeName<Callable> {
    static constexpr const char* value = "ScriptObject";
};
template <>
struct TypeName<ScriptSequence> {
    static constexpr const char* value = "ScriptSequence";
};
template <>
struct TypeName<ScriptList> {
    static constexpr const char* value = "ScriptList";
};
template <>
struct TypeName<ScriptInt> {
    static constexpr const char* value = "ScriptInt";
};

namespace detail {

template <class T>
struct Parameter {
    using Value = T;
    static constexpr bool optional = false;
};
template <class T>
struct Parameter<std::optional<T>> {
    using Value = T;
    static constexpr bool optional = true;
};

template <class F>
struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Result = R;
    using Class = void;
    using Arguments = std::tuple<std::decay_t<P>...>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...)> {
    using Result = R;
    using Class = C;
    using Arguments = std::tuple<std::decay_t<P>...>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const> : Signature<R (C::*)(P...)> {
};

// A free function that takes the receiver as its first parameter, bound as
// a method.
template <class F>
struct ReceiverSignature;
template <class R, class C, class... P>
struct ReceiverSignature<R (*)(C&, P...)> {
    using Result = R;
    using Class = C;
    using Arguments = std::tuple<std::decay_t<P>...>;
};

template <auto Native, bool IsMethod>
using SignatureOf = std::conditional_t<IsMethod && !std::is_member_function_pointer_v<decltype(Native)>,
                                       ReceiverSignature<decltype(Native)>, Signature<decltype(Native)>>;

template <class Tuple>
struct ArgumentInfo;
template <class... P>
struct ArgumentInfo<std::tuple<P...>> {
    static constexpr int maxCount = int(sizeof...(P));
    static constexpr int minCount = (0 + ... + (Parameter<P>::optional ? 0 : 1));
    static constexpr std::array<const char*, sizeof...(P)> typeNames{TypeName<typename Parameter<P>::Value>::value...};

    static constexpr bool requiredFirst()
    {
        constexpr bool optional[] = {Parameter<P>::optional..., false};
        for (size_t i = 0; i + 1 < sizeof...(P); ++i) {
            if (optional[i] && !optional[i + 1]) {
                return false;
            }
        }
        return true;
    }
    static_assert(requiredFirst(), "optional parameters follow the required ones");
};

// "() argument N" or "() argument N optionally".
const char* argumentName(size_t index, bool optional);

template <class P>
bool convertArgument(PyObject* args, size_t index, P& destination)
{
    if constexpr (Parameter<P>::optional) {
        if (Py_ssize_t(index) >= PyTuple_GET_SIZE(args)) {
            return true;
        }
        typename Parameter<P>::Value value{};
        if (setData(PyTuple_GET_ITEM(args, index), value, argumentName(index, true)) != 0) {
            return false;
        }
        destination = std::move(value);
        return true;
    } else {
        return setData(PyTuple_GET_ITEM(args, index), destination, argumentName(index, false)) == 0;
    }
}

template <class Tuple, size_t... I>
bool convertArguments([[maybe_unused]] PyObject* args, [[maybe_unused]] Tuple& values, std::index_sequence<I...>)
{
    return (true && ... && convertArgument(args, I, std::get<I>(values)));
}

template <class R>
PyObject* resultToScript(R&& result)
{
    using Plain = std::decay_t<R>;
    if constexpr (std::is_same_v<Plain, PyObject*>) {
        return result;
    } else if constexpr (std::is_same_v<Plain, std::optional<ApiError>>) {
        if (result) {
            return raiseApiError(*result);
        }
        Py_RETURN_NONE;
    } else {
        return getData(std::forward<R>(result));
    }
}

void reportUnhandled(const Logging::SourceLocation& location, const char* prefix, const char* name);

template <FixedString Name>
inline constexpr auto logName = FixedString("_py_") + Name;

template <auto Native, FixedString Name, FixedString Category, bool IsMethod>
PyObject* call(PyObject* self, PyObject* args)
{
    using Sig = SignatureOf<Native, IsMethod>;
    using Arguments = typename Sig::Arguments;
    using Info = ArgumentInfo<Arguments>;

    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count < Info::minCount || count > Info::maxCount) {
        return raiseArgumentError(Name.text, Info::minCount, Info::maxCount, Info::typeNames);
    }
    Arguments values{};
    if (!convertArguments(args, values, std::make_index_sequence<std::tuple_size_v<Arguments>>{})) {
        return nullptr;
    }

    PyObject* result = nullptr;
    if constexpr (IsMethod) {
        auto* receiver = static_cast<typename Sig::Class*>(static_cast<PyObjectPlus*>(self));
        const auto invoke = [receiver](auto&... a) {
            if constexpr (std::is_member_function_pointer_v<decltype(Native)>) {
                return (receiver->*Native)(a...);
            } else {
                return Native(*receiver, a...);
            }
        };
        if constexpr (std::is_void_v<typename Sig::Result>) {
            std::apply(invoke, values);
            result = Py_None;
            Py_INCREF(result);
        } else {
            result = resultToScript(std::apply(invoke, values));
        }
    } else {
        if constexpr (std::is_void_v<typename Sig::Result>) {
            std::apply([](auto&... a) { Native(a...); }, values);
            result = Py_None;
            Py_INCREF(result);
        } else {
            result = resultToScript(std::apply([](auto&... a) { return Native(a...); }, values));
        }
    }

    if (result != nullptr && PyErr_Occurred()) {
        static constexpr Logging::SourceLocation location{__FILE__, __LINE__, logName<Name>.text, Category.text};
        reportUnhandled(location, IsMethod ? "pThis->" : "", Name.text);
        Py_DECREF(result);
        return nullptr;
    }
    return result;
}

} // namespace detail

template <auto Function, FixedString Name, FixedString Category = "Script">
PyObject* pyFunction(PyObject*, PyObject* args, PyObject*)
{
    return detail::call<Function, Name, Category, false>(nullptr, args);
}

template <auto Method, FixedString Name, FixedString Category = "Other">
PyObject* pyMethod(PyObject* self, PyObject* args, PyObject*)
{
    return detail::call<Method, Name, Category, true>(self, args);
}

// For method tables.
inline PyCFunction asCFunction(PyCFunctionWithKeywords function)
{
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// A method table's entry for a method bound through the standard wrapper.
template <auto Method, FixedString Name, FixedString Category = "Other">
PyMethodDef methodDef()
{
    return {Name.text, asCFunction(&pyMethod<Method, Name, Category>), METH_VARARGS | METH_KEYWORDS, nullptr};
}

// A module function bound through the standard wrapper, registered in
// `moduleName` under its script name.
template <auto Function, FixedString Name, FixedString Category = "Script">
class ModuleFunction : public PyModuleMethodLink {
public:
    explicit ModuleFunction(const char* moduleName, const char* doc = nullptr)
        : PyModuleMethodLink(moduleName, Name.text, &pyFunction<Function, Name, Category>, doc)
    {
    }
};

} // namespace Script
