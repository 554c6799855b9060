/*
 * Runs the live window: it paces the simulation against the wall clock, feeds it mouse, keyboard
 * and joystick input, and shows the result. Each pass of the loop drains the SDL events, runs the
 * frames that are due, and then draws. Events mostly set flags or act on the run at once, while
 * held keys and stick positions are sampled just before each frame. Drawing goes through
 * Presenter, where update() fills the textures, compose() lays them out and present() shows them.
 * SDL has to be started before the window's objects exist and stopped after they are gone.
 */
#include "rig/live/window.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/gauge.h"
#include "rig/draw/png.h"
#include "rig/live/sticks.h"

namespace rig::live {
namespace {

// SDL keeps only its latest error text, so this has to be called before another SDL call can
// replace it.
Error sdlError(const std::string& what) { return Error(what + ": " + SDL_GetError()); }

Texture makeTexture(SDL_Renderer* r, Uint32 format, int w, int h, SDL_BlendMode blend) {
  Texture t(SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, w, h));
  if (!t) throw sdlError("cannot make a texture");
  SDL_SetTextureBlendMode(t.get(), blend);
  return t;
}

constexpr std::uint32_t kStripColour = 0xFF1E2022;
constexpr std::uint32_t kHelpColour = 0xD0101418;

}  // namespace

Presenter::Presenter(SDL_Renderer* renderer, int panelWidth, int panelHeight)
    : renderer_(renderer), width_(panelWidth), height_(panelHeight),
      panel_(makeTexture(renderer, SDL_PIXELFORMAT_RGBA32, panelWidth, panelHeight, SDL_BLENDMODE_NONE)),
      strip_(makeTexture(renderer, SDL_PIXELFORMAT_ARGB8888, panelWidth, kStripHeight, SDL_BLENDMODE_NONE)),
      help_(makeTexture(renderer, SDL_PIXELFORMAT_ARGB8888, panelWidth, panelHeight, SDL_BLENDMODE_BLEND)),
      stripText_(panelWidth, kStripHeight), helpText_(panelWidth, panelHeight) {
  if (SDL_RenderSetLogicalSize(renderer_, width(), height()) != 0) throw sdlError("cannot size the drawing");
  // As large as the panel's height lets every line be.
  const double lines = static_cast<double>(keyHelp().size());
  // The divisor is the text's height in units of the font size, with a little room under the last
  // baseline. For 18 lines it is 23.7, so a panel 241 pixels high gets size 237 / 23.7 = 10; from
  // about 360 pixels up the limit of 15 holds.
  helpText_.paint(keyHelp(), kHelpColour, std::min(15.0, (panelHeight - 4) / (lines * 1.3 + 0.3)));
  // The help text does not change, so it is uploaded once here and update() only switches it on or
  // off.
  SDL_UpdateTexture(help_.get(), nullptr, helpText_.pixels(), helpText_.pitch());
}

void Presenter::update(const Image& panel, const StripState& strip, bool help) {
  // The textures and the logical size were fixed at construction, so a picture of another size
  // cannot be uploaded into them.
  if (panel.width != width_ || panel.height != height_) throw Error("the panel changed its size");
  SDL_UpdateTexture(panel_.get(), nullptr, panel.rgba.data(), panel.width * 4);
  stripText_.paint(stripLines(strip), kStripColour, 12);
  SDL_UpdateTexture(strip_.get(), nullptr, stripText_.pixels(), stripText_.pitch());
  helpShown_ = help;
}

// Draws from the textures as update() last left them, so it can be repeated without new input. The
// clear also blackens the bands around the picture, and the help goes last because it blends over
// the panel.
void Presenter::compose() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect panelBox{0, 0, width_, height_};
  const SDL_Rect stripBox{0, height_, width_, kStripHeight};
  SDL_RenderCopy(renderer_, panel_.get(), nullptr, &panelBox);
  SDL_RenderCopy(renderer_, strip_.get(), nullptr, &stripBox);
  if (helpShown_) SDL_RenderCopy(renderer_, help_.get(), nullptr, &panelBox);
}

