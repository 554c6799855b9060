// The rig's subcommands for closed-loop flight: `rig fly`, the main job,
// `rig envelope`, the hover test over a grid of winds, and `rig tune`, the
// search for gain multipliers.
#pragma once

namespace CLI {
class App;
}

namespace rig::fly {

// Each runs from its parse callback and ends the program with its exit status.
void addFlyCommand(CLI::App& app);
void addEnvelopeCommand(CLI::App& app);
void addTuneCommand(CLI::App& app);

inline void addFlightCommands(CLI::App& app) {
  addFlyCommand(app);
  addTuneCommand(app);
  addEnvelopeCommand(app);
}

}  // namespace rig::fly
