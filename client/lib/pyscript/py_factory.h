#pragma once

// The construction slot of a script type that scripts may build: the
// arguments are checked and converted as the standard wrapper does
// (py_wrapper.h), then the native factory runs:
//
//   type.tp_new = &Script::pyNew<&MatrixInverse::New, "MatrixInverse">;
//
// `New` returns the new object (its first reference passes to the caller)
// or null with a script error raised. A script error left pending behind a
// new object is logged as "This::New raised a python exception which will
// not be handled." under the function name "<Name>::_pyNew", printed and
// cleared, and the object is dropped.

#include "pyscript/py_wrapper.h"

namespace Script {

namespace detail {

template <FixedString Name>
inline constexpr auto factoryLogName = Name + FixedString("::_pyNew");

} // namespace detail

template <auto New, FixedString Name>
PyObject* pyNew(PyTypeObject*, PyObject* args, PyObject*)
{
    using Arguments = typename detail::Signature<decltype(New)>::Arguments;
    using Info = detail::ArgumentInfo<Arguments>;

    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count < Info::minCount || count > Info::maxCount) {
        return raiseArgumentError(Name.text, Info::minCount, Info::maxCount, Info::typeNames);
    }
    Arguments values{};
    if (!detail::convertArguments(args, values, std::make_index_sequence<std::tuple_size_v<Arguments>>{})) {
        return nullptr;
    }
    PyObject* result = std::apply([](auto&... a) -> PyObject* { return New(a...); }, values);
    if (result != nullptr && PyErr_Occurred()) {
        static constexpr Logging::SourceLocation location{__FILE__, __LINE__, detail::factoryLogName<Name>.text,
                                                          "Script"};
        detail::reportUnhandled(location, "This::", "New");
        Py_DECREF(result);
        return nullptr;
    }
    return result;
}

} // namespace Script