// Reads the render target, so it belongs after compose() and before present(), which may leave the
// back buffer's content undefined. The size is that of the real output in pixels, not the logical
// size.
Image Presenter::readBack() const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) throw sdlError("cannot read the window's size");
  Image image;
  image.width = w;
  image.height = h;
  image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0)
    throw sdlError("cannot read the window back");
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the window has no alpha
  return image;
}

namespace {

// SDL's drivers that draw nowhere: it falls back on them when no display
// answers, and the window would then run unseen.
bool drawsNowhere(const char* driver) {
  // A null driver, as getenv gives for an unset variable, counts as one that draws.
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

Error noDisplay(const std::string& why) {
  return Error("no display to open the window on (" + why +
               "); run it on a desktop, over ssh -X, or under xvfb-run; SDL_VIDEODRIVER=offscreen runs it unseen");
}

struct SdlLibrary {
  SdlLibrary() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // Asking for an unseen driver by name is allowed; only ending up on one unasked is an error,
    // tested after SDL_Init.
    const bool askedNowhere = drawsNowhere(asked);
    // Said before SDL tries its drivers one by one and warns of each.
    if (!asked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      throw noDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) throw sdlError("cannot start SDL (is there a display?)");
    const char* driver = SDL_GetCurrentVideoDriver();
    if (drawsNowhere(driver) && !askedNowhere) {
      // The name is copied before SDL_Quit, as the driver's string belongs to SDL. The quit is
      // explicit because a constructor that throws never reaches its destructor.
      const std::string name = driver;
      SDL_Quit();
      throw noDisplay("SDL found none and fell back on its " + name + " driver");
    }
  }
  ~SdlLibrary() { SDL_Quit(); }
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
};

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
};

// The gauge cursor ids and the system cursors standing for them.
struct CursorMap {
  int id;
  SDL_SystemCursor system;
};
constexpr CursorMap kCursors[] = {
    {gauge::kCursorUpArrow, SDL_SYSTEM_CURSOR_SIZENS},
    {gauge::kCursorDownArrow, SDL_SYSTEM_CURSOR_SIZENS},
    {gauge::kCursorHand, SDL_SYSTEM_CURSOR_HAND},
};

class LiveWindow {
 public:
  LiveWindow(LiveRun& run, const WindowSettings& s) : run_(run), settings_(s) {
    // The panel's size is known only from a rendered picture, so one is made before the window is
    // created.
    const Image first = run_.panel().render();
    const int w = first.width, h = first.height + kStripHeight;
    window_.reset(SDL_CreateWindow("rig live", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   static_cast<int>(std::lround(w * s.scale)), static_cast<int>(std::lround(h * s.scale)),
                                   SDL_WINDOW_RESIZABLE));
    if (!window_) throw sdlError("cannot open the window");
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_PRESENTVSYNC));
    // Not every renderer can wait for the display's refresh; without it the loop's own timing
    // still sets the pace.
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) throw sdlError("cannot draw into the window");
    presenter_ = std::make_unique<Presenter>(renderer_.get(), first.width, first.height);
    for (std::size_t i = 0; i < std::size(kCursors); ++i) cursors_[i].reset(SDL_CreateSystemCursor(kCursors[i].system));
    other_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR));
    arrow_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
    sticks_.refresh();
    draw();
  }

  void loop();

 private:
  void handle(const SDL_Event& e);
  void key(SDL_Keycode k);
  void pointAt(int x, int y);
  // Not the strip, nor the bands SDL leaves around a window of another shape.
  bool onPanel(int x, int y) const { return x >= 0 && y >= 0 && x < presenter_->width() && y < presenter_->panelHeight(); }
  void oneFrame();
  void draw();
  void title(const LiveStatus& st);
  void say(std::string message);
  PilotInput pilotInput();

  LiveRun& run_;
  WindowSettings settings_;
  // Members are destroyed in reverse order, so the textures inside the presenter go before their
  // renderer, and the renderer before its window. Keep this order when adding members.
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, WindowDeleter> renderer_;
  std::unique_ptr<Presenter> presenter_;
  std::array<std::unique_ptr<SDL_Cursor, WindowDeleter>, std::size(kCursors)> cursors_;
  std::unique_ptr<SDL_Cursor, WindowDeleter> other_, arrow_;
  Sticks sticks_;
  bool quit_ = false, paused_ = false, help_ = false, stepOnce_ = false, forceTrim_ = false;
  std::string area_ = "-";
  std::string message_, title_;
  std::uint64_t messageFrame_ = 0;
  double fps_ = 0;
  Uint64 fpsFrom_ = 0;
  int fpsFrames_ = 0;
};

