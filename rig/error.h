// The rig's one kind of failure.
#pragma once

#include <stdexcept>

namespace rig {

// Every bad input ends in one of these; what() is the one line shown to the user.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace rig
