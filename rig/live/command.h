// `rig live`: the panel in a real window, flown in real time.
#pragma once

namespace CLI {
class App;
}

namespace rig::live {

// Adds the subcommand; it runs in its callback and ends the program.
void addLiveCommand(CLI::App& app);

}  // namespace rig::live
