#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "comparison.h"

namespace corvane::bench {
namespace {

std::vector<std::pair<std::string, std::string>>& comparisons() {
  static std::vector<std::pair<std::string, std::string>> pairs;
  return pairs;
}

// The console report, keeping the real and CPU times per iteration of each benchmark: the median
// when it ran repeatedly, else its one run. The CPU time of the calling thread leaves out the
// waits for the disk, which vary with everything else the machine writes.
class ComparingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.aggregate_name == "median" || (run.aggregate_name.empty() && run.repetitions <= 1)) {
        times_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
  }

  void printComparisons() const {
    for (const auto& [name, baseline] : comparisons()) {
      auto measured = times_.find(name);
      auto base = times_.find(baseline);
      if (measured == times_.end() || base == times_.end()) continue;
      std::printf("%s / %s = %.3f real, %.3f CPU\n", name.c_str(), baseline.c_str(),
                  measured->second.real / base->second.real,
                  measured->second.cpu / base->second.cpu);
    }
  }

 private:
  struct Times {
    double real;
    double cpu;
  };
  std::map<std::string, Times> times_;
};

}  // namespace

bool compare(std::string benchmark, std::string baseline) {
  comparisons().emplace_back(std::move(benchmark), std::move(baseline));
  return true;
}

}  // namespace corvane::bench

// Every file the benchmarks write lives under a data home of this run's own, removed at the end.
int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
  if (mkdtemp(home.data()) == nullptr) return 1;
  setenv("XDG_DATA_HOME", home.c_str(), 1);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  corvane::bench::ComparingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printComparisons();
  benchmark::Shutdown();

  std::filesystem::remove_all(home);
  return 0;
}
