#pragma once

// A process-wide object made by the first init and destroyed by the fini
// that balances the last init.
template <class T>
class InitSingleton {
public:
    virtual ~InitSingleton() = default;
    virtual bool doInit() { return true; }
    virtual bool doFini() { return true; }

    // True when the instance already existed, else what doInit answers.
    static bool init()
    {
        bool result = true;
        if (count_ == 0) {
            instance_ = new T;
            result = instance_->doInit();
        }
        ++count_;
        return result;
    }

    static void fini()
    {
        if (count_ == 0 || --count_ != 0)
            return;
        instance_->doFini();
        delete instance_;
        instance_ = nullptr;
    }

    // Null before the first init and after the last fini.
    static T* instance() { return instance_; }

private:
    static inline T* instance_ = nullptr;
    static inline int count_ = 0;
};
