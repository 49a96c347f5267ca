#pragma once

// Registration jobs. The script API of the program is declared as static
// objects: each InitTimeJob waits until the interpreter has started and then
// runs once; each FiniTimeJob runs once before the interpreter stops. Jobs
// run by rung (lowest first) and, within a rung, in registration order.
//
// A job may be built only while its kind has not run yet: building one later
// is a fatal error. Destroying a job takes it out of the waiting list.

#include <cstdint>

namespace Script {

class InitTimeJob {
public:
    explicit InitTimeJob(int32_t rung);
    virtual ~InitTimeJob();
    InitTimeJob(const InitTimeJob&) = delete;
    InitTimeJob& operator=(const InitTimeJob&) = delete;

    virtual void init() = 0;
};

class FiniTimeJob {
public:
    explicit FiniTimeJob(int32_t rung);
    virtual ~FiniTimeJob();
    FiniTimeJob(const FiniTimeJob&) = delete;
    FiniTimeJob& operator=(const FiniTimeJob&) = delete;

    virtual void fini() = 0;
};

// Called by the interpreter's start and stop only; a second call logs and
// does nothing.
void runInitTimeJobs();
void runFiniTimeJobs();

} // namespace Script
