// A probe of the rig from outside: bad inputs by family, each run in a
// folder of its own and judged by what a user would see.
#pragma once

#include <string>
#include <vector>

namespace probe {

// What the input may do: any clean outcome, or it must be refused.
enum class Expect { any, refused };

struct Input {
  std::string family, label;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes; bytes "/": a folder
  std::vector<std::pair<std::string, std::string>> links;  // name, target
  std::vector<std::string> args;                           // after the rig
  Expect expect = Expect::any;
};

struct Context {
  std::string modules;  // the build's module folder
};

// Every input of every family, in a fixed order.
std::vector<Input> allInputs(const Context& c);

}  // namespace probe
