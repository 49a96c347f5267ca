#pragma once

#include <atomic>
#include <cstdint>

// Deletes an object whose last reference has gone, through its virtual
// destructor.
struct StandardDeleter {
    template <class T>
    static void destroy(const T* object)
    {
        delete object;
    }
};

// Intrusive reference count for objects used by one thread at a time.
// Objects start with no references; the first SmartPointer takes one.
template <class Deleter = StandardDeleter>
class ReferenceCountBase {
public:
    void incRef() const { ++count_; }
    void decRef() const
    {
        if (--count_ == 0)
            Deleter::destroy(this);
    }
    int32_t refCount() const { return count_; }

protected:
    ReferenceCountBase() = default;
    // A copy is a new object: it starts without references.
    ReferenceCountBase(const ReferenceCountBase&) {}
    ReferenceCountBase& operator=(const ReferenceCountBase&) { return *this; }

public:
    virtual ~ReferenceCountBase() = default;

private:
    mutable int32_t count_ = 0;
};

// The same for objects whose references are taken and dropped on several
// threads: the count is atomic.
template <class Deleter = StandardDeleter>
class SafeReferenceCountBase {
public:
    void incRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
    void decRef() const
    {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Deleter::destroy(this);
    }
    int32_t refCount() const { return count_.load(std::memory_order_relaxed); }
    // Takes a reference only while the count is above zero, so that a
    // registry of plain pointers never revives an object whose last
    // reference has gone and whose destructor may already be running.
    bool tryIncRef() const
    {
        int32_t current = count_.load(std::memory_order_relaxed);
        while (current > 0) {
            if (count_.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel,
                                             std::memory_order_relaxed))
                return true;
        }
        return false;
    }

protected:
    SafeReferenceCountBase() = default;
    SafeReferenceCountBase(const SafeReferenceCountBase&) {}
    SafeReferenceCountBase& operator=(const SafeReferenceCountBase&) { return *this; }

public:
    virtual ~SafeReferenceCountBase() = default;

private:
    mutable std::atomic<int32_t> count_{0};
};
