// The settings a command takes by default, said in its first output line:
// each option noted with what it stands for when it is not given.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <utility>
#include <vector>

namespace rig {

class Defaulted {
 public:
  CLI::Option* note(CLI::Option* option, std::string whenNotGiven) {
    notes_.emplace_back(option, std::move(whenNotGiven));
    return option;
  }
  // "defaulted: rate damper on (--sas), ...", or "no setting defaulted".
  std::string line() const {
    std::string out;
    for (const auto& [option, what] : notes_)
      if (option->count() == 0) out += (out.empty() ? "" : ", ") + what;
    return out.empty() ? "no setting defaulted" : "defaulted: " + out;
  }

 private:
  std::vector<std::pair<const CLI::Option*, std::string>> notes_;
};

}  // namespace rig
