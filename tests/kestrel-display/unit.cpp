/*
 * Puts one gauge on a panel built from text in memory and drives it frame by frame. The
 * constructor creates the panel before it sets a variable and runs the first frame. Clicks go
 * through step(), so a frame has followed each of them when engage() checks the legend.
 */
#include "unit.h"

namespace hover {

namespace {

std::string panelText(const std::string& parameters) {
  std::string gaugeLine = "gauge00=kestrel!hover, 0, 0";
  // The parameters stand behind the size fields, so the size is written out only with them.
  if (!parameters.empty()) gaugeLine += ", 367, 265, " + parameters;
  return "[Window Titles]\n"
         "Window00=Hover hold\n"
         "\n"
         "[Window00]\n"
         "size_mm=367,265\n"
         "position=0\n"
         "visible=1\n" +
         gaugeLine + "\n";
}

}  // namespace

Unit::Unit(const std::string& parameters, bool joystick) {
  rig::PanelConfig config = rig::parsePanelConfig(panelText(parameters), "hover test panel");
  rig::PanelOptions options;
  options.moduleDir = GAUGE_MODULE_DIR;
  options.joystickAttached = joystick;
  panel_ = std::make_unique<rig::Panel>(config, options);
  gauge_ = panel_->gaugeIndex("hover");
  // Above 20 the controller keeps an engaged hold.
  set(kEngageCondition, 100);
  step();
}

void Unit::step(double dt) {
  time_ += dt;
  set(kTime, time_);
  panel_->frame();
}

void Unit::click(const Box& box) {
  panel_->click(box.centreX(), box.centreY());
  step();
}

void Unit::engage() {
  click(kSwitchBox);
  click(kGuardBox);
  click(kHvrBox);
  ASSERT_TRUE(drawn(kLegend)) << "the hold did not engage";
}

}  // namespace hover
