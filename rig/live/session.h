// One live run without the window: the panel, the flight source, the
// person's controls, and the record of everything that happened, in the
// scenario form that `rig run` replays. The window (window.h) feeds it the
// mouse, keys and joysticks between frames and draws what it shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/variables.h"
#include "rig/loop/flight_source.h"
#include "rig/live/human_pilot.h"
#include "rig/live/notices.h"
#include "rig/panel.h"

namespace rig::live {

inline constexpr int kLiveFailure = gauge::failure::hoverUnit;  // the failure the F key switches

struct LiveSettings {
  std::filesystem::path panel;  // empty: the built-in four-gauge panel
  std::filesystem::path modules;
  std::optional<std::string> params;  // the hover unit's parameter text, over the panel's
  loop::FlightSettings flight = loop::scriptedFlight();
  bool record = false;  // keep the scenario text
  bool trace = false;   // keep each frame's key events as `rig run --trace` writes them
};

// What the status strip shows.
struct LiveStatus {
  double timeS = 0, heightFt = 0, hoverHeightFt = 0;
  double forwardKt = 0, rightKt = 0, headingDeg = 0, windKt = 0, windFromDeg = 0;
  double verticalFtS = 0, pitchDeg = 0, rollDeg = 0;  // + climbing, + nose up, + right wing down
  bool holdFlying = false, unitOn = false, engaged = false;
  bool gusts = false;   // gusts blowing: switched on and a wind to follow
  std::string notice;   // a touchdown, a hard landing or a loss, for a few seconds after
};

inline constexpr double kNoticeS = 6;  // how long the strip keeps a notice

// The mouse area under a point, named for the person: the hover unit's by
// its control ("hover: HVR"), others by gauge and table index; "-" for none.
std::string areaName(const Panel& panel, const AreaView& v);

class LiveRun {
 public:
  explicit LiveRun(const LiveSettings& settings);
  ~LiveRun();
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

  // Between frames: the mouse at panel pixels, the unit's joystick, the switches.
  void mouseDown(int x, int y);
  void mouseUp();
  void setUnitJoystick(const Panel::Joystick& state);
  void setFailure(bool on);
  bool failure() const { return failure_; }
  void setNight(bool on);
  bool night() const { return night_; }
  void setGusts(bool on);
  bool gusts() const { return gusts_; }
  void reset();  // the flight back to its start; the panel keeps its state
  void setPilotInput(const PilotInput& in) { input_ = in; }

  // One frame: the person's controls, the flight source, the panel.
  void frame();
  std::uint64_t frameNumber() const { return panel_->frameNumber(); }
  // Frames over the frame rate: a reset starts the model's clock again, not this.
  double secondsFlown() const;
  const FlightNotices& notices() const { return notices_; }
  const std::vector<KeyEvent>& lastEvents() const { return events_; }

  Panel& panel() { return *panel_; }
  const Panel& panel() const { return *panel_; }
  const loop::FlightSource& flight() const { return source_; }
  LiveStatus status() const;
  int hoverGauge() const { return hover_; }

  // The scenario that replays this run; `panelFile` is what its panel line
  // names (the built-in panel has to be written beside it: panelText()).
  // With `snapshot`, the replay draws the last frame into that file.
  std::string scenarioText(const std::filesystem::path& panelFile, const std::string& snapshot = {}) const;
  // The recording `finalFile` will hold (its panel line and closing snapshot
  // named from it); throws Error for a name no scenario line can hold.
  std::string recordingText(const std::filesystem::path& finalFile) const;
  // The panel configuration as flown, when it is the built-in one; else empty.
  std::string panelText() const;
  // Writes FILE.scn whole and, for the built-in panel, FILE.panel.cfg beside
  // it; the replay draws its last frame into FILE.end.png (snapshotFor()).
  void writeRecording(const std::filesystem::path& file) const;
  // The same into other names (an output set's temporaries): the scenario
  // into `scenario`, the built-in panel into `panelCopy`, named in the
  // scenario as panelFileFor(finalFile) is from the scenario's folder.
  void writeRecording(const std::filesystem::path& scenario, const std::filesystem::path& panelCopy,
                      const std::filesystem::path& finalFile) const;
  static std::filesystem::path panelFileFor(const std::filesystem::path& file);
  static std::filesystem::path snapshotFor(const std::filesystem::path& file);
  const std::string& traceCsv() const { return trace_; }
  void writeTrace(const std::filesystem::path& file) const;

 private:
  std::string nextFrame() const { return std::to_string(panel_->frameNumber() + 1); }
  void note(std::string line);

  LiveSettings settings_;
  std::filesystem::path moduleDir_;
  loop::FlightSource source_;
  std::unique_ptr<Panel> panel_;
  int hover_ = -1;
  HumanPilot pilot_;
  PilotInput input_;
  std::optional<flight::Controls> sentControls_;
  std::vector<KeyEvent> events_, frameEvents_;
  Panel::Joystick joystick_;
  bool failure_ = false, night_ = false, gusts_ = true;
  // The recording: timed lines in the order they happened; a press is a
  // click until a frame passes with the button down.
  std::vector<std::string> lines_;
  long held_ = -1;  // the line of the press being held
  std::uint64_t heldFrom_ = 0;
  int heldX_ = 0, heldY_ = 0;
  std::string trace_;
  FlightNotices notices_;
  std::string notice_;
  std::uint64_t noticeFrame_ = 0;
};

}  // namespace rig::live
