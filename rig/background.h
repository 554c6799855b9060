// Which of a window's background files the simulator draws: the file_NNNN
// of the screen width, else file=; the rig's screen is the window as drawn,
// so its width stands for it. Null: none for that light.
#pragma once

#include "rig/config.h"

namespace rig::detail {

const PanelWindow::BackgroundFile* chooseBackground(const PanelWindow& w, bool night);

}  // namespace rig::detail
