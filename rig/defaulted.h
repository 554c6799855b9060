// The settings a command takes by default, said in its first output line:
// each option noted with what it stands for when it is not given.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rig {

class Defaulted {
 public:
  CLI::Option* note(CLI::Option* option, std::string whenNotGiven) {
    return note(option, [text = std::move(whenNotGiven)] { return text; });
  }
  // What it stands for decided once the line is read (empty: nothing said),
  // for settings that are said together.
  CLI::Option* note(CLI::Option* option, std::function<std::string()> whenNotGiven) {
    notes_.emplace_back(option, std::move(whenNotGiven));
    return option;
  }
  // "defaulted: rate damper on (--sas), ...", or "no setting defaulted".
  std::string line() const {
    std::string out;
    for (const auto& [option, what] : notes_) {
      if (option->count() != 0) continue;
      const std::string said = what();
      if (!said.empty()) out += (out.empty() ? "" : ", ") + said;
    }
    return out.empty() ? "no setting defaulted" : "defaulted: " + out;
  }

 private:
  std::vector<std::pair<const CLI::Option*, std::function<std::string()>>> notes_;
};

}  // namespace rig
