// The sample configuration that ships in the zip, loaded by the rig with the
// Linux builds of the same modules: every line names a gauge its module has,
// at the gauge's own size, inside the panel.
#include <gtest/gtest.h>

#include "rig/panel.h"

TEST(DistSample, EveryGaugeLoadsAtItsOwnSizeInsideThePanel) {
  const rig::PanelConfig config = rig::loadPanelConfig(DIST_SAMPLE);
  ASSERT_EQ(config.windows.size(), 1u);
  const rig::PanelWindow& window = config.windows[0];
  rig::PanelOptions options;
  options.moduleDir = GAUGE_MODULE_DIR;
  rig::Panel panel(config, options);
  ASSERT_EQ(panel.gaugeCount(), static_cast<int>(window.gauges.size()));
  for (const char* name : {"hover", "plumbob", "quadrant2", "tamber"})
    EXPECT_GE(panel.gaugeIndex(name), 0) << name << " is not placed";
  for (int i = 0; i < panel.gaugeCount(); ++i) {
    const rig::GaugePlacement& g = window.gauges[static_cast<std::size_t>(i)];
    const rig::Image image = panel.renderGauge(i);
    EXPECT_EQ(g.width, image.width) << g.gauge;
    EXPECT_EQ(g.height, image.height) << g.gauge;
    EXPECT_LE(g.x + g.width, window.width) << g.gauge;
    EXPECT_LE(g.y + g.height, window.height) << g.gauge;
  }
}
