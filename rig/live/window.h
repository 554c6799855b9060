// `rig live`'s window: SDL2 draws the panel and the status strip at the
// gauge frame rate, in real time, and hands the mouse, the keys and the
// joysticks to a LiveRun between frames.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "rig/live/session.h"
#include "rig/live/strip.h"

namespace rig::live {

struct WindowSettings {
  double scale = 1;          // the window's first size, times the panel's
  double quitAfterS = 0;     // 0: until closed
  std::filesystem::path screenshot;  // PNG of the last presented frame, at exit
};

struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Draws a run's panel picture and strip through an SDL renderer: the window
// and the benchmark's off-screen surface take the same path. The renderer's
// logical size is the panel over the strip; SDL scales it to the output and
// maps the mouse back.
class Presenter {
 public:
  Presenter(SDL_Renderer* renderer, int panelWidth, int panelHeight);
  void update(const Image& panel, const StripState& strip, bool help);
  void compose();
  void present() { SDL_RenderPresent(renderer_); }
  // The output as last composed, RGBA.
  Image readBack() const;
  int width() const { return width_; }
  int height() const { return height_ + kStripHeight; }
  int panelHeight() const { return height_; }

 private:
  SDL_Renderer* renderer_;
  int width_, height_;
  Texture panel_, strip_, help_;
  TextPicture stripText_, helpText_;
  bool helpShown_ = false;
};

// Opens the window and runs until it is closed, Esc, or --quit-after.
void runWindow(LiveRun& run, const WindowSettings& settings);

}  // namespace rig::live
