// A live run without the window, driven as the window drives it, then its
// recording replayed by `rig run`'s own code: the same key events, frame by
// frame. And what the flight lines of a scenario accept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "rig/flight_trace.h"
#include "rig/loop/flight_loop.h"
#include "rig/live/session.h"
#include "rig/scenario.h"

namespace {

using namespace rig::live;
using namespace rig::loop;

// The process id in the name keeps test processes that run at once out of each other's files, and
// removing the directory first clears what an earlier run left under the same name. Within one
// process two callers need different names, or the second wipes the first's files.
std::filesystem::path freshDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("rig-live-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A file that cannot be opened gives an empty string, not an error. In the replay test that reads
// as a trace without rows, which the check after the row loop reports.
std::string readFile(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Panel pixels of the built-in panel's hover unit.
constexpr int kOnOff[] = {285, 61}, kGuard[] = {335, 90}, kHvr[] = {335, 150}, kPlus[] = {278, 132};

// A live run driven frame by frame, with what the replay's watch line
// traces (height, collective, elevator) and the flight's own columns, after
// each frame.
constexpr int kWatched[] = {614, 128, 309};

// Only frames flown through frames() below add a row to watched. Calling run.frame() directly
// would leave watched a row short of the live trace, and the comparison would go wrong from there
// on. The run is held by reference and must outlive the Drive.
struct Drive {
  LiveRun& run;
  std::string watched;
  double highestM = 0;

  void click(const int (&p)[2]) {
    run.mouseDown(p[0], p[1]);
    run.mouseUp();
  }
  void frames(int n, const std::function<void(LiveRun&, int)>& each = {}) {
    for (int i = 0; i < n; ++i) {
      // The callback runs before the frame, so input set at i already acts in frame i. The count
      // starts at 0 again with each call of frames().
      if (each) each(run, i);
      run.frame();
      std::string row;
      for (int id : kWatched) {
        char buf[32];
        // to_chars writes the shortest text that reads back as the same double, so equal text
        // means equal values. Such text has at most 24 characters, which is why the 32-byte buffer
        // needs no check of ec.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, run.panel().variable(id));
        row += "," + std::string(buf, end);
      }
      // The row starts with a comma because the test appends it straight to the live trace's row
      // for the same frame.
      watched += row + rig::flightTraceFields(run.flight()) + "\n";
      highestM = std::max(highestM, run.panel().variable(614));
    }
  }
};

void frames(LiveRun& run, int n) {
  for (int i = 0; i < n; ++i) run.frame();
}
void click(LiveRun& run, const int (&p)[2]) {
  run.mouseDown(p[0], p[1]);
  run.mouseUp();
}

// Switched on, engaged, + held, the unit's joystick moved, failure and night
// switched, gusts off, the guard closed and the pilot flying again.
void engagedSession(Drive& d) {
  d.frames(10);
  d.click(kOnOff);
  d.click(kGuard);
  d.frames(2);
  d.click(kHvr);
  d.frames(20);
  // The press stays down across the next 30 frames, so the recording has to keep press and release
  // apart in time, unlike the clicks, where both fall between two frames.
  d.run.mouseDown(kPlus[0], kPlus[1]);
  d.frames(30);
  d.run.mouseUp();
  rig::Panel::Joystick j;
  j.y = -4096;
  d.run.setUnitJoystick(j);
  d.frames(40, [](LiveRun& r, int i) {
    if (i == 20) r.setFailure(true);
    if (i == 25) r.setFailure(false);
    if (i == 30) r.setNight(true);
    if (i == 35) r.setGusts(false);
  });
  d.click(kGuard);
  d.frames(60, [](LiveRun& r, int i) { r.setPilotInput({.stick = {i < 30 ? 0.5 : 0, 0, -0.2}, .lever = {}}); });
}

// Lifted off the skids by the collective keys, flown about, reset, a press
// held on + still down at the end.
void groundSession(Drive& d) {
  // The roll key joins for the last 29 of the 170 frames, i = 141 to 169, after the collective has
  // been rising for a while.
  d.frames(170, [](LiveRun& r, int i) { r.setPilotInput({.keys = {0, i > 140 ? 1 : 0, 0}, .collectiveKeys = 1, .lever = {}}); });
  d.run.reset();
  d.frames(20, [](LiveRun& r, int) { r.setPilotInput({.stick = {-0.4, 0, 0}, .lever = 0.6}); });
  d.click(kOnOff);
  d.run.mouseDown(kPlus[0], kPlus[1]);
  d.frames(12);
}

// A live run's flight with a few settings changed.
FlightSettings scripted(void (*change)(FlightSettings&)) {
  // The parameter is a plain function pointer, so the lambdas passed here cannot capture anything.
  FlightSettings s = scriptedFlight();
  change(s);
  return s;
}

struct ReplayCase {
  const char* name;
  FlightSettings flight;
  void (*drive)(Drive&);
  // Chooses the check that the session did something: a throttle event in the trace if true, a
  // height above 0.3 if false. Without it two idle runs would agree and pass.
  bool unitFlies;
};

class Replay : public testing::TestWithParam<ReplayCase> {};

TEST_P(Replay, GivesTheLiveRunsKeyEventsFrameByFrame) {
  const ReplayCase& c = GetParam();
  const auto dir = freshDir(c.name);
  LiveSettings s;
  s.flight = c.flight;
  s.record = true;
  s.trace = true;
  LiveRun run(s);
  Drive d{run, {}, 0};
  c.drive(d);
  run.writeRecording(dir / "live.scn");
  ASSERT_TRUE(std::filesystem::exists(dir / "live.panel.cfg"));

  rig::Scenario sc = rig::loadScenario(dir / "live.scn");
  // Replaces the watch list with the variables Drive wrote, in the same order, since the rows are
  // compared as text, column by column.
  sc.watch.assign(std::begin(kWatched), std::end(kWatched));
  rig::RunOptions o;
  o.trace = dir / "replay.csv";
  const rig::RunResult r = rig::runScenario(sc, o);
  EXPECT_EQ(r.frames, run.frameNumber());
  // The replay's rows: the live run's frame, time and keys, then the
  // watched variables and the live flight's state.
  std::istringstream replay(readFile(dir / "replay.csv")), live(run.traceCsv()), watched(d.watched);
  std::string replayRow, liveRow, watchedRow;
  // Both traces open with a header line, which is dropped; watched has none.
  std::getline(replay, replayRow);
  std::getline(live, liveRow);
  int rows = 0;
  while (std::getline(replay, replayRow)) {
    ASSERT_TRUE(std::getline(live, liveRow) && std::getline(watched, watchedRow)) << "the replay runs longer";
    ASSERT_EQ(replayRow, liveRow + watchedRow) << "frame " << rows + 1;
    ++rows;
  }
  EXPECT_FALSE(std::getline(live, liveRow)) << "the replay stops short";
  EXPECT_EQ(rows, static_cast<int>(run.frameNumber()));
  if (c.unitFlies) EXPECT_NE(run.traceCsv().find("65820="), std::string::npos) << "the unit never flew";
  else EXPECT_GT(d.highestM, 0.3) << "the pilot never lifted off";
  // A failed ASSERT above returns before this, so the recording and the replay's trace then stay
  // on disk.
  std::filesystem::remove_all(dir);
}

// The case name becomes both the test's suffix and part of its directory name, so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Replay,
    testing::Values(ReplayCase{"engaged", scripted([](FlightSettings& s) { s.windKnots = 10, s.seed = 3; }),
                               engagedSession, true},
                    ReplayCase{"ground", scripted([](FlightSettings& s) { s.sas = false, s.windKnots = 5, s.startHeightFt = 0; }),
                               groundSession, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LivePilot, TouchesNothingWhileTheUnitFliesAndTakesOverWithoutABump) {
  LiveRun run(LiveSettings{});
  frames(run, 5);
  click(run, kOnOff);
  click(run, kGuard);
  frames(run, 2);
  click(run, kHvr);
  frames(run, 5);
  ASSERT_TRUE(run.flight().holdFlying());
  // Full forward stick while engaged: the elevator is the unit's last event.
  run.setPilotInput({.stick = {1, 0, 0}, .lever = {}});
  frames(run, 20);
  // Later events overwrite earlier ones, so the loop ends with the last elevator value, or 0 if
  // there was none.
  std::int32_t unitElevator = 0;
  for (const rig::KeyEvent& e : run.lastEvents())
    if (e.id == 65762) unitElevator = e.value;
  EXPECT_LT(std::abs(run.flight().model().controls().elevator - unitElevator), 1);
  EXPECT_LT(std::abs(run.flight().model().controls().elevator), 16384 * kCyclicTravel / 2);

  // The stick is centred before the hold ends; otherwise the pilot would fly the full deflection
  // and the controls would move.
  run.setPilotInput({});
  click(run, kGuard);  // the hold lets go
  // The hold may take some frames to end. The limit of 50 keeps the loop finite, and the assertion
  // after it tells a release from running out of frames.
  for (int i = 0; i < 50 && run.flight().holdFlying(); ++i) run.frame();
  ASSERT_FALSE(run.flight().holdFlying());
  const rig::flight::Controls before = run.flight().model().controls();
  frames(run, 4);
  // With the stick centred the pilot holds the controls where the unit left them.
  const rig::flight::Controls after = run.flight().model().controls();
  EXPECT_EQ(after, before);
}

TEST(LivePilot, StartsAgainFromTheStartAfterAReset) {
  LiveSettings s;
  s.flight.startHeightFt = 0;
  LiveRun run(s);
  run.setPilotInput({.collectiveKeys = 1, .lever = {}});
  frames(run, 160);
  ASSERT_GT(run.flight().model().controls().throttle, 10000);
  // The key is let go before the reset, or it would raise the collective again in the three frames
  // that follow.
  run.setPilotInput({});
  run.reset();
  frames(run, 3);
  EXPECT_EQ(run.flight().model().controls(), rig::flight::Controls{}) << "on the skids: all controls at 0";
  EXPECT_EQ(run.flight().model().state().height, 0);
}

TEST(FlightLines, ReadBackWhatTheRecordingWrites) {
  const FlightSettings s = scripted([](FlightSettings& s) {
    s.framesPerSecond = 30, s.sas = false, s.windKnots = 12.5, s.windFromDeg = 90, s.gustKnots = 0, s.seed = 7;
    s.startHeightFt = 0;
  });
  std::vector<FlightLine> lines = {{1, {}}, {2, {}}, {3, {}}};
  const auto split = [](const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
  };
  lines[0].words = split(flightSettingsText(s));
  lines[1].words = split(flightEventText({FlightEvent::Kind::controls, 4, {-100, 200, -300, 9000}, false}));
  lines[2].words = split(flightEventText({FlightEvent::Kind::gusts, 9, {}, true}));
  // Only the controls and gusts lines become events; the first line fills the settings.
  const FlightScript back = parseFlightLines(lines, "x.scn", 30);
  EXPECT_EQ(back.settings.sas, false);
  EXPECT_EQ(back.settings.windKnots, 12.5);
  EXPECT_EQ(back.settings.windFromDeg, 90);
  EXPECT_EQ(back.settings.gustKnots, 0);
  EXPECT_EQ(back.settings.seed, 7u);
  EXPECT_EQ(back.settings.startHeightFt, 0);
  EXPECT_EQ(back.settings.framesPerSecond, 30);
  ASSERT_EQ(back.events.size(), 2u);
  EXPECT_EQ(back.events[0].controls, (rig::flight::Controls{-100, 200, -300, 9000}));
  EXPECT_EQ(back.events[1].frame, 9u);
  EXPECT_TRUE(back.events[1].on);
}

struct BadLine {
  const char* text;
  const char* says;
};

// A newline inside a case makes two flight lines, for errors that need a pair: a setting given
// twice, or frame 9 followed by frame 4. The fourth control is the throttle, which refuses -1,
// while the other three accept negative values, as the test above shows.
TEST(FlightLines, RefuseWhatTheyCannotFlyWithTheLine) {
  const BadLine cases[] = {
      {"flight sas maybe", "expected on or off"},
      {"flight wind 80", "wind '80' is not a number from 0 to 60"},
      {"flight wind", "NAME VALUE pairs"},
      {"flight colour red", "unknown flight setting 'colour'"},
      {"flight sas on\nflight sas off", "given once"},
      {"flight at 5 controls 0 0 0 20000", "control '20000'"},
      {"flight at 5 controls 0 0 0 -1", "control '-1'"},
      {"flight at x reset", "frame 'x'"},
      {"flight at 5 jump", "expected: flight at FRAME controls"},
      {"flight at 9 reset\nflight at 4 reset", "frame order"},
  };
  for (const BadLine& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = std::string("panel p.cfg\n") + c.text + "\n";
    try {
      rig::parseScenario(text, "s.scn", ".");
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const rig::Error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      EXPECT_EQ(what.rfind("s.scn:", 0), 0u) << what;
    }
  }
}

TEST(Recording, RefusesAPanelFileWithParametersItCouldNotName) {
  LiveSettings s;
  s.panel = "some.cfg";
  s.params = "KprUp 1.2";
  s.record = true;
  // The refusal comes from the constructor, before any frame is flown.
  EXPECT_THROW(LiveRun run(s), rig::Error);
}

}  // namespace
