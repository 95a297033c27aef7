// A console reporter that also keeps each benchmark's figure (the median when repeated, else
// the single run), so that a benchmark's own main can print ratios measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace kvbench {

class FigureReporter : public benchmark::ConsoleReporter
{
public:
	/** Keeps the first of the counters a run has, times scale. */
	FigureReporter (std::initializer_list<const char*> counters, double scale)
	: counters (counters), scale (scale)
	{
	}

	void ReportRuns (const std::vector<Run>& runs) override
	{
		ConsoleReporter::ReportRuns (runs);
		for (const Run& run : runs)
		{
			const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
			const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
			if (run.error_occurred || !(single || median))
				continue;
			for (const char* counter : counters)
			{
				const auto found = run.counters.find (counter);
				if (found != run.counters.end ())
					figures[run.run_name.function_name] = found->second.value * scale;
			}
		}
	}

	/** The figure of a benchmark by name, or null when it did not run. */
	const double* find (const std::string& name) const
	{
		const auto found = figures.find (name);
		return found == figures.end () ? nullptr : &found->second;
	}

private:
	std::vector<const char*> counters;
	double scale;
	std::map<std::string, double> figures;
};

} // namespace kvbench
