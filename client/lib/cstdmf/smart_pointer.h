#pragma once

#include <cstddef>
#include <utility>

// The owning pointer to a reference-counted object (one with incRef and
// decRef, as ReferenceCountBase gives). Releasing the last pointer deletes
// the object.
template <class T>
class SmartPointer {
public:
    SmartPointer() = default;
    SmartPointer(std::nullptr_t) {}
    SmartPointer(T* object) : object_(object)
    {
        if (object_)
            object_->incRef();
    }
    SmartPointer(const SmartPointer& other) : SmartPointer(other.object_) {}
    SmartPointer(SmartPointer&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    SmartPointer(const SmartPointer<U>& other) : SmartPointer(other.get())
    {
    }
    template <class U>
    SmartPointer(SmartPointer<U>&& other) noexcept : object_(other.release())
    {
    }
    ~SmartPointer() { reset(); }

    SmartPointer& operator=(SmartPointer other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }

    // Drops the reference held, if any, and empties the pointer.
    void reset()
    {
        if (T* object = std::exchange(object_, nullptr))
            object->decRef();
    }
    // Hands the reference held to the caller without dropping it.
    T* release() { return std::exchange(object_, nullptr); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const SmartPointer& a, const SmartPointer& b) { return a.object_ == b.object_; }
    friend bool operator==(const SmartPointer& a, std::nullptr_t) { return a.object_ == nullptr; }

private:
    T* object_ = nullptr;
};
