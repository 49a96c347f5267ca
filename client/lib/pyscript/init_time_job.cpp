#include "pyscript/init_time_job.h"

#include <algorithm>
#include <map>
#include <vector>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"

namespace Script {

namespace {

// One registry per kind of job. Plain data with constant initialisation, so
// static jobs built before it in other units find it ready and jobs
// destroyed at exit after it still find it.
template <class Job>
struct Registry {
    using JobMap = std::map<int32_t, std::vector<Job*>>;

    JobMap* jobs;
    int32_t liveCount;
    bool ran;

    void add(Job* job, int32_t rung)
    {
        if (jobs == nullptr) {
            jobs = new JobMap;
        }
        (*jobs)[rung].push_back(job);
        ++liveCount;
    }

    void remove(Job* job)
    {
        if (jobs != nullptr) {
            for (auto& [rung, list] : *jobs) {
                list.erase(std::remove(list.begin(), list.end(), job), list.end());
            }
        }
        if (--liveCount == 0) {
            delete jobs;
            jobs = nullptr;
        }
    }

    // Runs every job once. The map leaves the registry before the first job
    // runs, so a job that deletes itself (or another) while the list is
    // walked leaves the walk alone.
    template <class Run>
    void runAll(Run run)
    {
        ran = true;
        JobMap* taken = jobs;
        jobs = nullptr;
        if (taken == nullptr) {
            return;
        }
        for (auto& [rung, list] : *taken) {
            for (size_t i = 0; i < list.size(); ++i) {
                run(list[i]);
            }
        }
        delete taken;
    }
};

constinit Registry<InitTimeJob> initJobs{nullptr, 0, false};
constinit Registry<FiniTimeJob> finiJobs{nullptr, 0, false};

// Jobs that leave the registry while it runs must not be run after they are
// gone: the walk checks the pointer is still among the live jobs.
template <class Job>
struct Running {
    static inline std::vector<Job*>* destroyed = nullptr;
};

} // namespace

InitTimeJob::InitTimeJob(int32_t rung)
{
    if (initJobs.ran) {
        CRITICAL_MSG("Script::InitTimeJob (rung %d) constructed after script init time!\n", rung);
    }
    initJobs.add(this, rung);
}

InitTimeJob::~InitTimeJob()
{
    if (Running<InitTimeJob>::destroyed != nullptr) {
        Running<InitTimeJob>::destroyed->push_back(this);
    }
    initJobs.remove(this);
}

FiniTimeJob::FiniTimeJob(int32_t rung)
{
    if (finiJobs.ran) {
        CRITICAL_MSG("Script::FiniTimeJob (rung %d) constructed after script finalised time!\n", rung);
    }
    finiJobs.add(this, rung);
}

FiniTimeJob::~FiniTimeJob()
{
    if (Running<FiniTimeJob>::destroyed != nullptr) {
        Running<FiniTimeJob>::destroyed->push_back(this);
    }
    finiJobs.remove(this);
}

namespace {

template <class Job, class Run>
void runJobs(Registry<Job>& registry, const char* twiceText, Run run)
{
    if (registry.ran) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", twiceText);
        return;
    }
    std::vector<Job*> destroyed;
    Running<Job>::destroyed = &destroyed;
    registry.runAll([&](Job* job) {
        if (std::find(destroyed.begin(), destroyed.end(), job) == destroyed.end()) {
            run(job);
        }
    });
    Running<Job>::destroyed = nullptr;
}

} // namespace

void runInitTimeJobs()
{
    runJobs(initJobs, "Script::runInitTimeJobs called more than once\n", [](InitTimeJob* job) { job->init(); });
}

void runFiniTimeJobs()
{
    runJobs(finiJobs, "Script::runFiniTimeJobs called more than once\n", [](FiniTimeJob* job) { job->fini(); });
}

} // namespace Script
