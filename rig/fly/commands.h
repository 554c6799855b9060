// The rig's subcommands for closed-loop flight: `rig fly`, the main job, and
// `rig tune`, the search for gain multipliers.
#pragma once

namespace CLI {
class App;
}

namespace rig::fly {

// Adds both subcommands; each runs from its parse callback and ends the
// program with its exit status.
void addFlightCommands(CLI::App& app);

}  // namespace rig::fly
