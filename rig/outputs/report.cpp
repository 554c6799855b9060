/*
 * Turns a flown flight's figures and trace into text: verdicts, descriptions of single moments,
 * the trace as CSV and the Markdown report. reportMarkdown passes one string stream through the
 * section writers, whose order fixes the order of the report. The verdict line and the tables
 * share verdictText and outsideBands, so a flight is worded the same wherever it appears.
 * Descriptions of a moment look up their row with rowAt, which needs the trace in ascending time.
 * The CSV reaches the disk through writeTextFile, which throws Error on failure, while the report
 * is returned as a string for the caller to store.
 */
#include "rig/outputs/report.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/variables.h"
#include "kestrel/parameters.h"
#include "rig/search/envelope.h"
#include "rig/format.h"
#include "rig/hover_text.h"

namespace rig::fly {
namespace {

// Gives the last row at or before `time`, found by walking forward and stopping at the first later
// row. With rows at 0.00, 0.05 and 0.10, a time of 0.07 gives the row at 0.05. A time before the
// first row gives that first row, and an empty trace gives null. The pointer points into `trace`,
// so it must not outlive it.
const loop::TraceRow* rowAt(const std::vector<loop::TraceRow>& trace, double time) {
  const loop::TraceRow* at = nullptr;
  for (const loop::TraceRow& r : trace) {
    // The margin lets a row match when its time and the asked time are the same instant but differ
    // by rounding; without it the frame before would be picked.
    if (r.time > time + 1e-6) break;
    at = &r;
  }
  return at ? at : (trace.empty() ? nullptr : &trace.front());
}


// A flight that engaged but has no settling time falls back to the words of stableText, so the
// cell is not left blank.
std::string stableCell(const HoverFigures& f) {
  if (!f.engaged) return "not engaged";
  return f.stabiliseS ? format("%.1f s", *f.stabiliseS) : stableText(f);
}

}  // namespace

// The order of the tests matters: a flight that never engaged or was lost returns before its
// ratings are read, so no rating is shown for a hold that did not last. Otherwise the text is the
// overall rating, then the saturation note if there is one, then the remark on a short run.
std::string verdictText(const HoverFigures& f) {
  if (!f.engaged) return "not engaged";
  if (f.lost) return lostText(f);
  const std::string saturation = saturationText(f);
  const std::string rating = std::string(ratingName(f.overall)) + (saturation.empty() ? "" : ", " + saturation);
  if (!f.windowComplete) return rating + " (run shorter than 30 s)";
  return rating;
}

// Lists the figures that missed their desired band, parted by semicolons. The word "none" is also
// a signal: verdictLine compares against it to leave the list out, so the two must change
// together.
std::string outsideBands(const HoverFigures& f) {
  if (!f.engaged) return "the hold never flew";
  if (f.lost) return lostText(f) + ": no figures for a lost flight";
  std::vector<std::string> out;
  // The stored rating decides whether a figure is listed; the bounds are just printed beside it. A
  // figure rounded for display can therefore look equal to its bound and still be listed.
  const auto add = [&](Rating r, const std::string& figure, double desired, double adequate, const char* unit) {
    if (r == Rating::desired) return;
    out.push_back(figure + " (desired " + format("%g", desired) + unit + ", adequate " + format("%g", adequate) +
                  unit + ")");
  };
  // With no settling time there is no number to set against the bounds, so the wording of
  // stableText is listed whatever the rating says.
  if (f.stabiliseS)
    add(f.stabiliseRating, format("stable after %.1f s", *f.stabiliseS), kDesired.stabiliseS, kAdequate.stabiliseS,
        " s");
  else
    out.push_back(stableText(f));
  add(f.altitudeRating, "height " + format("%+.1f", f.altitudeMinFt) + "/" + format("%+.1f ft", f.altitudeMaxFt),
      kDesired.heightFt, kAdequate.heightFt, " ft");
  add(f.headingRating, "heading +-" + format("%.1f deg", f.headingDeg), kDesired.headingDeg, kAdequate.headingDeg,
      " deg");
  add(f.longitudinalRating, "longitudinal +-" + format("%.1f ft", f.longitudinalFt), kDesired.longitudinalFt,
      kAdequate.longitudinalFt, " ft");
  add(f.lateralRating, "lateral +-" + format("%.1f ft", f.lateralFt), kDesired.lateralFt, kAdequate.lateralFt, " ft");
  // A short run is listed even when all its ratings are desired, so such a flight does not come
  // out as "none".
  if (!f.windowComplete) out.push_back("run shorter than 30 s");
  std::string joined;
  for (const std::string& o : out) joined += (joined.empty() ? "" : "; ") + o;
  return joined.empty() ? "none" : joined;
}

// Joins two independent judgements, the hover task and the hold in wind, into one line; neither
// verdict affects the other.
std::string verdictLine(const HoverFigures& task, const HoverFigures& hold) {
  const auto one = [](const HoverFigures& f) {
    const std::string out = outsideBands(f);
    // For a lost or never engaged flight outsideBands would only say the same thing again in other
    // words, so the verdict stands alone.
    if (f.lost || !f.engaged) return verdictText(f);
    return verdictText(f) + (out == "none" ? std::string() : ", outside: " + out);
  };
  return "ADS-33E hover task: " + one(task) + " | hold in wind after engagement: " + one(hold);
}

// Describes the row rowAt finds for `time`. Any height under kLostHeightFt reads as "on the
// ground", the same limit missedAim uses, so both cells of a timeline row agree about it.
std::string stateAt(const std::vector<loop::TraceRow>& trace, double time) {
  const loop::TraceRow* r = rowAt(trace, time);
  if (!r) return "no trace";
  std::string s = r->heightFt < kLostHeightFt ? std::string("on the ground") : format("height %.1f ft", r->heightFt);
  s += r->unit.on ? format(", hover height %.0f ft", r->unit.hoverHeightFt) : std::string(", the unit off");
  s += format("; forward %+.2f", r->forward) + format(", right %+.2f m/s", r->right) +
       format(", turn %+.1f deg/s", r->turnRate);
  // Engaged and flying are separate states: the unit can be engaged while the pilot still has the
  // controls, and that case gets its own wording.
  s += r->holdFlying ? "; the unit flies" : (r->unit.engaged ? "; engaged, the pilot flies" : "; the pilot flies");
  return s;
}

// Compares the row at `time` with what the step aimed at and lists the differences. An empty
// result means the aim was met, or that there was no aim or no trace to judge by; timelineSection
// takes any other result as "not reached". Tolerances are exclusive, so a difference of exactly
// kAimHeightFt still counts as met.
std::string missedAim(const std::vector<loop::TraceRow>& trace, double time, const Aim& aim) {
  const loop::TraceRow* r = rowAt(trace, time);
  if (!aim.any || !r) return {};
  std::vector<std::string> miss;
  if (aim.unitFlies && !r->holdFlying) miss.push_back("the unit does not fly");
  if (aim.pilotFlies && r->holdFlying) miss.push_back("the unit still flies");
  // On the ground the height and set-point comparisons are skipped, as their differences would
  // only follow from being down; the one remark added at the end stands for the height aims.
  const bool ground = r->heightFt < kLostHeightFt;
  if (aim.holdsHoverHeight && !ground && std::abs(r->heightFt - r->unit.hoverHeightFt) > kAimHeightFt)
    miss.push_back(format("height %.1f ft", r->heightFt) + format(" against a hover height of %.0f ft",
                                                                  r->unit.hoverHeightFt));
  if (aim.heightFt && !ground && std::abs(r->heightFt - *aim.heightFt) > kAimHeightFt)
    miss.push_back(format("height %.1f ft", r->heightFt));
  if (aim.followsSetPoints && !ground) {
    // An aim with its own forward speed is judged by that speed further down, with its own
    // tolerance, so the set-point comparison is skipped and forward speed is not listed twice.
    if (!aim.forwardMs && std::abs(r->forward - r->unit.setForward) > kAimDriftMs)
      miss.push_back(format("forward %+.2f m/s", r->forward) + format(" against %+.2f", r->unit.setForward));
    if (std::abs(r->right - r->unit.setRight) > kAimDriftMs)
      miss.push_back(format("right %+.2f m/s", r->right) + format(" against %+.2f", r->unit.setRight));
  }
  if (aim.forwardMs && std::abs(r->forward - *aim.forwardMs) > kAimSpeedMs)
    miss.push_back(format("forward %+.2f m/s", r->forward));
  if (aim.turnDegs && std::abs(r->turnRate - *aim.turnDegs) > kAimTurnDegS)
    miss.push_back(format("turn %+.1f deg/s", r->turnRate));
  // Put in front because it explains the other differences, and added only if the step aimed at a
  // height; a step that was meant to end on the ground is not faulted for it.
  if (ground && (aim.holdsHoverHeight || aim.heightFt)) miss.insert(miss.begin(), "on the ground");
  std::string joined;
  for (const std::string& m : miss) joined += (joined.empty() ? "" : ", ") + m;
  return joined;
}

// Writes the text to a ".part" file beside the target and then renames it over the target. Until
// the rename the former file is untouched, so a failed write does not leave a half-written file
// under the final name. Two writers of the same target would share one ".part" file, so writes to
// one path must not overlap.
void writeTextFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path part = file;
  part += ".part";
  {
    // Streams report failure by their state and leave the cause to errno; clearing it first keeps
    // an error left by an earlier call out of the message.
    errno = 0;
    // Binary mode keeps each "\n" a single byte on Windows too, so the files come out the same on
    // every platform.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) throw Error(file.string() + ": cannot be written (" + std::strerror(errno) + ")");
    out << text;
    // Pushes the buffered text out while the stream can still be checked. A full disk may show
    // only here, and an error met later in the destructor would go unnoticed.
    out.flush();
    if (!out) throw Error(file.string() + ": cannot be written (" + std::strerror(errno) + ")");
  }
  // The inner block has ended, so the stream is closed by now; Windows may refuse to rename a file
  // that is still open. The error_code form lets the failure be thrown as an Error that names the
  // target.
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
  if (ec) throw Error(file.string() + ": cannot be written (" + ec.message() + ")");
}