// next is the time the next frame is due, in seconds since the loop began. The quit time is
// measured on the same clock, so it runs on through a pause.
void LiveWindow::loop() {
  const double tick = static_cast<double>(SDL_GetPerformanceFrequency());
  const double period = 1.0 / run_.panel().framesPerSecond();
  const Uint64 began = SDL_GetPerformanceCounter();
  const auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - began) / tick; };
  fpsFrom_ = began;
  double next = 0;
  while (!quit_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    const double t = now();
    if (settings_.quitAfterS > 0 && t >= settings_.quitAfterS) break;
    bool ran = false;
    if (paused_) {
      // Moving the due time along while paused leaves no backlog to race through on resuming.
      next = t + period;
      if (stepOnce_) oneFrame(), ran = true;
      stepOnce_ = false;
    } else {
      // A late frame is caught up, a few at most; beyond that time is let go.
      for (int i = 0; i < 4 && t >= next; ++i) oneFrame(), next += period, ran = true;
      // At 20 frames per second, a stall of 0.5 s leaves 0.3 s after four catch-up frames. That is
      // more than four periods (0.2 s), so the rest is dropped and the next frame is due 0.05 s
      // from now.
      if (t - next > 4 * period) next = t + period;
    }
    if (ran || paused_) draw();
    const double wait = next - now();
    // With a null event pointer SDL leaves the event in the queue for the poll above, so input
    // ends the wait early without being lost. Waits of a millisecond or less are spun through.
    if (wait > 0.001) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait * 1000));
  }
  if (!settings_.screenshot.empty()) {
    // The last frame has already been presented, so it is composed again to have defined content
    // to read.
    presenter_->compose();
    writePng(presenter_->readBack(), settings_.screenshot);
  }
}

void LiveWindow::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
      // Auto-repeat would flip the toggles over and over; keys meant to be held are read from the
      // keyboard state in pilotInput().
      if (!e.key.repeat) key(e.key.keysym.sym);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && onPanel(e.button.x, e.button.y)) run_.mouseDown(e.button.x, e.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      // A release counts wherever it happens, so a press begun on the panel does not stay down
      // when the mouse is let go outside it.
      if (e.button.button == SDL_BUTTON_LEFT) run_.mouseUp();
      break;
    case SDL_MOUSEMOTION: pointAt(e.motion.x, e.motion.y); break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED: sticks_.refresh(); break;
    default: break;
  }
}

void LiveWindow::key(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_q: quit_ = true; break;
    case SDLK_p: paused_ = !paused_; break;
    // Outside a pause the key does nothing, and no step is left waiting for a later one.
    case SDLK_PERIOD: stepOnce_ = paused_; break;
    case SDLK_n: run_.setNight(!run_.night()); break;
    case SDLK_f: run_.setFailure(!run_.failure()); break;
    case SDLK_g: run_.setGusts(!run_.gusts()); break;
    case SDLK_r: run_.reset(); break;
    // Held until the next frame's pilotInput() takes it, so a tap between frames, or during a
    // pause, is not lost.
    case SDLK_t: forceTrim_ = true; break;
    case SDLK_j:
      if (!sticks_.pilot() && !sticks_.unit()) {
        say("J: no joystick attached");
        break;
      }
      sticks_.toggleMode();
      // Asked after the toggle, so the message tells the new assignment.
      say(sticks_.unit() ? "J: the joystick works the unit" : "J: the joystick flies the helicopter");
      break;
    case SDLK_h:
    case SDLK_F1: help_ = !help_; break;
    default: break;
  }
}

