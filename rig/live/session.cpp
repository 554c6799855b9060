#include "rig/live/session.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>

#include "kestrel/display.h"
#include "rig/fly/mission.h"
#include "rig/scenario.h"

namespace rig::live {
namespace {

constexpr double kFeet = 0.3048;
constexpr double kKnots = 1852.0 / 3600.0;

// The built-in panel with the parameter text given on the command line.
std::string builtInPanel(const std::optional<std::string>& params) {
  std::string text(fly::defaultPanelText());
  if (!params) return text;
  const std::string line = "gauge00=kestrel!hover, 0, 0";
  const std::size_t at = text.find(line);
  if (at == std::string::npos) throw Error("the built-in panel has no hover gauge line");
  text.insert(at + line.size(), ", , , " + *params);
  return text;
}

std::string shortest(double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ec == std::errc() ? end : buf);
}

void writeWhole(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path temp = file;
  temp += ".partial";
  {
    std::ofstream out(temp, std::ios::binary);
    out << text;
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

std::string joystickLine(const Panel::Joystick& j) {
  if (!j.attached) return "joystick attached=0";
  std::string buttons;
  for (int b = 0; b < 32; ++b)
    if (j.buttons[b] & 0x80) buttons += (buttons.empty() ? "" : ",") + std::to_string(b);
  return "joystick x=" + std::to_string(j.x) + " y=" + std::to_string(j.y) + " z=" + std::to_string(j.z) +
         " rz=" + std::to_string(j.rz) + " buttons=" + (buttons.empty() ? "none" : buttons);
}

bool sameJoystick(const Panel::Joystick& a, const Panel::Joystick& b) {
  if (a.attached != b.attached || a.x != b.x || a.y != b.y || a.z != b.z || a.rz != b.rz) return false;
  for (int i = 0; i < 32; ++i)
    if ((a.buttons[i] & 0x80) != (b.buttons[i] & 0x80)) return false;
  return true;
}

}  // namespace

LiveRun::LiveRun(const LiveSettings& settings) : settings_(settings), source_(settings.flight) {
  if (settings_.record && !settings_.panel.empty() && settings_.params)
    throw Error("--record with --panel and --params: put the parameter text in the panel file, the recording names it");
  const PanelConfig config = settings_.panel.empty() ? parsePanelConfig(builtInPanel(settings_.params), "built-in panel")
                                                     : fly::flightPanel(settings_.panel, settings_.params);
  PanelOptions options;
  options.moduleDir = settings_.modules;
  if (options.moduleDir.empty() && config.moduleDir.empty()) options.moduleDir = fly::defaultModuleDir();
  moduleDir_ = options.moduleDir;
  options.framesPerSecond = settings_.flight.framesPerSecond;
  options.joystickAttached = true;  // the unit looks for its joystick once, at install
  options.recordKeyEvents = false;
  options.keyEventSink = [this](const KeyEvent& e) {
    source_.keyEvent(e);
    events_.push_back(e);
  };
  events_.reserve(16);
  panel_ = std::make_unique<Panel>(config, options);
  hover_ = panel_->gaugeIndex("hover");
  gusts_ = settings_.flight.gusts;
  if (settings_.trace) trace_ = "frame,time,keys\n";
}

LiveRun::~LiveRun() = default;

void LiveRun::note(std::string line) {
  if (settings_.record) lines_.push_back(std::move(line));
}

void LiveRun::mouseDown(int x, int y) {
  if (held_ >= 0) mouseUp();
  panel_->mouseDown(x, y);
  if (!settings_.record) return;
  heldFrom_ = panel_->frameNumber() + 1;
  heldX_ = x, heldY_ = y;
  held_ = static_cast<long>(lines_.size());
  note("at " + nextFrame() + " click " + std::to_string(x) + " " + std::to_string(y));
}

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
  FlightEvent e{FlightEvent::Kind::gusts, panel_->frameNumber() + 1, {}, on};
  source_.schedule(e);
  note("flight " + flightEventText(e));
}

void LiveRun::reset() {
  FlightEvent e{FlightEvent::Kind::reset, panel_->frameNumber() + 1, {}, false};
  source_.schedule(e);
  note("flight " + flightEventText(e));
  sentControls_.reset();
  // The person starts again from the start's controls, not from the last.
  pilot_.takeOver(source_.startControls());
}

void LiveRun::frame() {
  const std::uint64_t f = panel_->frameNumber() + 1;
  // While the unit flies, the person's inputs touch nothing; once it lets
  // go, the person starts from where it left the controls.
  if (source_.holdFlying() || !pilot_.flying()) pilot_.takeOver(source_.model().controls());
  if (source_.holdFlying()) {
    if (sentControls_) {
      FlightEvent e{FlightEvent::Kind::release, f, {}, false};
      source_.schedule(e);
      note("flight " + flightEventText(e));
      sentControls_.reset();
    }
  } else {
    const flight::Controls c = pilot_.fly(input_, source_.frameStep());
    if (c != sentControls_) {
      FlightEvent e{FlightEvent::Kind::controls, f, c, false};
      source_.schedule(e);
      note("flight " + flightEventText(e));
      sentControls_ = c;
    }
  }
  source_.beforeFrame(*panel_, f);
  panel_->frame();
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
  st.heightFt = s.height / kFeet;
  const double ch = std::cos(s.heading), sh = std::sin(s.heading);
  st.forwardKt = (s.vNorth * ch + s.vEast * sh) / kKnots;
  st.rightKt = (s.vEast * ch - s.vNorth * sh) / kKnots;
  st.headingDeg = s.heading * 180 / std::numbers::pi;
  st.windKt = std::hypot(s.wind[0], s.wind[1]) / kKnots;
  st.windFromDeg = settings_.flight.windFromDeg;
  st.holdFlying = source_.holdFlying();
  if (hover_ >= 0) {
    namespace order = kestrel::order;
    st.unitOn = panel_->element(hover_, order::onOffSwitch).value != 0;
    st.engaged = panel_->element(hover_, order::hvrLegend).value == 0;
    st.hoverHeightFt = panel_->element(hover_, order::hoverHeightReadout).value;
  }
  return st;
}

std::string LiveRun::panelText() const {
  return settings_.panel.empty() ? builtInPanel(settings_.params) : std::string();
}

std::string LiveRun::scenarioText(const std::filesystem::path& panelFile) const {
  const std::uint64_t frames = panel_->frameNumber();
  std::string out = "# recorded by rig live: rig run replays it with the flight model\n";
  out += "panel " + scenarioWord(panelFile.string()) + "\n";
  if (!moduleDir_.empty()) out += "modules " + scenarioWord(std::filesystem::absolute(moduleDir_).string()) + "\n";
  out += "fps " + std::to_string(settings_.flight.framesPerSecond) + "\n";
  out += "joystick attached\n";
  // A run of no frames still replays one: a scenario has at least one.
  out += "frames " + std::to_string(frames > 0 ? frames : 1) + "\n";
  out += "flight " + flightSettingsText(settings_.flight) + "\n";
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // A press still down at the end: held past the last frame.
    if (static_cast<long>(i) == held_ && heldFrom_ <= frames)
      out += "from " + std::to_string(heldFrom_) + " to " + std::to_string(frames + 1) + " hold " +
             std::to_string(heldX_) + " " + std::to_string(heldY_) + "\n";
    else
      out += lines_[i] + "\n";
  }
  return out;
}

void LiveRun::writeRecording(const std::filesystem::path& file) const {
  writeRecording(file, settings_.panel.empty() ? panelFileFor(file) : std::filesystem::path(), file);
}

void LiveRun::writeRecording(const std::filesystem::path& scenario, const std::filesystem::path& panelCopy,
                             const std::filesystem::path& finalFile) const {
  std::filesystem::path panelFile = settings_.panel.empty() ? std::filesystem::path() : std::filesystem::absolute(settings_.panel);
  // The text first: a name no line can hold writes nothing.
  const std::string text = scenarioText(settings_.panel.empty() ? panelFileFor(finalFile).filename() : panelFile);
  if (settings_.panel.empty()) writeWhole(panelCopy, panelText());
  writeWhole(scenario, text);
}

// A name of its own, so that recording into a panel's folder does not
// overwrite the panel.
std::filesystem::path LiveRun::panelFileFor(const std::filesystem::path& file) {
  std::filesystem::path cfg = file;
  cfg.replace_extension(".panel.cfg");
  return cfg;
}

void LiveRun::writeTrace(const std::filesystem::path& file) const { writeWhole(file, trace_); }

}  // namespace rig::live
