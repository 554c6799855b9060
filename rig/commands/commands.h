// The rig's subcommands for closed-loop flight: `rig fly`, the main job,
// `rig envelope`, the hover test over a grid of winds, and `rig tune`, the
// search for gain multipliers.
#pragma once

namespace CLI {
class App;
}

namespace rig::fly {

// Adds the three subcommands; each runs from its parse callback and ends the
// program with its exit status.
void addFlightCommands(CLI::App& app);

}  // namespace rig::fly
