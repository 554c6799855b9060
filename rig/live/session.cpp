/*
 * Runs the flight and the panel in step and, when recording, keeps the inputs as scenario lines.
 * Mouse and switch calls come between frames and are dated for the coming one, frameNumber() + 1.
 * frame() then settles who holds the controls, schedules any change, calls the flight source,
 * reads the notices and runs the panel, whose key events go back to the source through a sink.
 * scenarioText() puts the settings in front of the lines, and writeRecording() saves the result.
 */
#include "rig/live/session.h"

#include <cmath>
#include <fstream>

#include "rig/flight/model.h"
#include "rig/flight/units.h"
#include "rig/format.h"
#include "rig/loop/flight_panel.h"
#include "rig/loop/hover_unit.h"
#include "rig/scenario.h"

namespace rig::live {
namespace {

using flight::kDegree, flight::kFoot, flight::kKnot;

// The built-in panel with the parameter text given on the command line.
std::string builtInPanel(const std::optional<std::string>& params) {
  std::string text(loop::defaultPanelText());
  if (!params) return text;
  const std::string line = "gauge00=kestrel!hover, 0, 0";
  const std::size_t at = text.find(line);
  if (at == std::string::npos) throw Error("the built-in panel has no hover gauge line");
  // Two fields stay empty so that the text lands in the sixth: kestrel!hover, 0, 0, , , PARAMS.
  text.insert(at + line.size(), ", , , " + *params);
  return text;
}

// Writes beside the target and renames at the end, so a write that fails part way leaves the old
// file as it was.
void writeWhole(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path temp = file;
  temp += ".partial";
  {
    std::ofstream out(temp, std::ios::binary);
    out << text;
    // Closed before the test, because buffered text may be written out only now and a full disk
    // would go unseen.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      throw Error(file.string() + ": cannot be written");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) throw Error(file.string() + ": cannot be written (" + ec.message() + ")");
}

// A button is down when its high bit is set: 0 and 5 down give buttons=0,5.
std::string joystickLine(const Panel::Joystick& j) {
  if (!j.attached) return "joystick attached=0";
  std::string buttons;
  for (int b = 0; b < 32; ++b)
    if (j.buttons[b] & 0x80) buttons += (buttons.empty() ? "" : ",") + std::to_string(b);
  return "joystick x=" + std::to_string(j.x) + " y=" + std::to_string(j.y) + " z=" + std::to_string(j.z) +
         " rz=" + std::to_string(j.rz) + " buttons=" + (buttons.empty() ? "none" : buttons);
}

// Compares the fields joystickLine() can write. A change in anything else reaches neither the
// panel nor the recording, which keeps the two alike.
bool sameJoystick(const Panel::Joystick& a, const Panel::Joystick& b) {
  if (a.attached != b.attached || a.x != b.x || a.y != b.y || a.z != b.z || a.rz != b.rz) return false;
  for (int i = 0; i < 32; ++i)
    if ((a.buttons[i] & 0x80) != (b.buttons[i] & 0x80)) return false;
  return true;
}

}  // namespace

LiveRun::LiveRun(const LiveSettings& settings) : settings_(settings), source_(settings.flight) {
  // The recording holds just the path of a panel file, so parameters given apart would be lost.
  // The built-in panel is exempt: panelText() puts them into its copy.
  if (settings_.record && !settings_.panel.empty() && settings_.params)
    throw Error("--record with --panel and --params: put the parameter text in the panel file, the recording names it");
  const PanelConfig config = settings_.panel.empty() ? parsePanelConfig(builtInPanel(settings_.params), "built-in panel")
                                                     : loop::flightPanel(settings_.panel, settings_.params);
  PanelOptions options;
  options.moduleDir = settings_.modules;
  if (options.moduleDir.empty() && config.moduleDir.empty()) options.moduleDir = loop::defaultModuleDir();
  // Stays empty when the panel file names its own module folder; scenarioText() then writes no
  // modules line and leaves the choice to that file.
  moduleDir_ = options.moduleDir;
  options.framesPerSecond = settings_.flight.framesPerSecond;
  options.joystickAttached = true;  // the unit looks for its joystick once, at install
  options.recordKeyEvents = false;
  // The sink holds this, so the object must stay where it is; with copying deleted it cannot be
  // moved either.
  options.keyEventSink = [this](const KeyEvent& e) {
    source_.keyEvent(e);
    events_.push_back(e);
  };
  events_.reserve(16);
  panel_ = std::make_unique<Panel>(config, options);
  hover_ = panel_->gaugeIndex("hover");
  gusts_ = settings_.flight.gustKnots != 0;
  if (settings_.trace) trace_ = "frame,time,keys\n";
}

LiveRun::~LiveRun() = default;

void LiveRun::note(std::string line) {
  if (settings_.record) lines_.push_back(std::move(line));
}

void LiveRun::mouseDown(int x, int y) {
  // While recording, a second press without a release closes the first, so at most one line is
  // open.
  if (held_ >= 0) mouseUp();
  panel_->mouseDown(x, y);
  if (!settings_.record) return;
  heldFrom_ = panel_->frameNumber() + 1;
  heldX_ = x, heldY_ = y;
  held_ = static_cast<long>(lines_.size());
  note("at " + nextFrame() + " click " + std::to_string(x) + " " + std::to_string(y));
}

// Rewords the press's line in place, which keeps its position among the others. Pressed before
// frame 10 and let go after frame 12, it becomes "from 10 to 13 hold"; let go before frame 10 has
// run, it stays a click at 10.
void LiveRun::mouseUp() {
  panel_->mouseUp();
  if (held_ < 0) return;
  // Held over a frame or more: a hold that ends before the coming frame.
  if (panel_->frameNumber() + 1 != heldFrom_)
    lines_[static_cast<std::size_t>(held_)] = "from " + std::to_string(heldFrom_) + " to " + nextFrame() + " hold " +
                                              std::to_string(heldX_) + " " + std::to_string(heldY_);
  held_ = -1;
}

void LiveRun::setUnitJoystick(const Panel::Joystick& state) {
  if (sameJoystick(state, joystick_)) return;
  joystick_ = state;
  panel_->setJoystick(state);
  note("at " + nextFrame() + " " + joystickLine(state));
}

void LiveRun::setFailure(bool on) {
  failure_ = on;
  panel_->setFailure(kLiveFailure, on);
  note("at " + nextFrame() + " fail " + std::to_string(kLiveFailure) + (on ? " on" : " off"));
}

void LiveRun::setNight(bool on) {
  night_ = on;
  panel_->setNight(on);
  note("at " + nextFrame() + " night " + (on ? "on" : "off"));
}

void LiveRun::setGusts(bool on) {
  gusts_ = on;
  // One event serves both the source and the recording, so they agree on the frame and the
  // content.
  loop::FlightEvent e{loop::FlightEvent::Kind::gusts, panel_->frameNumber() + 1, {}, on};
  source_.schedule(e);
  note("flight " + loop::flightEventText(e));
}

void LiveRun::reset() {
  loop::FlightEvent e{loop::FlightEvent::Kind::reset, panel_->frameNumber() + 1, {}, false};
  source_.schedule(e);
  note("flight " + loop::flightEventText(e));
  // With nothing marked as sent, the next frame the person flies schedules the controls again,
  // even if they equal those sent before the reset.
  sentControls_.reset();
  notices_.restart();
  notice_.clear();
  // The person starts again from the start's controls, not from the last.
  pilot_.takeOver(source_.startControls());
}

void LiveRun::frame() {
  const std::uint64_t f = panel_->frameNumber() + 1;
  // While the unit flies, the person's inputs touch nothing; once it lets
  // go, the person starts from where it left the controls.
  if (source_.holdFlying() || !pilot_.flying()) pilot_.takeOver(source_.model().controls());
  if (source_.holdFlying()) {
    // Runs once when the unit takes over from the person: clearing sentControls_ keeps the release
    // from being repeated on later frames.
    if (sentControls_) {
      loop::FlightEvent e{loop::FlightEvent::Kind::release, f, {}, false};
      source_.schedule(e);
      note("flight " + loop::flightEventText(e));
      sentControls_.reset();
    }
  } else {
    const flight::Controls c = pilot_.fly(input_, source_.frameStep());
    // An empty sentControls_ differs from any value, so the first frame after a hold or a reset
    // always sends. After that only changes do: controls that stay the same for 50 frames add one
    // line.
    if (c != sentControls_) {
      loop::FlightEvent e{loop::FlightEvent::Kind::controls, f, c, false};
      source_.schedule(e);
      note("flight " + loop::flightEventText(e));
      sentControls_ = c;
    }
  }
  source_.beforeFrame(*panel_, f);
  // A frame that brings no notice leaves the last one in place for status() to time out.
  if (std::optional<std::string> n = notices_.update(source_.model().state())) {
    notice_ = std::move(*n);
    noticeFrame_ = f;
  }
  panel_->frame();
  // A frame without key events still gets its row, with the last column empty. Frame 54 at 18
  // frames a second has the time 3.
  if (settings_.trace) {
    std::string keys;
    for (const KeyEvent& e : events_)
      keys += (keys.empty() ? "" : " ") + std::to_string(e.id) + "=" + std::to_string(e.value);
    trace_ += std::to_string(f) + "," + shortest(static_cast<double>(f) / settings_.flight.framesPerSecond) + "," +
              keys + "\n";
  }
  frameEvents_.swap(events_);
  events_.clear();
}

LiveStatus LiveRun::status() const {
  const flight::State& s = source_.model().state();
  LiveStatus st;
  st.timeS = source_.model().time();
  st.heightFt = s.height / kFoot;
  const flight::HeadingAxes speed = flight::inHeadingAxes(s.vNorth, s.vEast, s.heading);
  st.forwardKt = speed.forward / kKnot;
  st.rightKt = speed.right / kKnot;
  st.headingDeg = s.heading / kDegree;
  st.windKt = std::hypot(s.wind[0], s.wind[1]) / kKnot;
  st.windFromDeg = settings_.flight.windFromDeg;
  // vDown grows downwards and the strip counts climbing as positive, so sinking at 5 ft/s shows as
  // -5.
  st.verticalFtS = -s.vDown / kFoot;
  st.pitchDeg = s.pitch / kDegree;
  st.rollDeg = s.roll / kDegree;
  st.gusts = gusts_ && settings_.flight.windKnots > 0;
  // At 18 frames a second a notice shows for 108 frames, counting the one it came in.
  if (!notice_.empty() && panel_->frameNumber() - noticeFrame_ < kNoticeS * settings_.flight.framesPerSecond)
    st.notice = notice_;
  st.holdFlying = source_.holdFlying();
  if (hover_ >= 0) {
    const loop::UnitView u = loop::readUnit(*panel_, hover_);
    st.unitOn = u.on;
    st.engaged = u.engaged;
    st.hoverHeightFt = u.hoverHeightFt;
  }
  return st;
}

double LiveRun::secondsFlown() const {
  return static_cast<double>(panel_->frameNumber()) / settings_.flight.framesPerSecond;
}

std::string areaName(const Panel& panel, const AreaView& v) {
  if (v.gauge < 0 || v.area < 0) return "-";
  const std::string gauge = panel.gaugeInfo(v.gauge).gauge;
  if (gauge == "hover") return "hover: " + std::string(loop::controlName(static_cast<loop::HoverControl>(v.area)));
  return gauge + ": area " + std::to_string(v.area);
}

std::string LiveRun::panelText() const {
  return settings_.panel.empty() ? builtInPanel(settings_.params) : std::string();
}

std::string LiveRun::scenarioText(const std::filesystem::path& panelFile, const std::string& snapshot) const {
  const std::uint64_t frames = panel_->frameNumber();
  std::string out = "# recorded by rig live: rig run replays it with the flight model\n";
  out += "panel " + scenarioWord(panelFile.string()) + "\n";
  // Absolute, so that the replay does not depend on the folder it is started from.
  if (!moduleDir_.empty()) out += "modules " + scenarioWord(std::filesystem::absolute(moduleDir_).string()) + "\n";
  out += "fps " + std::to_string(settings_.flight.framesPerSecond) + "\n";
  out += "joystick attached\n";
  // A run of no frames still replays one: a scenario has at least one.
  out += "frames " + std::to_string(frames > 0 ? frames : 1) + "\n";
  out += "flight " + loop::flightSettingsText(settings_.flight) + "\n";
  // lines_ itself is not changed, so the text can be taken in the middle of a run. A press made
  // before frame 90 and still down after frame 100 reads "from 90 to 101 hold".
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // A press still down at the end: held past the last frame.
    if (static_cast<long>(i) == held_ && heldFrom_ <= frames)
      out += "from " + std::to_string(heldFrom_) + " to " + std::to_string(frames + 1) + " hold " +
             std::to_string(heldX_) + " " + std::to_string(heldY_) + "\n";
    else
      out += lines_[i] + "\n";
  }
  // A picture of where the run ended, without a line written by hand.
  if (!snapshot.empty()) out += "at " + std::to_string(frames > 0 ? frames : 1) + " snapshot " + scenarioWord(snapshot) + "\n";
  return out;
}

void LiveRun::writeRecording(const std::filesystem::path& file) const {
  writeRecording(file, settings_.panel.empty() ? panelFileFor(file) : std::filesystem::path(), file);
}

std::string LiveRun::recordingText(const std::filesystem::path& finalFile) const {
  // For run.scn the built-in panel is named run.panel.cfg, without a folder; a panel file given in
  // the settings gets its absolute path.
  return scenarioText(settings_.panel.empty() ? panelFileFor(finalFile).filename() : std::filesystem::absolute(settings_.panel),
                      snapshotFor(finalFile).filename().string());
}

void LiveRun::writeRecording(const std::filesystem::path& scenario, const std::filesystem::path& panelCopy,
                             const std::filesystem::path& finalFile) const {
  // The text first: a name no line can hold writes nothing.
  const std::string text = recordingText(finalFile);
  // The panel copy goes first, so that a new scenario is not left naming a copy that failed to
  // write.
  if (settings_.panel.empty()) writeWhole(panelCopy, panelText());
  writeWhole(scenario, text);
}

// Beside the recording, where rig run writes snapshots by default.
std::filesystem::path LiveRun::snapshotFor(const std::filesystem::path& file) {
  std::filesystem::path png = file;
  // Swaps what follows the last dot: run.scn gives run.end.png, and so does run.1.
  png.replace_extension(".end.png");
  return png;
}

// A name of its own, so that recording into a panel's folder does not
// overwrite the panel.
std::filesystem::path LiveRun::panelFileFor(const std::filesystem::path& file) {
  std::filesystem::path cfg = file;
  cfg.replace_extension(".panel.cfg");
  return cfg;
}

// With tracing off the text is empty, and so is the file.
void LiveRun::writeTrace(const std::filesystem::path& file) const { writeWhole(file, trace_); }

}  // namespace rig::live
