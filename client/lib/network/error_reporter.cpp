#include "network/error_reporter.h"

#include "cstdmf/log.h"
#include "network/event_dispatcher.h"
#include "network/timestamp.h"

namespace OV::Mercury {

namespace {

constexpr int64_t kReportPeriodMicros = 2000000;
constexpr double kReportPeriodSeconds = 2.0;
constexpr double kForgetAfterSeconds = 10.0;

uint64_t now()
{
    return EventTimeStampProvider::getEventTimestamp();
}

bool olderThan(uint64_t since, uint64_t now, double seconds)
{
    return static_cast<double>(now - since) > seconds * stampsPerSecond();
}

} // namespace

ErrorReporter::ErrorReporter(EventDispatcher& dispatcher)
    : timer_(dispatcher.addTimerCommon(kReportPeriodMicros, this, nullptr, true, "ErrorReporter"))
{
}

ErrorReporter::~ErrorReporter()
{
    reportPendingErrors(true);
    timer_.cancel();
}

void ErrorReporter::reportError(Reason reason, const Address& address)
{
    auto& entry = *records_.try_emplace({reason, address}).first;
    Record& record = entry.second;
    const uint64_t time = now();
    record.raisedAt = time;
    if (!record.reported) {
        OV_LOGF(Logging::Level::Error, "Network", "Error '%s' on '%s'\n", reasonToString(reason), address.c_str());
        record.reported = true;
        record.reportedAt = time;
        return;
    }
    ++record.pendingCount;
    if (static_cast<double>(time - record.reportedAt) < kReportPeriodSeconds * stampsPerSecond())
        return;
    outputErrorString(entry, time);
    record.reportedAt = time;
    record.pendingCount = 0;
}

void ErrorReporter::reportPendingErrors(bool reportAll)
{
    const uint64_t time = now();
    for (auto it = records_.begin(); it != records_.end();) {
        Record& record = it->second;
        const bool recent = static_cast<double>(time - record.reportedAt) < kReportPeriodSeconds * stampsPerSecond();
        if ((reportAll || !recent) && record.pendingCount != 0) {
            outputErrorString(*it, time);
            record.reportedAt = time;
            record.pendingCount = 0;
        }
        if (olderThan(record.raisedAt, time, kForgetAfterSeconds))
            it = records_.erase(it);
        else
            ++it;
    }
}

void ErrorReporter::handleTimeout(TimerHandle, void*)
{
    reportPendingErrors(false);
}

void ErrorReporter::outputErrorString(const Records::value_type& entry, uint64_t now)
{
    const Record& record = entry.second;
    OV_LOGF(Logging::Level::Error, "Network", "%d reports of '%s' on '%s' in the last %.0fms\n",
            static_cast<int>(record.pendingCount), reasonToString(entry.first.first), entry.first.second.c_str(),
            static_cast<double>(now - record.reportedAt) * millisecondsPerStamp());
}

} // namespace OV::Mercury