// Builds the whole CSV in memory and writes it in one go. The column names are an interface: the
// gnuplot script in plots.gp selects columns such as 'hold', 'on' and 'set_forward_ms' by name, so
// a renamed column breaks the plots.
void writeTraceCsv(const std::vector<loop::TraceRow>& trace, const std::filesystem::path& file) {
  std::ostringstream s;
  s << "time_s,frame,hold,on,guard,engaged,hover_height_ft,set_forward_ms,set_right_ms,set_turn_degs,set_up_ms,"
       "height_ft,north_ft,east_ft,heading_deg,pitch_deg,roll_deg,forward_ms,right_ms,up_ms,turn_degs,"
       "elevator,aileron,rudder,throttle,wind_north_ms,wind_east_ms,pilot_phase\n";
  // One row must fit here with its newline; snprintf cuts a longer one, which would run two rows
  // together. Check the size when columns are added.
  char line[512];
  for (const loop::TraceRow& r : trace) {
    const loop::UnitView& u = r.unit;
    // Header, format and arguments list the same 28 fields in the same order, and a new column has
    // to go into all three at the same place. The decimals are repeated in leanTrace, which
    // promises gnuplot the same numbers as the CSV, so a change of precision belongs in both.
    std::snprintf(line, sizeof line,
                  "%.4f,%llu,%d,%d,%d,%d,%.0f,%.2f,%.2f,%.2f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%.4f,"
                  "%d,%d,%d,%d,%.3f,%.3f,%d\n",
                  r.time, static_cast<unsigned long long>(r.frame), r.holdFlying, u.on, u.guardOpen, u.engaged,
                  u.hoverHeightFt, u.setForward, u.setRight, u.setTurn, u.setUp, r.heightFt, r.north, r.east,
                  r.headingDeg, r.pitchDeg, r.rollDeg, r.forward, r.right, r.up, r.turnRate, r.controls.elevator,
                  r.controls.aileron, r.controls.rudder, r.controls.throttle, r.windNorth, r.windEast, r.pilotPhase);
    s << line;
  }
  writeTextFile(file, s.str());
}

