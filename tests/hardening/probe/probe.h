// A probe of the rig from outside: bad inputs by family, each run in a
// folder of its own and judged by what a user would see.
#pragma once

#include <cstdint>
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
  // Large files: the bytes of `files` under the name, then zeros up to the size.
  std::vector<std::pair<std::string, std::uint64_t>> sized;
  std::string mustSay;              // standard error must hold it (a warning, the refusal's point)
  std::vector<std::string> replay;  // run after a success in the same folder: it must succeed too
};

struct Context {
  std::string modules;  // the build's module folder
};

// Every input of every family, in a fixed order.
std::vector<Input> allInputs(const Context& c);

}  // namespace probe
