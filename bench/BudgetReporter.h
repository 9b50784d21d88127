#pragma once

#include "BuiltWith.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the runs as usual and keeps each one's real time per iteration (in seconds), so that a
// benchmark's main can set its figures against their budgets after the runs.
class BudgetReporter : public benchmark::ConsoleReporter
{
public:
    bool ReportContext(const Context &context) override
    {
        printBuiltWith();
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                m_cpuSeconds[run.benchmark_name()] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of that benchmark; negative when it did not run.
    double seconds(const std::string &name) const
    {
        const auto found = m_seconds.find(name);
        return found == m_seconds.end() ? -1.0 : found->second;
    }

    // Processor seconds per iteration (the process's, with MeasureProcessCPUTime); negative when it did not run.
    double cpuSeconds(const std::string &name) const
    {
        const auto found = m_cpuSeconds.find(name);
        return found == m_cpuSeconds.end() ? -1.0 : found->second;
    }

private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_cpuSeconds;
};
