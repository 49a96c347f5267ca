#pragma once

#include <cstddef>
#include <vector>

namespace OV::Windowing {

// An ordered list of subscribers, raised synchronously in subscription order.
// A subscriber is a user pointer and a function; subscribers must not
// subscribe to or leave the source that is calling them.
template <typename Sender, typename Value>
class EventSource {
public:
    using Function = void (*)(void* user, Sender& sender, const Value& value);

    void subscribe(void* user, Function function) { subscribers_.push_back({user, function}); }

    // Removes every entry with this user pointer and function.
    void unsubscribe(void* user, Function function)
    {
        std::erase_if(subscribers_, [&](const Subscriber& s) { return s.user == user && s.function == function; });
    }

    void raise(Sender& sender, const Value& value)
    {
        dispatching_ = true;
        for (size_t i = 0; i < subscribers_.size(); ++i) {
            subscribers_[i].function(subscribers_[i].user, sender, value);
        }
        dispatching_ = false;
    }

    bool dispatching() const { return dispatching_; }
    size_t size() const { return subscribers_.size(); }

private:
    struct Subscriber {
        void* user;
        Function function;
    };
    std::vector<Subscriber> subscribers_;
    bool dispatching_ = false;
};

} // namespace OV::Windowing