void LiveWindow::pointAt(int x, int y) {
  const AreaView v = onPanel(x, y) ? run_.panel().areaAt(x, y) : AreaView{};
  area_ = areaName(run_.panel(), v);
  SDL_Cursor* c = arrow_.get();
  if (v.area >= 0 && v.cursor >= 0) {
    // The crosshair stands for any cursor id that kCursors does not list.
    c = other_.get();
    for (std::size_t i = 0; i < std::size(kCursors); ++i)
      if (kCursors[i].id == v.cursor) c = cursors_[i].get();
  }
  if (SDL_GetCursor() != c) SDL_SetCursor(c);
}

PilotInput LiveWindow::pilotInput() {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  // Opposite keys held together cancel out: 1 - 1 = 0.
  const auto axis = [&](SDL_Scancode plus, SDL_Scancode minus) { return int(keys[plus]) - int(keys[minus]); };
  PilotInput in;
  // The stick's input replaces the whole struct, so it has to come before the key fields are
  // filled in.
  if (SDL_Joystick* stick = sticks_.pilot()) in = pilotState(stick, sticks_.lastLever());
  const std::array<int, kAxisCount> held = {axis(SDL_SCANCODE_UP, SDL_SCANCODE_DOWN),
                                            axis(SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT), axis(SDL_SCANCODE_D, SDL_SCANCODE_A)};
  // Shift turns the same keys into the trim.
  (keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT] ? in.trim : in.keys) = held;
  in.collectiveKeys = axis(SDL_SCANCODE_W, SDL_SCANCODE_S);
  in.forceTrim = forceTrim_;
  forceTrim_ = false;
  return in;
}

// Both inputs are handed over before frame(), so the frame about to run already sees them.
void LiveWindow::oneFrame() {
  if (SDL_Joystick* stick = sticks_.unit()) run_.setUnitJoystick(unitState(stick, run_.panel()));
  run_.setPilotInput(pilotInput());
  run_.frame();
  ++fpsFrames_;
  const Uint64 t = SDL_GetPerformanceCounter();
  const double since = static_cast<double>(t - fpsFrom_) / static_cast<double>(SDL_GetPerformanceFrequency());
  if (since >= 1) {
    // Averaged over at least a second, so the figure stays readable: 20 frames in 1.25 s show as
    // 16.
    fps_ = fpsFrames_ / since;
    fpsFrames_ = 0;
    fpsFrom_ = t;
  }
}

void LiveWindow::draw() {
  StripState s;
  s.status = run_.status();
  s.fps = fps_;
  s.paused = paused_;
  s.night = run_.night();
  s.failure = run_.failure();
  s.unitStick = sticks_.unit() != nullptr;
  s.pilotStick = sticks_.pilot() != nullptr;
  s.area = area_;
  // A message's age is counted in simulated frames, so it does not expire while the run is paused.
  if (run_.frameNumber() - messageFrame_ < kNoticeS * run_.panel().framesPerSecond()) s.message = message_;
  presenter_->update(run_.panel().render(), s, help_);
  presenter_->compose();
  presenter_->present();
  title(s.status);
}

void LiveWindow::say(std::string message) {
  message_ = std::move(message);
  messageFrame_ = run_.frameNumber();
}

// The title carries the few figures a person glances at (and a script can
// read back); it changes only when they do.
void LiveWindow::title(const LiveStatus& st) {
  char buf[120];
  std::snprintf(buf, sizeof buf, "rig live: %.0f ft, vs %+.1f ft/s, %s", st.heightFt, st.verticalFtS,
                st.holdFlying ? "unit flies" : "pilot flies");
  // The comparison is on the rounded text, so a change from 10.2 to 10.4 ft alone does not touch
  // the window.
  if (title_ == buf) return;
  title_ = buf;
  SDL_SetWindowTitle(window_.get(), buf);
}

}  // namespace

void runWindow(LiveRun& run, const WindowSettings& settings) {
  // Declared before the window so that it is destroyed after it: the cursors, joysticks and
  // textures must be released before SDL_Quit.
  SdlLibrary sdl;
  LiveWindow window(run, settings);
  window.loop();
}

}  // namespace rig::live
