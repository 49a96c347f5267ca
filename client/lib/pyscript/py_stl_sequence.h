#pragma once

// Script views of vectors owned by engine objects. A holder, a member of the
// owning object, adapts one vector: it counts, reads and converts elements
// and applies a batch of changes all at once or not at all. A view
// (PySTLSequence) is what an attribute getter returns: it answers the
// interpreter's sequence protocol through the holder and keeps the owner's
// script object alive, so the holder outlives every view.
//
// Every change is one batch: erase a range and/or insert a count, convert
// the new elements one by one (setItem), then commit, or roll back on the
// first failure; the vector is untouched until the commit. The vector's size
// stays within 32 bits: a change that would grow it further is refused.

#include <Python.h>

#include <cstdint>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "pyscript/py_object_plus.h"
#include "pyscript/script_data.h"

class PySTLSequenceHolderBase {
public:
    PySTLSequenceHolderBase(PyObject* owner, bool writable) : owner_(owner), writable_(writable) {}
    virtual ~PySTLSequenceHolderBase() = default;
    PySTLSequenceHolderBase(const PySTLSequenceHolderBase&) = delete;
    PySTLSequenceHolderBase& operator=(const PySTLSequenceHolderBase&) = delete;

    virtual int32_t size() const = 0;
    // A new reference to the script form of element `index` (0 <= index <
    // size()).
    virtual PyObject* getItem(int32_t index) const = 0;
    // Whether an element equals the object converted; false when it does
    // not convert.
    virtual bool contains(PyObject* object) const = 0;

    // The batch: records the range [from, to) to erase at commit.
    void erase(int32_t from, int32_t to)
    {
        eraseFrom_ = from;
        eraseTo_ = to;
    }
    // Records where `count` new elements go (positions of the vector after
    // the erase).
    virtual void insert(int32_t at, int32_t count) = 0;
    // Converts the next new element; 0, or -1 with the converter's error.
    virtual int setItem(PyObject* object) = 0;
    // Applies the batch; false with MemoryError raised (and the vector as it
    // was) when memory runs out.
    virtual bool commit() = 0;
    virtual void rollback() = 0;

    PyObject* owner() const { return owner_; }
    bool writable() const { return writable_; }

protected:
    PyObject* owner_;
    bool writable_;
    int32_t eraseFrom_ = 0;
    int32_t eraseTo_ = 0;
    int32_t insertAt_ = 0;
    int32_t insertCount_ = 0;
};

namespace Script {

// How a holder converts its elements; specialise for element types whose
// converters live elsewhere.
template <class T>
struct SequenceElement {
    static int fromScript(PyObject* object, T& value, const char* name) { return setData(object, value, name); }
    static PyObject* toScript(const T& value) { return getData(value); }
    static bool equal(const T& a, const T& b) { return a == b; }
};

// The platform's name of a type, for messages.
std::string typeName(const char* mangledName);

} // namespace Script

template <class Container, class Element = Script::SequenceElement<typename Container::value_type>>
class PySTLSequenceHolder final : public PySTLSequenceHolderBase {
public:
    using Value = typename Container::value_type;

    PySTLSequenceHolder(Container& container, PyObject* owner, bool writable)
        : PySTLSequenceHolderBase(owner, writable), container_(&container)
    {
    }

    int32_t size() const override { return int32_t(container_->size()); }

    PyObject* getItem(int32_t index) const override { return Element::toScript((*container_)[size_t(index)]); }

    bool contains(PyObject* object) const override
    {
        Value value{};
        if (Element::fromScript(object, value, itemDescription()) != 0) {
            PyErr_Clear();
            return false;
        }
        for (const Value& element : *container_) {
            if (Element::equal(element, value)) {
                return true;
            }
        }
        return false;
    }

    void insert(int32_t at, int32_t count) override
    {
        insertAt_ = at;
        insertCount_ = count;
        staging_.clear();
    }

    int setItem(PyObject* object) override
    {
        Value value{};
        if (Element::fromScript(object, value, itemDescription()) != 0) {
            return -1;
        }
        try {
            staging_.push_back(std::move(value));
        } catch (const std::bad_alloc&) {
            PyErr_NoMemory();
            return -1;
        }
        return 0;
    }

    bool commit() override
    {
        try {
            Container result;
            result.reserve(container_->size() - size_t(eraseTo_ - eraseFrom_) + staging_.size());
            result.insert(result.end(), container_->begin(), container_->begin() + eraseFrom_);
            result.insert(result.end(), container_->begin() + eraseTo_, container_->end());
            result.insert(result.begin() + insertAt_, std::make_move_iterator(staging_.begin()),
                          std::make_move_iterator(staging_.end()));
            // The old elements go after the swap: releasing them may run
            // script code that looks at the vector.
            container_->swap(result);
        } catch (const std::bad_alloc&) {
            rollback();
            PyErr_NoMemory();
            return false;
        }
        rollback();
        return true;
    }

    void rollback() override
    {
        std::vector<Value>().swap(staging_);
        eraseFrom_ = eraseTo_ = 0;
        insertAt_ = insertCount_ = 0;
    }

    // "An item of a PySTLSequence of <element type>": the name conversion
    // errors show.
    static const char* itemDescription()
    {
        static const std::string text = "An item of a PySTLSequence of " + Script::typeName(typeid(Value).name());
        return text.c_str();
    }

private:
    Container* container_;
    std::vector<Value> staging_;
};

// The view.
class PySTLSequence final : public PyObjectPlus {
public:
    explicit PySTLSequence(PySTLSequenceHolderBase& holder);
    ~PySTLSequence() override;

    PySTLSequenceHolderBase& holder() const { return *holder_; }

    static PyTypeObject s_type_;

private:
    PySTLSequenceHolderBase* holder_;
    PyObject* owner_;
};

// Replaces the holder's vector with the items of a script sequence (an
// attribute assignment); 0, or -1 with TypeError raised and the vector as
// it was.
int setData(PyObject* object, PySTLSequenceHolderBase& holder, const char* name);
