#pragma once

#include "cstdmf/smart_pointer.h"

// A counted pointer that takes over the first reference of a newly built
// script object (which the native new hands to its creator).
template <class T>
SmartPointer<T> adoptNew(T* object)
{
    SmartPointer<T> pointer(object);
    if (object != nullptr) {
        object->decRef();
    }
    return pointer;
}
