/*
 * Turns a scenario's flight words into settings and a list of events, writes both back as text,
 * and plays them against the flight model one panel frame at a time. Parsing lets only events in
 * frame order through, and FlightSource walks them with a single index that relies on that order.
 * Before each frame the model first steps with the key events gathered during the frame before;
 * then due events change the pilot's controls, the gusts or the start, and the variables are set
 * last.
 */
#include "rig/loop/flight_source.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "host/variables.h"
#include "rig/flight/units.h"
#include "rig/format.h"
#include "rig/limits.h"
#include "rig/number.h"

namespace rig::loop {
namespace {

// One reader must serve all the lines of a source: that settings come once and that events come in
// order are checked from line to line.
class LineReader {
 public:
  explicit LineReader(std::string_view source) : source_(source) {}

  void read(const FlightLine& l, FlightScript& out) {
    line_ = l.line;
    const auto& w = l.words;
    if (w.empty()) throw fail("expected: flight SETTING VALUE... or flight at FRAME controls|reset|gusts ...");
    if (w[0] == "at") return readEvent(w, out);
    // Only a second settings line is refused; the first may stand before, between or after the
    // event lines.
    if (seenSettings_) throw fail("the flight's settings are given once");
    seenSettings_ = true;
    if (w.size() % 2 != 0) throw fail("flight settings are NAME VALUE pairs (sas, wind, from, gusts, seed, start)");
    FlightSettings& s = out.settings;
    for (std::size_t i = 0; i < w.size(); i += 2) {
      const std::string& n = w[i];
      const std::string& v = w[i + 1];
      if (n == "sas") s.sas = onOff(v);
      else if (n == "gusts") s.gustKnots = onOff(v) ? -1 : 0;
      else if (n == "wind") s.windKnots = real(v, "wind", 0, 60);
      else if (n == "from") s.windFromDeg = real(v, "wind direction", 0, 360);
      else if (n == "start") s.startHeightFt = v == "ground" ? 0 : real(v, "start height", 0, 5000);
      else if (n == "seed") {
        auto seed = readNumber<std::uint64_t>(v);
        if (!seed) throw fail("seed '" + v + "' is not a whole number");
        s.seed = *seed;
      } else {
        throw fail("unknown flight setting '" + n + "' (sas, wind, from, gusts, seed, start)");
      }
    }
  }

 private:
  Error fail(const std::string& reason) const {
    return Error(std::string(source_) + ":" + std::to_string(line_) + ": " + reason);
  }
  bool onOff(const std::string& s) const {
    if (s == "on") return true;
    if (s == "off") return false;
    throw fail("expected on or off, found '" + s + "'");
  }
  // Both bounds belong to the range: a wind of 60 is taken, 61 is refused.
  double real(const std::string& s, const char* what, double lo, double hi) const {
    auto v = readNumber<double>(s);
    if (!v || *v < lo || *v > hi)
      throw fail(std::string(what) + " '" + s + "' is not a number from " + shortest(lo) + " to " + shortest(hi));
    return *v;
  }
  std::int32_t axis(const std::string& s, std::int32_t lo) const {
    auto v = readNumber<std::int32_t>(s);
    if (!v || *v < lo || *v > flight::kAxisFull)
      throw fail("control '" + s + "' is not a whole number from " + std::to_string(lo) + " to 16384");
    return *v;
  }

  // at FRAME controls ELEVATOR AILERON RUDDER COLLECTIVE | reset | gusts on|off
  void readEvent(const std::vector<std::string>& w, FlightScript& out) {
    if (w.size() < 3) throw fail("expected: flight at FRAME controls|release|reset|gusts ...");
    auto f = readNumber<std::uint64_t>(w[1]);
    // A frame number too long for 64 bits does not read either. Its digits tell it from a word, so
    // twenty nines are reported as past the longest run, and "12x" as no frame number.
    const bool digits = !w[1].empty() && std::all_of(w[1].begin(), w[1].end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!f && !digits) throw fail("frame '" + w[1] + "' is not a frame number");
    if (!f || *f > limits::kMaxFrames)
      throw fail("frame '" + w[1] + "' lies past the longest run, " + std::to_string(limits::kMaxFrames) + " frames");
    FlightEvent e;
    // Raised to 1 before the order check, so "at 0" may follow "at 1". Events of the same frame
    // keep the order of their lines.
    e.frame = std::max<std::uint64_t>(*f, 1);
    if (e.frame < last_) throw fail("flight events come in frame order");
    last_ = e.frame;
    // The word count is part of each match: controls with three numbers ends in the general
    // message below, not in a complaint about an axis.
    if (w[2] == "controls" && w.size() == 7) {
      e.kind = FlightEvent::Kind::controls;
      // The fourth control starts at 0; the other three run to full travel both ways.
      e.controls = {axis(w[3], -flight::kAxisFull), axis(w[4], -flight::kAxisFull), axis(w[5], -flight::kAxisFull),
                    axis(w[6], 0)};
    } else if (w[2] == "release" && w.size() == 3) {
      e.kind = FlightEvent::Kind::release;
    } else if (w[2] == "reset" && w.size() == 3) {
      e.kind = FlightEvent::Kind::reset;
    } else if (w[2] == "gusts" && w.size() == 4) {
      e.kind = FlightEvent::Kind::gusts;
      e.on = onOff(w[3]);
    } else {
      throw fail("expected: flight at FRAME controls E A R C, release, reset or gusts on|off");
    }
    out.events.push_back(e);
  }

