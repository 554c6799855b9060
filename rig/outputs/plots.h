// The plots of the main flight: height, speeds and controls against time,
// drawn by gnuplot (pngcairo) from the trace.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "rig/mission/mission.h"

namespace rig::fly {

// Runs a program found on PATH (no shell) with its output sent to `log`
// (empty: kept); gives its exit status, -1 when it could not be run.
int runProgram(const std::vector<std::string>& args, const std::filesystem::path& log);
// True when a gnuplot with the pngcairo terminal can be run.
bool gnuplotAvailable();
// Writes plots.gp into `dir` and runs it over trace.csv there (`trace` is
// what it holds); gives the PNG files made. Throws Error when gnuplot fails.
std::vector<std::filesystem::path> writePlots(const std::filesystem::path& dir, const std::vector<loop::TraceRow>& trace,
                                              const std::vector<Moment>& moments);

// The same with gnuplot drawing in the background while the caller goes on:
// the run starts with the object, finish() waits for it and gives the PNG
// files (throws Error when gnuplot failed). One left unfinished is waited
// for when it goes.
class Plotting {
 public:
  Plotting(const std::filesystem::path& dir, const std::vector<loop::TraceRow>& trace, const std::vector<Moment>& moments);
  ~Plotting();
  Plotting(const Plotting&) = delete;
  Plotting& operator=(const Plotting&) = delete;
  std::vector<std::filesystem::path> finish();

 private:
  std::filesystem::path dir_, lean_, log_;
  long pid_ = -1;
  bool finished_ = false;
};

}  // namespace rig::fly
