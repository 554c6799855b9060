/*
 * Flies the hover test for each combination of wind speed, direction and gust seed, rates the
 * results by cell, and writes them as a table, a report and, where wanted, a plot. The parser
 * fills one shared set of arguments, and the subcommand's callback hands it to envelopeCommand.
 * That settles the grid and the panel before it makes a folder, then flies, writes into a folder
 * of its own and moves the outputs into place last. The plot takes two steps: plotScript turns the
 * flights into gnuplot text, and runGnuplot draws from it. Errors are thrown, to be printed by
 * runCommandAndExit.
 */
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "rig/search/envelope.h"
#include "rig/commands/commands.h"
#include "rig/command_exit.h"
#include "rig/commands/terminal_line.h"
#include "rig/search/worker_pool.h"
#include "rig/outputs/plots.h"
#include "rig/outputs/report.h"
#include "rig/hover_text.h"
#include "rig/backgrounds.h"
#include "rig/file_identity.h"
#include "rig/output.h"
#include "rig/format.h"
#include "rig/option_checks.h"
#include "rig/defaulted.h"

namespace rig::fly {

namespace {

// A gnuplot string in single quotes, where only a doubled quote is special.
std::string gnuplotQuoted(const std::string& s) {
  // An apostrophe comes out twice: it's becomes 'it''s'. Backslashes pass unchanged, as gnuplot
  // reads no escapes in single quotes.
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// The smallest gap between neighbours, capped at `otherwise`: 0, 2, 4 with 5 gives 2, and 0, 10,
// 20 with 5 gives 5. A single value, a repeated one or a falling list gives `otherwise`, so a box
// never has zero or negative width as long as that is positive.
double spacing(const std::vector<double>& v, double otherwise) {
  double d = otherwise;
  for (std::size_t i = 1; i < v.size(); ++i) d = std::min(d, v[i] - v[i - 1]);
  return d > 0 ? d : otherwise;
}

// Wind speed against direction, a box a cell coloured by its worst outcome,
// labelled with the figure that set it.
std::string plotScript(const std::vector<FlightRecord>& flights, const EnvelopeGrid& grid,
                       const EnvelopeAbout& about, const std::filesystem::path& png) {
  // The size of a cell in degrees and knots. Half of it is the reach of a box each way, and the
  // margin that keeps the outermost boxes whole.
  const double dx = spacing(grid.directions, 30), dy = spacing(grid.winds, 5);
  std::ostringstream s;
  // The colour range of -0.5 to 3.5 in four colours makes bands one wide, so the outcomes 0 to 3
  // each fall in the middle of a band. The title's line break is joined on in double quotes
  // because single quotes would show it as typed.
  s << "# The envelope's plot, made by rig envelope; run again with: gnuplot envelope.gp\n"
    << "set terminal pngcairo size 1100,640 font 'DejaVu Sans,9'\nset output " << gnuplotQuoted(png.string())
    << "\nset title " << gnuplotQuoted(std::string("hover hold, rate damper ") + (about.sas ? "on" : "off") + ", " +
                                       std::to_string(about.fps) + " frames/s, the worst of " +
                                       std::to_string(grid.seeds.size()) + " gust seeds a cell")
    << ".\"\\n\"." << gnuplotQuoted(gustsText(about.turbulenceKt)) << " noenhanced\nset xlabel 'wind from, degrees off the nose (090: from the right)'\n"
    << "set ylabel 'wind speed (kt)'\nunset key\nset cbrange [-0.5:3.5]\nset palette maxcolors 4\n"
    << "set palette defined (0 '#3b9b4f', 1 '#e6c440', 2 '#d8552f', 3 '#5c1b14')\n"
    << "set cbtics ('desired' 0, 'adequate' 1, 'beyond' 2, 'lost' 3)\n"
    << "set xrange [" << grid.directions.front() - dx / 2 << ":" << grid.directions.back() + dx / 2 << "]\n"
    << "set yrange [" << grid.winds.front() - dy / 2 << ":" << grid.winds.back() + dy / 2 << "]\n"
    << "set xtics (";
  // The label has three digits and the position is the plain number: 30 gives '030' 30.
  for (std::size_t i = 0; i < grid.directions.size(); ++i)
    s << (i ? ", " : "") << "'" << format("%03.0f", grid.directions[i]) << "' " << grid.directions[i];
  s << ")\nset ytics (";
  for (std::size_t i = 0; i < grid.winds.size(); ++i) s << (i ? ", " : "") << grid.winds[i];
  s << ")\n$cells << EOD\n";
  // A row for each cell: direction, wind, outcome as a number, and label. The plot command at the
  // end picks these columns by position.
  for (const Cell& c : envelopeCells(flights)) {
    const Rating o = outcomeOf(*c.worst);
    const HoverFigures& f = c.worst->figures;
    // A desired cell keeps an empty label; the colour says enough.
    std::string label = o == Rating::desired ? "" : decidingFigure(*c.worst);
    if (o == Rating::lost) label = format("lost %.0f s", f.lostAtS);
    // Never stable: the band that broke, and how far it went.
    const double went[] = {0, f.altitudeFt, f.headingDeg, f.longitudinalFt, f.lateralFt};
    // This array and the one above are indexed by the number of a Figure, so their order has to
    // follow that enum.
    const char* shortName[] = {"", "height", "heading", "long.", "lat."};  // a cell is narrow
    // Needs a band that broke, so the index below never picks the blank entry.
    const bool never = o == Rating::beyond && !f.stabiliseS && f.broke.figure != Figure::none;
    if (never)
      label =
          std::string(shortName[static_cast<int>(f.broke.figure)]) +
          format(f.broke.figure == Figure::heading ? " %.0f deg" : " %.0f ft", went[static_cast<int>(f.broke.figure)]);
    // A quote would end the label early and a backslash would start an escape. This comes before
    // the line breaks are put in, or it would wipe out their backslashes.
    for (char& ch : label)
      if (ch == '"' || ch == '\\') ch = ' ';
    // Two lines fit a cell: "stable after\n12.3 s", "lateral\n+-7.4 ft", "never stable\nlat. 61 ft".
    const std::size_t last = never ? std::string::npos : label.rfind(' ');
    // The cut is at the last space but one, which keeps a number with its unit: "stable after 12.3
    // s" has spaces at 12 and 17 and is cut at 12. With a single space the cut falls there. A
    // space at 0 is set apart because last - 1 would wrap round.
    std::size_t cut = last == std::string::npos || last == 0 ? last : label.rfind(' ', last - 1);
    if (cut == std::string::npos) cut = last;
    // Writes a backslash and an n, not a line break: the row must stay one line, and gnuplot
    // breaks the label when it reads the quoted text.
    if (cut != std::string::npos) label = label.substr(0, cut) + "\\n" + label.substr(cut + 1);
    if (never) label = "never stable\\n" + label;
    s << c.directionDeg << " " << c.windKt << " " << static_cast<int>(o) << " \"" << label << "\"\n";
  }
  s << "EOD\nplot $cells using 1:2:(" << dx / 2 << "):(" << dy / 2
    << "):3 with boxxyerror fillcolor palette fillstyle solid border lc rgb '#ffffff', \\\n"
    << "     $cells using 1:2:4 with labels font ',7' noenhanced\n";
  return s.str();
}

// gnuplot in `folder`, so that the script names its picture as a user who
// runs it again there would.
void runGnuplot(const std::filesystem::path& folder, const char* script, const char* log) {
  const std::filesystem::path logFile = folder / log;
  // gnuplot takes its arguments in order, so the cd comes before the script is opened by its bare
  // name. The rig's own working folder does not change.
  if (runProgram({"gnuplot", "-e", "cd " + gnuplotQuoted(folder.string()), script}, logFile) != 0)
    throw Error("gnuplot failed on " + (folder / script).string() + "; see " + logFile.string());
}

// The closed loop's frame rate and gusts, with the rate damper on.
struct EnvelopeArgs {
  std::string panel, modules, out = "out/envelope";
  // Optional, so that no text given can be told from an empty one.
  std::optional<std::string> params;
  std::string sas = "on";
  // The help and the note for --fps spell this default out as 18, so a change has to be made there
  // too. The same goes for the sweeps and the seeds below.
  int fps = loop::FlightSettings{}.framesPerSecond;
  std::string winds = "0:35:5", directions = "0:330:30";
  int seeds = 10;
  std::uint64_t firstSeed = 1;
  double turbulence = loop::FlightSettings{}.gustKnots;
  int jobs = processorCount();
  bool noPlot = false;
  Defaulted defaulted;
};

// Returns 0 once the grid is flown and written, however badly the cells are rated; failures leave
// as exceptions.
int envelopeCommand(const EnvelopeArgs& a) {
  const auto began = std::chrono::steady_clock::now();
  // Checked first, so that a missing gnuplot is reported before the long flying and not after it.
  const bool plot = kDraws && !a.noPlot;
  if (plot && !gnuplotAvailable())
    throw Error("gnuplot with its pngcairo terminal is not installed (Debian: gnuplot-nox); install it, or pass "
                "--no-plot");
  EnvelopeGrid grid;
  grid.winds = parseSweep(a.winds, 5, "--winds", 0, kMostWindKt);
  grid.directions = parseSweep(a.directions, 30, "--directions", 0, 360);
  grid.seeds = seedRange(a.firstSeed, a.seeds);
  // Refused before a flight or a folder is made.
  const std::string tooMany = limits::pastWhole(
      std::uint64_t{grid.winds.size()} * grid.directions.size() * grid.seeds.size(), limits::kMaxGridFlights,
      "flights: " + std::to_string(grid.winds.size()) + " winds x " + std::to_string(grid.directions.size()) +
          " directions x " + std::to_string(grid.seeds.size()) + " seeds");
  // An empty text means the grid is within the limit. The product starts from a 64-bit value so
  // that it does not wrap at 32 bits where size_t is that narrow.
  if (!tooMany.empty()) throw Error(tooMany);
  // What the flights have in common; wind, direction and seed come from the conditions.
  HoverTest base = defaultHoverTest();
  base.panel = loop::flightPanel(a.panel, a.params);
  base.loop.sas = a.sas == "on";
  base.loop.framesPerSecond = a.fps;
  base.loop.gustKnots = a.turbulence;
  base.loop.moduleDir = a.modules;
  std::printf("rig envelope: %s\n", a.defaulted.line().c_str());
  // Flushed so that the line shows before the long wait, even into a pipe.
  std::fflush(stdout);
  warnBackgrounds(base.panel);
  warnHoverText(base.panel, a.panel.empty() ? std::string("default panel") : a.panel, a.params.has_value());
  // The outputs go to a folder of their own in the output folder, moved into
  // place only when all of them are written.
  const std::filesystem::path final = a.out;
  OutputSet outputs(panelInputs(a.panel, base.panel));
  const std::filesystem::path out = outputs.folder(final);
  for (const char* name : {"envelope.csv", "envelope.md", "envelope.gp", "envelope.png"}) outputs.claim(final / name);

  const std::vector<Condition> conditions = gridConditions(grid);
  TerminalLine line;
  const std::vector<FlightRecord> flights = flyEnvelope(
      base, conditions, a.jobs, [&](std::size_t done, std::size_t count) { line.bar("envelope", done, count, "flights"); });
  line.done();
  // Taken before any file is written, so the time printed leaves out gnuplot's.
  const double flownS = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  EnvelopeAbout about;
  about.sas = base.loop.sas;
  about.fps = a.fps;
  about.turbulenceKt = a.turbulence;
  // The first hover gauge with a parameter text supplies it; later ones do not replace it.
  for (const PanelWindow& w : base.panel.windows)
    for (const GaugePlacement& g : w.gauges)
      if (g.gauge == "hover" && about.parameters.empty()) about.parameters = g.parameters;
  outputs.writing([&] {
    writeTextFile(out / "envelope.csv", envelopeCsv(flights));
    std::string md = envelopeMarkdown(flights, about);
    if (plot) {
      // The picture has a bare name, so the script still works after its folder is moved.
      writeTextFile(out / "envelope.gp", plotScript(flights, grid, about, "envelope.png"));
      runGnuplot(out, "envelope.gp", "gnuplot.log");
      // Reached only when gnuplot succeeded; a failure throws above and skips this.
      std::filesystem::remove(out / "gnuplot.log");
      md += "\n![the envelope](envelope.png)\n";
    }
    // Written last, as the picture's link is added only once the picture has been drawn.
    writeTextFile(out / "envelope.md", md);
  });
  // Before the summary, so that "wrote" is printed only after the move.
  outputs.commit();
  const int workers = workersFor(flights.size(), a.jobs);
  const auto counted = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::printf("rig envelope: %s (%s x %s x %s) in %.1f s on %s\n%s", counted(flights.size(), "flight", "flights").c_str(),
              counted(grid.winds.size(), "wind", "winds").c_str(),
              counted(grid.directions.size(), "direction", "directions").c_str(),
              counted(grid.seeds.size(), "seed", "seeds").c_str(), flownS,
              counted(static_cast<std::size_t>(workers), "worker", "workers").c_str(), worstByWind(flights).c_str());
  std::printf("wrote %s: envelope.csv, envelope.md%s\n", final.string().c_str(), plot ? ", envelope.png" : "");
  return 0;
}

}  // namespace

void addEnvelopeCommand(CLI::App& app) {
  // The options write straight into these fields after this function has returned. The callback's
  // copy of the pointer keeps them alive until then.
  auto a = std::make_shared<EnvelopeArgs>();
  auto* cmd = app.add_subcommand(
      "envelope", "fly the hover test over a grid of wind speed, direction and gust seed, and rate every cell");
  // Ties an option to the words that state its default, for the first output line.
  const auto given = [&](CLI::Option* o, std::string what) { a->defaulted.note(o, std::move(what)); };
  cmd->add_option("--panel", a->panel, "panel configuration to fly (default: the built-in one)");
  cmd->add_option("--params", a->params, "parameter text for the hover gauge (replaces the panel's)");
  given(cmd->add_option("--sas", a->sas, "the model's rate damper, on or off (default on)")
            ->check(CLI::IsMember({"on", "off"})),
        "rate damper on (--sas)");
  given(cmd->add_option("--fps", a->fps, "frame rate (default 18)")->transform(countIn(1, limits::kMaxFramesPerSecond)),
        "18 frames/s (--fps)");
  given(cmd->add_option("--winds", a->winds, "wind speeds in knots " + rangeText(0, kMostWindKt) + ", A:B:STEP (default 0:35:5)"),
        "winds 0:35:5 kt (--winds)");
  given(cmd->add_option("--directions", a->directions,
                        "wind directions from the nose in degrees " + rangeText(0, 360) + ", A:B:STEP (default 0:330:30)"),
        "directions 0:330:30 (--directions)");
  given(cmd->add_option("--seeds", a->seeds, "gust seeds a cell (default 10)")->transform(countIn(1, limits::kMaxSeeds)),
        "10 gust seeds (--seeds)");
  cmd->add_option("--first-seed", a->firstSeed, "the first gust seed (default 1)")->transform(seedCheck());
  given(cmd->add_option("--turbulence", a->turbulence,
                        "W20 of the gusts in knots apart from the wind (0: calm air; default: the wind)")
            ->check(realIn(0, limits::kMaxWindKnots)),
        "gusts with W20 = the wind (--turbulence)");
  cmd->add_option("--out", a->out, "output folder (default out/envelope)");
  cmd->add_option("--jobs", a->jobs, "worker processes (default: one a processor)")->transform(countIn(1, 1024));
  cmd->add_option("--modules", a->modules, "module folder (default: the configuration's, else the build's)");
  cmd->add_flag("--no-plot", a->noPlot, "make no plot (gnuplot not needed)");
  // The outer capture is a copy because the callback runs later, during the parse. The inner one
  // can be a reference, as it is used at once and the call never returns.
  cmd->callback([a] { runCommandAndExit([&] { return envelopeCommand(*a); }, "flying the envelope"); });
}

}  // namespace rig::fly