  std::string_view source_;
  int line_ = 0;
  bool seenSettings_ = false;
  std::uint64_t last_ = 0;
};

}  // namespace

FlightSettings scriptedFlight() {
  FlightSettings s;
  s.sas = true;
  s.windKnots = 0;
  s.startHeightFt = 100;
  return s;
}

FlightScript parseFlightLines(const std::vector<FlightLine>& lines, std::string_view source, int framesPerSecond) {
  FlightScript script;
  // No flight word sets the frame rate, so what the caller gives stays in force.
  script.settings.framesPerSecond = framesPerSecond;
  LineReader reader(source);
  for (const FlightLine& l : lines) reader.read(l, script);
  return script;
}

// Gusts need only on or off here, because the parser yields no other gust values than -1 and 0.
std::string flightSettingsText(const FlightSettings& s) {
  return std::string("sas ") + (s.sas ? "on" : "off") + " wind " + shortest(s.windKnots) + " from " +
         shortest(s.windFromDeg) + " gusts " + (s.gustKnots != 0 ? "on" : "off") + " seed " + std::to_string(s.seed) +
         " start " + (s.startHeightFt > 0 ? shortest(s.startHeightFt) : std::string("ground"));
}

// Gives the words in the order readEvent takes them, for example "at 120 controls 0 -500 0 9000".
std::string flightEventText(const FlightEvent& e) {
  std::string out = "at " + std::to_string(e.frame) + " ";
  switch (e.kind) {
    case FlightEvent::Kind::controls:
      return out + "controls " + std::to_string(e.controls.elevator) + " " + std::to_string(e.controls.aileron) + " " +
             std::to_string(e.controls.rudder) + " " + std::to_string(e.controls.throttle);
    case FlightEvent::Kind::release: return out + "release";
    case FlightEvent::Kind::reset: return out + "reset";
    case FlightEvent::Kind::gusts: return out + "gusts " + (e.on ? "on" : "off");
  }
  return out;
}

FlightSource::FlightSource(const FlightScript& script) : FlightSource(script.settings) { script_ = script.events; }

FlightSource::FlightSource(const FlightSettings& settings)
    : coupling_(settings), gustKnots_(settings.gustKnots) {
  events_.reserve(16);
}

flight::Controls FlightSource::startControls() const {
  return coupling_.settings().startHeightFt > 0 ? coupling_.model().trimControls() : flight::Controls{};
}

void FlightSource::apply(const FlightEvent& e) {
  switch (e.kind) {
    case FlightEvent::Kind::controls: pilot_ = e.controls; break;
    case FlightEvent::Kind::release: pilot_.reset(); break;
    case FlightEvent::Kind::reset:
      // With the pilot's controls dropped, those of the new start stay until a sender moves them.
      // The current gust switch is passed on, so gusts turned off before the reset stay off after
      // it.
      pilot_.reset();
      coupling_.start(gustKnots_);
      break;
    case FlightEvent::Kind::gusts:
      gustKnots_ = e.on ? -1 : 0;
      coupling_.model().setTurbulence(gustKnots_);
      break;
  }
}

void FlightSource::beforeFrame(Panel& panel, std::uint64_t frame) {
  // Frame 1 has no frame before it to step over. The step uses the pilot's controls from before
  // this frame's events: controls due at frame 10 first move the model in the step made before
  // frame 11.
  if (frame > 1) coupling_.advance(events_, [this] { return pilot_; });
  // Emptied only after the step has used them and before the panel runs again, so each key event
  // is flown once.
  events_.clear();
  while (next_ < script_.size() && script_[next_].frame <= frame) apply(script_[next_++]);
  // Applied after the scripted events, so scheduled controls win over scripted ones due at the
  // same frame.
  for (const FlightEvent& e : pending_) apply(e);
  pending_.clear();
  if (!coupling_.bound(panel)) coupling_.bind(panel);
  // Set after the events, so that a reset due at this frame already shows in it.
  coupling_.setVariables();
}

}  // namespace rig::loop
