// What the main job leaves in its output folder: the trace as CSV, the
// plots (gnuplot, PNG: rig/outputs/plots.h), and the Markdown report.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "rig/mission/mission.h"
#include "rig/outputs/plots.h"
#include "rig/analysis/quality.h"
#include "rig/search/envelope.h"

namespace rig::fly {

// Every file is written whole under a temporary name and renamed.
void writeTextFile(const std::filesystem::path& file, const std::string& text);
void writeTraceCsv(const std::vector<loop::TraceRow>& trace, const std::filesystem::path& file);

// One row of a comparison table.
struct Comparison {
  std::string label;
  HoverFigures figures;
  Oscillation calm;  // the same airframe and rate, calm air
};

struct ReportInputs {
  const MainFlightResult* flight = nullptr;
  loop::FlightSettings settings;
  std::string parameters;  // the hover unit's text, as flown
  std::string panelName;   // "the default panel" or the file
  HoverFigures otherRate;  // the same flight at the other frame rate
  int otherFps = 30;
  std::vector<Comparison> hoverTests;  // the hover test: bare and augmented at 18 and 30
  Comparison task;                     // the hover test with this flight's settings: the ADS-33E task
  std::vector<std::string> plots, snapshots;
  std::string animation;
  bool drawn = true;  // false: a rig without drawing made no pictures at all
  double wallSeconds = 0;
  std::vector<FlightRecord> smallEnvelope;  // flySmallEnvelope's, flown by the command
};
std::string reportMarkdown(const ReportInputs& in);

// The rating of one task, or "lost after ..." with when and why.
std::string verdictText(const HoverFigures& f);
// The figures outside their desired band, "lateral +-7.8 ft (desired 3 ft, adequate 6 ft)", joined by "; ".
std::string outsideBands(const HoverFigures& f);
// One line with both verdicts: the hover task's and the hold in wind's.
std::string verdictLine(const HoverFigures& task, const HoverFigures& hold);
// The state at the trace's row for `time`, in words: heights, speeds, who flies.
std::string stateAt(const std::vector<loop::TraceRow>& trace, double time);
// Empty when the row at `time` shows what `aim` aims at; else what it does not.
std::string missedAim(const std::vector<loop::TraceRow>& trace, double time, const Aim& aim);

}  // namespace rig::fly
