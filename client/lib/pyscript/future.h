#pragma once

// A small single-threaded future library: a Promise sets a result once, the
// Future of the same shared state hands it to one continuation (a functor
// given to `then`), which runs synchronously as soon as both are there.
//
// The state is shared by the promise (until a future has been retrieved and
// a result set, or until the promise dies), by a future (until its `then`),
// and by a running continuation. A promise that dies before setting a result
// breaks the state: it never becomes ready, and a continuation given to it
// runs once with no result (`Future::result` is null).

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace OV {

template <class T>
class Future;
template <class T>
class Promise;

namespace details {

template <class T>
class FutureContinuationBase {
public:
    virtual ~FutureContinuationBase() = default;
    virtual void run(Future<T> source) = 0;
};

template <class T>
struct FutureState {
    std::unique_ptr<FutureContinuationBase<T>> continuation;
    std::optional<T> result;
    bool ready = false;
    bool broken = false;

    // Runs the installed continuation on this state, then takes it out and
    // destroys it.
    static void runContinuation(const std::shared_ptr<FutureState>& state)
    {
        FutureContinuationBase<T>* continuation = state->continuation.get();
        continuation->run(Future<T>(state));
        if (state->continuation.get() == continuation) {
            state->continuation.reset();
        }
    }
};

template <class T, class F, class R>
class FutureContinuation final : public FutureContinuationBase<T> {
public:
    explicit FutureContinuation(F functor) : functor_(std::move(functor)) {}

    void run(Future<T> source) override { promise_.setValue(functor_(std::move(source))); }

    Promise<R>& promise() { return promise_; }

private:
    F functor_;
    Promise<R> promise_;
};

} // namespace details

template <class T>
class Promise {
public:
    Promise() : state_(std::make_shared<details::FutureState<T>>()) {}
    Promise(Promise&&) noexcept = default;
    ~Promise() { breakState(); }

    void setValue(T result)
    {
        const std::shared_ptr<details::FutureState<T>> state = state_;
        if (!state || state->ready || state->broken) {
            return;
        }
        state->result.emplace(std::move(result));
        state->ready = true;
        if (state->continuation) {
            details::FutureState<T>::runContinuation(state);
        }
        if (futureRetrieved_) {
            state_.reset();
        }
    }

    Future<T> getFuture()
    {
        futureRetrieved_ = true;
        Future<T> future(state_);
        if (state_ && (state_->ready || state_->broken)) {
            state_.reset();
        }
        return future;
    }

private:
    void breakState()
    {
        if (state_ && !state_->ready && !state_->broken) {
            state_->broken = true;
        }
        state_.reset();
    }

    std::shared_ptr<details::FutureState<T>> state_;
    bool futureRetrieved_ = false;
};

template <class T>
class Future {
public:
    Future() = default;
    explicit Future(std::shared_ptr<details::FutureState<T>> state) : state_(std::move(state)) {}

    bool valid() const { return state_ != nullptr; }
    bool isReady() const { return state_ && state_->ready; }
    // The result once ready; null before, on a broken state, or with none.
    T* result() const { return state_ && state_->ready ? &*state_->result : nullptr; }
    void reset() { state_.reset(); }

    // Hands the result to `functor` (called with a future on this state),
    // now when it is there, else when it arrives. The future serves one
    // `then` and gives up its state. The returned future gets the functor's
    // result.
    template <class F>
    auto then(F functor) -> Future<std::invoke_result_t<F&, Future<T>>>
    {
        using R = std::invoke_result_t<F&, Future<T>>;
        auto continuation = std::make_unique<details::FutureContinuation<T, F, R>>(std::move(functor));
        Future<R> next = continuation->promise().getFuture();
        const std::shared_ptr<details::FutureState<T>> state = std::move(state_);
        if (state) {
            state->continuation = std::move(continuation);
            if (state->ready || state->broken) {
                details::FutureState<T>::runContinuation(state);
            }
        }
        return next;
    }

private:
    std::shared_ptr<details::FutureState<T>> state_;
};

} // namespace OV