namespace {

// Needs in.flight to be set, as do the other sections that read the flight. The wind direction is
// padded to three digits, so 45 degrees prints as 045.
void settingsSection(std::ostream& s, const ReportInputs& in) {
  const MainFlightResult& r = *in.flight;
  const loop::FlightSettings& st = in.settings;
  s << "# Closed-loop flight of the hover hold\n\n"
    << "The hover unit (`kestrel`, gauge \"hover\") flies the rig's helicopter model (OH-6A hover derivatives, NASA "
       "CR-3144) through the rig, with the slip, lever and Ng instruments on the same panel. Everything the unit did "
       "came from clicks on its panel and from its own gains.\n\n"
    << "| setting | value |\n|---|---|\n"
    << "| panel | " << in.panelName << " |\n"
    << "| frame rate | " << st.framesPerSecond << " frames/s |\n"
    << "| rate damper (SAS) | " << (st.sas ? "on" : "off (bare airframe)") << " |\n"
    << "| wind | " << format("%03.0f", st.windFromDeg) << " deg at " << format("%.0f", st.windKnots)
    << " kt, gusts (Dryden) seed " << st.seed << " |\n"
    << "| hover unit parameter text | "
    << (in.parameters.empty() ? std::string("none: base gains") : "`" + in.parameters + "`") << " |\n"
    << "| flight | " << format("%.1f", r.totalS) << " s, " << r.trace.size() << " frames, made in "
    << format("%.1f", in.wallSeconds) << " s |\n\n";
}

// The text as the unit reads it, and what the terminal warned of it.
void parametersSection(std::ostream& s, const ReportInputs& in) {
  // The parameter text is read again here instead of being taken from the flight, so the table
  // shows what the reader makes of it, including the multiplier 1 for gains the text does not
  // name.
  const HoverTextReading read = readHoverText(in.parameters);
  s << "## The parameter text as the unit read it\n\n"
    << "Each gain is its base value times the multiplier after its name (no name: 1); `defAlt` is the hover height "
       "the ON/OFF click sets.\n\n| name | read as |\n|---|---|\n";
  // Multipliers and kestrel::kGainNames are matched by index alone, so both must keep the same
  // order and the names must be at least as many.
  for (std::size_t i = 0; i < read.multipliers.size(); ++i)
    s << "| " << kestrel::kGainNames[i] << " | " << format("%g", read.multipliers[i]) << " |\n";
  s << "| " << kestrel::kDefAltName << " | "
    << (read.defAltFt ? format("%g", *read.defAltFt) + " ft" : std::string("not given: the unit's own hover height"))
    << " |\n\n";
  const std::vector<std::string> warnings = hoverTextWarnings(in.parameters);
  if (warnings.empty()) {
    s << "No warnings about the text.\n\n";
    return;
  }
  s << "Warnings about the text, as the terminal gave them after the gauge line's FILE:LINE (or `--params`):\n\n```\n";
  for (const std::string& w : warnings) s << "warning: " << w << "\n";
  s << "```\n\n";
}

// The two rows come from different flights: the task figures from in.task, the hold figures from
// the main flight's `hold`. Both go through the same two text functions, so the rows can be
// compared directly.
void verdictsSection(std::ostream& s, const ReportInputs& in) {
  const MainFlightResult& r = *in.flight;
  const HoverFigures& h = r.hold;
  const HoverFigures& task = in.task.figures;
  s << "## Verdicts\n\n"
    << "Two tasks, each with its own verdict, judged by the same bands (docs/fly.md). The ADS-33E hover task is the "
       "hover test below: at 100 ft moving 6 kt forward, trimmed for the wind, the unit engaged at once ("
    << in.task.label << ", this flight's wind and gusts). The hold in wind is this flight's 60 s from the HVR click, the pilot having brought the helicopter to a "
       "steady hover first.\n\n"
    << "| task | verdict | figures outside their desired band |\n|---|---|---|\n"
    << "| ADS-33E hover task (from 6 kt) | **" << verdictText(task) << "** | " << outsideBands(task) << " |\n"
    << "| hold in wind after engagement | **" << verdictText(h) << "** | " << outsideBands(h) << " |\n";
  // `hold` covers the judged 60 s and `held` reaches past them. This sentence is for a loss seen
  // only in `held`; a loss within the 60 s already shows in the verdict above.
  if (r.held.lost && !h.lost)
    s << "\nAfter the 60 s the hold lost the helicopter: " << format("%.1f s", r.held.lostAtS) << " after engagement ("
      << lostReasonText(r.held.lostReason) << ").\n";
  s << "\n";
}

void timelineSection(std::ostream& s, const ReportInputs& in) {
  const MainFlightResult& r = *in.flight;
  s << "## Timeline\n\nEach step of the script, and what the trace shows at that moment. A step that aims at a "
       "state the flight did not reach says so.\n\n"
    << "| time (s) | step | the trace then | snapshot |\n|---|---|---|---|\n";
  for (const Moment& m : r.moments) {
    // An empty string means the step got what it aimed at, and the step is then printed as it
    // stands. Otherwise the cell says what was found instead.
    const std::string missed = missedAim(r.trace, m.time, m.aim);
    // The link needs both a snapshot name and a rig that draws; a name alone would give a link to
    // a picture that was not made.
    s << "| " << format("%.1f", m.time) << " | "
      << (missed.empty() ? m.what : "not reached: " + m.what + "; instead " + missed) << " | "
      << stateAt(r.trace, m.time) << " | "
      << (m.snapshot.empty() || !in.drawn ? std::string() : "[" + m.snapshot + "](" + m.snapshot + ")") << " |\n";
  }
}

// Takes the figures of `hold` alone and prints each beside its bounds. The bounds here are literal
// text, while outsideBands prints kDesired and kAdequate, so a change to those constants must be
// carried into this table and its introduction by hand.
void holdSection(std::ostream& s, const MainFlightResult& r) {
  const HoverFigures& h = r.hold;
  s << "\n## The hold in wind after engagement\n\n"
    << "From the HVR click to the first set-point nudge, 60 s of hold in the wind, rated by the hover task's "
       "bands (docs/fly.md): stable after T, the earliest moment from which 30 s stay within 3 ft along and across "
       "the heading of where the helicopter was at T, 2 ft of the hover height and 5 deg of T's heading (desired, T "
       "within 5 s of engagement), or 6 ft, 4 ft and 10 deg (adequate, T within 8 s). The figures are those of "
       "that 30 s.\n\n";
  // Returns before the table, because the figures of a lost flight describe no completed hold.
  // lostAtS counts from engagement, so engagedAtS is added to give the time into the flight:
  // engaged at 40 s and lost 12 s later prints 52.0 s.
  if (!h.engaged || h.lost) {
    s << "**" << verdictText(h) << "**, " << format("%.1f s", r.engagedAtS + h.lostAtS)
      << " into the flight. No figures are given for a lost flight: see the timeline and the plots.\n\n";
    return;
  }
  // Names just the axes that touched a limit, each with its share of the window: a share of 0.25
  // prints as 25 %. If none did, the brackets are left out of the row.
  std::string limits;
  for (std::size_t a = 0; a < 4; ++a)
    if (h.atLimitShare[a] > 0)
      limits += (limits.empty() ? "" : ", ") + std::string(kAxisNames[a]) + format(" %.0f %%", 100 * h.atLimitShare[a]);
  s << "| figure | this flight | desired | adequate | rating |\n|---|---|---|---|---|\n"
    << "| engagement to stable hover (T) | " << stableCell(h) << " | 5 s | 8 s | " << ratingName(h.stabiliseRating)
    << " |\n"
    << "| height against hover height | " << format("%+.1f", h.altitudeMinFt) << " / "
    << format("%+.1f", h.altitudeMaxFt) << " ft | +-2 ft | +-4 ft | " << ratingName(h.altitudeRating) << " |\n"
    << "| heading against T's | +-" << format("%.1f", h.headingDeg) << " deg | +-5 deg | +-10 deg | "
    << ratingName(h.headingRating) << " |\n"
    << "| longitudinal position (along T's heading) | +-" << format("%.1f", h.longitudinalFt)
    << " ft | +-3 ft | +-6 ft | " << ratingName(h.longitudinalRating) << " |\n"
    << "| lateral position (across it) | +-" << format("%.1f", h.lateralFt) << " ft | +-3 ft | +-6 ft | "
    << ratingName(h.lateralRating) << " |\n"
    << "| distance from T's point, largest | " << format("%.1f", h.driftFt) << " ft | | | |\n"
    << "| ground speed, rms | " << format("%.2f", h.speedRmsKt) << " kt | | | |\n"
    << "| pitch or roll swing | +-" << format("%.1f", h.attitudeSwingDeg) << " deg | | | |\n"
    << "| controls at an output limit | " << format("%.0f %%", 100 * h.saturationShare) << " of the window"
    << (limits.empty() ? std::string() : " (" + limits + ")") << " | | | |\n"
    << "| overall | " << (h.windowComplete ? "" : "run shorter than 30 s") << " | | | **" << verdictText(h)
    << "** |\n\n";
}

// `named` puts the quantity's name in front, which is needed when several share one table cell.
// Feet get one decimal, other units two.
std::string responseText(const Response& r, bool named, double value) {
  // The string_view makes this a comparison of characters; two plain C strings would be compared
  // by address.
  const bool ft = std::string_view(r.unit) == "ft";
  return (named ? std::string(r.name) + " " : std::string()) + format(ft ? "%.1f " : "%.2f ", value) + r.unit;
}

// One stretch: the set-points it changed and how each settled, the attitude,
// the controls' work; no figures once the hold had lost the helicopter.
void stretchRow(std::ostream& s, const MainFlightResult& r, const StretchFigures& f) {
  s << "| " << f.name << " | " << format("%.1f", f.fromS) << " to " << format("%.1f", f.toS) << " | ";
  // Loss is stored from engagement but stretches are in flight time, hence the sum. Engaged at 40
  // s and lost after 25 s gives 65 s: a stretch from 60 to 70 s shows the verdict, one from 70 to
  // 80 s says "lost before it", and one from 40 to 60 s keeps its figures.
  const double lostAt = r.engagedAtS + r.held.lostAtS;
  // The small margin counts a loss at the very end of a stretch as falling within it, despite
  // rounding in the sum.
  if (r.held.lost && lostAt <= f.toS + 1e-9) {
    if (lostAt >= f.fromS)
      s << "**" << verdictText(r.held) << format(", %.1f s into the flight", lostAt) << "**: no figures";
    else
      s << "lost before it: no figures";
    // Six empty cells fill the row up to the nine columns of the header in stretchesSection; a
    // column added there needs one more here.
    s << " | | | | | | |\n";
    return;
  }
  std::string change, settle, overshoot;
  // With a single response the change column already says which quantity is meant, so the later
  // cells leave the name out.
  const bool named = f.responses.size() > 1;
  for (const Response& q : f.responses) {
    const bool ft = std::string_view(q.unit) == "ft";
    const char* v = ft ? "%.0f" : "%+.2f";
    change += (change.empty() ? "" : "; ") + std::string(q.name) + " " + format(v, q.from) + " to " +
              format(v, q.to) + " " + q.unit;
    const char* v2 = ft ? "%.1f" : "%.2f";
    // A step no larger than the wander before it cannot be told from it.
    const bool lost = q.band >= std::abs(q.to - q.from);
    settle += (settle.empty() ? "" : "; ") + (named ? std::string(q.name) + " " : std::string()) +
              (lost        ? std::string("**not measurable**: the wander before the step is as large as the step")
               : q.settleS ? format("%.1f s", *q.settleS)
                           : "**not settled**: " + format(ft ? "+-%.1f " : "+-%.2f ", q.swingAmplitude) + q.unit +
                                 " about " + format(v2, q.swingMean) +
                                 (q.swingPeriodS > 0 ? format(", period %.1f s", q.swingPeriodS) : std::string())) +
              " (band +-" + format(v2, q.band) + ")";
    // The share is of the step's size, whatever its direction: from 100 to 110 ft with 1.5 ft
    // beyond the new set-point prints "1.5 ft (15 %)".
    overshoot += (overshoot.empty() ? "" : "; ") + responseText(q, named, q.overshoot) +
                 format(" (%.0f %%)", 100 * q.overshoot / std::abs(q.to - q.from));
  }
  // Finds the axis with the highest burst rate. The comparison is strict, so a tie keeps the
  // earlier axis, and with no reversals at all the first axis is shown with 0.0.
  std::size_t burst = 0;
  std::string limits;
  for (std::size_t a = 0; a < 4; ++a) {
    if (f.burstPerS[a] > f.burstPerS[burst]) burst = a;
    if (f.atLimitS[a] > 0)
      limits += (limits.empty() ? "" : ", ") + std::string(kAxisNames[a]) + format(" %.1f s", f.atLimitS[a]);
  }
  s << (change.empty() ? "none" : change) << " | " << settle << " | " << overshoot << " | "
    << format("%.1f deg", f.largestAttitudeDeg) << " | " << format("%.1f", f.reversalsPerS[0]) << ", "
    << format("%.1f", f.reversalsPerS[1]) << ", " << format("%.1f", f.reversalsPerS[2]) << ", "
    << format("%.1f", f.reversalsPerS[3]) << " | " << kAxisNames[burst] << format(" %.1f", f.burstPerS[burst])
    << " | " << (limits.empty() ? "none" : limits) << " |\n";
}

// Most thresholds in the introduction are printed from the constants, so that text follows them
// when they change. The output limits are written out as words and do not.
void stretchesSection(std::ostream& s, const MainFlightResult& r) {
  s << "## Each phase of the flight\n\n"
    << "From each change of what the unit holds to the next. Settled: from the set-point's last change until the "
       "quantity stays within its band of it to the phase's end, for at least "
    << format("%.0f s", kSettledForS) << "; the band is " << format("%.0f %%", 100 * kSettleShare) << " of the step or "
    << format("%.0f", kSettleSpreads)
    << " standard deviations of the quantity in the hold before the step, whichever is larger. A quantity that "
       "keeps swinging past its band is not settled: half its peak-to-peak swing over the phase's second half "
       "since the change, and the swing's period; a step no larger than its band is not measurable in that wander. "
       "Overshoot: furthest beyond the new set-point, in the step's direction. A control reversal is a turn back by "
       "more than "
    << format("%.0f %%", 100 * kReversalShare)
    << " of the control's travel; many a second is chatter, and the most in any " << format("%.0f s", kBurstS)
    << " shows a burst of it. An output limit: +-6000 for the cyclic and pedals, "
       "5000 and 15000 for the collective, where the unit's outputs stop.\n\n"
    << "| phase | time (s) | set-point change | settled after | overshoot | largest pitch or roll | control reversals "
       "a second (elevator, aileron, rudder, throttle) | most reversals in any "
    << format("%.0f s", kBurstS) << ", a second | at an output limit |\n|---|---|---|---|---|---|---|---|---|\n";
  // The figures of a stretch are worked out here from the full trace, not stored with the flight.
  // The full trace is passed because a response is judged against the wander before its step,
  // which lies outside the stretch.
  for (const Stretch& span : r.stretches) stretchRow(s, r, stretchFigures(r.trace, span));
  s << "\n";
}

void bumpSection(std::ostream& s, const HoverFigures& h) {
  // The order must match the arrays in `bump`, which are read by the same index: elevator,
  // aileron, rudder, throttle. The second value is the event's id, printed beside the name.
  static const std::pair<const char*, std::uint32_t> axes[] = {{"elevator", gauge::event::elevatorAxis},
                                                                {"aileron", gauge::event::aileronAxis},
                                                                {"rudder", gauge::event::rudderAxis},
                                                                {"throttle", gauge::event::throttleAxis}};
  s << "### Bump at engagement\n\nThe unit's first outputs against the control positions of the frame before "
       "(axis-event units; full travel 32768 for the cyclic and pedals, 16384 for the collective).\n\n"
    << "| axis | before | first output | step |\n|---|---|---|---|\n";
  for (std::size_t i = 0; i < 4; ++i)
    s << "| " << axes[i].first << " (" << axes[i].second << ") | " << h.bump.before[i] << " | "
      << h.bump.first[i] << " | " << h.bump.step[i] << " |\n";
  s << "\nLargest step: " << format("%.2f", h.bump.worstPercent) << " % of its axis's full travel.\n\n";
}

// The height step is judged by `held`, not `hold`, since it comes after the judged 60 s. A
// negative stepRiseS means the height was never reached and is put into words instead of being
// printed as a time.
void stepSection(std::ostream& s, const MainFlightResult& r) {
  s << "### Height step and release\n\n";
  if (r.held.lost)
    s << "- The + button held until the unit read " << format("%.0f", r.stepTargetFt)
      << " ft; no figures: the hold had lost the helicopter " << format("%.1f s", r.held.lostAtS)
      << " after engagement (" << lostReasonText(r.held.lostReason) << ").\n";
  else
    s << "- The + button held until the unit read " << format("%.0f", r.stepTargetFt)
      << " ft; from its release the height was within 2 ft of it after "
      << (r.stepRiseS >= 0 ? format("%.1f s", r.stepRiseS) : std::string("never (not reached)")) << ", overshoot "
      << format("%.1f", r.stepOvershootFt) << " ft.\n";
  // Printed for a lost flight as well, because the guard's release can be judged without a good
  // hold: the controls at release and one frame later show whether letting go moved them.
  s << "- Closing the guard let go: the controls were " << r.controlsAtRelease.elevator << ", "
    << r.controlsAtRelease.aileron << ", " << r.controlsAtRelease.rudder << ", " << r.controlsAtRelease.throttle
    << " (elevator, aileron, rudder, throttle) and " << r.controlsAfterRelease.elevator << ", "
    << r.controlsAfterRelease.aileron << ", " << r.controlsAfterRelease.rudder << ", "
    << r.controlsAfterRelease.throttle << " one frame later; the unit sent " << r.eventsAfterRelease
    << " events after the release.\n\n";
}

// One row of figures, or the verdict alone for a flight the hold lost.
void figuresRow(std::ostream& s, const std::string& label, const HoverFigures& f, bool bump,
                const std::string& tail) {
  // The extra last cell exists only when a tail is given, so the rows of one table must all have a
  // tail or all go without.
  const std::string end = tail.empty() ? "" : " " + tail + " |";
  // Keeps the column count of a full row: five empty cells for the figures, one more if the table
  // has a bump column, then the verdict. Without them the verdict would land under "stable after".
  if (f.lost || !f.engaged) {
    s << "| " << label << " | | | | | |" << (bump ? " |" : "") << " **" << verdictText(f) << "** |" << end << "\n";
    return;
  }
  s << "| " << label << " | " << stableCell(f) << " | " << format("%+.1f", f.altitudeMinFt) << " / "
    << format("%+.1f", f.altitudeMaxFt) << " ft | +-" << format("%.1f", f.headingDeg) << " deg | +-"
    << format("%.1f", f.longitudinalFt) << " / +-" << format("%.1f", f.lateralFt) << " ft | +-"
    << format("%.1f", f.attitudeSwingDeg) << " deg | "
    << (bump ? format("%.1f", f.bump.worstPercent) + " % | " : std::string()) << verdictText(f) << " |" << end << "\n";
}

// Sets the main flight's hold beside the same flight at another frame rate. Both rows ask for the
// bump cell, which the eight-column header here requires.
void otherRateSection(std::ostream& s, const ReportInputs& in) {
  s << "### The same flight at " << in.otherFps << " frames/s\n\n"
    << "| frame rate | stable after | height | heading | longitudinal / lateral | attitude swing | bump | rating "
       "|\n|---|---|---|---|---|---|---|---|\n";
  figuresRow(s, std::to_string(in.settings.framesPerSecond) + " frames/s (this flight)", in.flight->hold, true, {});
  figuresRow(s, std::to_string(in.otherFps) + " frames/s", in.otherRate, true, {});
}

void hoverTestSection(std::ostream& s, const ReportInputs& in) {
  // Leaves out the heading too, so a report without these runs has no empty table.
  if (in.hoverTests.empty()) return;
  s << "\n## The hover test (ADS-33E hover task): bare airframe and rate damper, 18 and 30 frames/s\n\n"
    << "At 100 ft moving 6 kt forward (the task begins at 6 to 10 kt), trimmed for the wind, the unit engaged by "
       "clicks at once (the start of the deceleration), the same wind and gusts, this parameter text, rated by the "
       "bands above. The last column is the pitch swing in calm air after "
       "a 0.5 kt start: its growth from one cycle to the next (above 1 it diverges, until the unit's output limits "
       "bound it).\n\n"
    << "| case | stable after | height | heading | longitudinal / lateral | attitude swing | rating | calm-air pitch "
       "swing |\n"
       "|---|---|---|---|---|---|---|---|\n";
  for (const Comparison& c : in.hoverTests) {
    // Growth and period are given only when a swing was found; otherwise just the late swing is
    // shown. A growth of 1.05 prints as "x1.05 a cycle", meaning each swing is 5 % larger than the
    // last.
    const std::string swing = c.calm.found ? format("x%.2f a cycle", c.calm.growthPerCycle) +
                                                 format(", period %.1f s", c.calm.periodS) +
                                                 format(", +-%.1f deg late", c.calm.lateSwingDeg)
                                           : format("none (+-%.1f deg late)", c.calm.lateSwingDeg);
    figuresRow(s, c.label, c.figures, false, swing);
  }
}

// The names go into the image links as they are, so relative ones resolve from the folder the
// report lies in. An empty plot list has two causes, and `drawn` tells them apart: plots switched
// off, or a rig that does not draw.
void picturesSection(std::ostream& s, const ReportInputs& in) {
  s << "\n## Plots\n\nThe green background marks the frames the unit flew; dashed lines mark the snapshots, the "
       "engagement and the release.\n\n";
  for (const std::string& p : in.plots) s << "![" << p << "](" << p << ")\n\n";
  if (in.plots.empty())
    s << (in.drawn ? "Plots were not made (--no-plots).\n\n" : "Plots were not made: this rig does not draw.\n\n");
  s << "## Snapshots\n\n";
  if (!in.drawn) s << "Snapshots were not made: this rig does not draw.\n\n";
  for (const std::string& p : in.snapshots) s << "![" << p << "](" << p << ")\n\n";
  if (!in.animation.empty()) s << "## Animation\n\n![the panel through the flight](" << in.animation << ")\n";
}

// The main flight's report: a small grid flown with the flight's settings and
// parameter text, on the default panel.
std::string envelopeReportSection(const ReportInputs& in) {
  // The number of flights comes from the data, but the winds and seeds in the text are fixed
  // words; whoever changes the small grid must change them as well.
  const std::vector<FlightRecord>& flights = in.smallEnvelope;
  std::ostringstream s;
  s << "## Envelope (small grid)\n\n"
    << "The hover test above flown with this flight's rate damper, frame rate and parameter text on the default "
       "panel, in winds of 0 to 30 kt from ahead, the right, behind and the left, gust seeds 1 to 3: "
    << flights.size() << " flights, the worst of each wind speed. " << gustsText(in.settings.gustKnots)
    << ". `rig envelope` flies the full grid.\n\n"
    << worstByWind(flights) << "\n";
  return s.str();
}

}  // namespace

// Runs the sections in reading order and returns the text without writing a file. The order
// carries meaning: the prose points to "the hover test below" and "the bands above", and the "###"
// parts for bump, step and frame rate sit under the heading stretchesSection opens. in.flight must
// not be null.
std::string reportMarkdown(const ReportInputs& in) {
  std::ostringstream s;
  settingsSection(s, in);
  verdictsSection(s, in);
  parametersSection(s, in);
  timelineSection(s, in);
  holdSection(s, *in.flight);
  stretchesSection(s, *in.flight);
  bumpSection(s, in.flight->hold);
  stepSection(s, *in.flight);
  otherRateSection(s, in);
  hoverTestSection(s, in);
  // The section before ends in a table row, and the blank line closes that table. It is needed
  // even when hoverTestSection wrote nothing, because the frame-rate table then comes directly
  // before.
  s << "\n" << envelopeReportSection(in);
  picturesSection(s, in);
  return s.str();
}

}  // namespace rig::fly
