// Shell completion for the rig, written from its command-line definition as
// it stands when asked: every subcommand, its options, the values an option
// names.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace rig {

// A bash script that completes `command` by the subcommands and options of
// `app`.
std::string bashCompletion(const CLI::App& app, const std::string& command);

// Adds `completion bash`, which prints that script for the app it is added to.
void addCompletionCommand(CLI::App& app);

}  // namespace rig
