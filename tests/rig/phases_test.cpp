// The order of the phases, as the gauges see it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "support.h"

using namespace rigtest;

namespace {
// Keeps the call order and any repeats, so one comparison checks which events came, how often and
// in what order.
std::vector<std::uint32_t> ids(const std::vector<rig::KeyEvent>& events) {
  std::vector<std::uint32_t> out;
  for (const auto& e : events) out.push_back(e.id);
  return out;
}
}  // namespace

TEST(Phases, Form800IsConnectedThenInstalledThenInitialisedThenPreUpdatedEachFrame) {
  std::vector<rig::KeyEvent> all;
  {
    rig::PanelOptions o;
    // The sink writes to a vector declared outside the block, so it also catches what the panel
    // sends while being destroyed, when its own list can no longer be asked.
    o.keyEventSink = [&](const rig::KeyEvent& k) { all.push_back(k); };
    rig::Panel panel(single("phases", "KprUp 2"), o);
    const auto& setUp = panel.keyEvents();
    ASSERT_EQ(ids(setUp), (std::vector<std::uint32_t>{3014, 3002, 3100, 3101, 3004}));
    EXPECT_EQ(setUp[0].value, 1) << "import slot set before the module's init ran";
    EXPECT_EQ(setUp[1].value, 1) << "install carries the instance handle";
    EXPECT_EQ(setUp[2].value, 7) << "parameter text in the header before install";
    // RTLD_NOLOAD yields a handle only if the module is already loaded, so this is the handle the
    // panel holds. It still counts as a reference, hence the dlclose below.
    void* handle = dlopen((std::string(GAUGE_MODULE_DIR) + "/rigtest.so").c_str(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    // The mask keeps the low 31 bits, so the expected value fits a signed 32-bit field without
    // turning negative.
    EXPECT_EQ(setUp[3].value, static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(handle) & 0x7fffffff));
    dlclose(handle);
    for (const auto& e : setUp) EXPECT_EQ(e.frame, 0u);
    panel.clearKeyEvents();
    panel.frame();
    panel.frame();
    ASSERT_EQ(ids(panel.keyEvents()), (std::vector<std::uint32_t>{3006, 3006}));
    EXPECT_EQ(panel.keyEvents()[0].frame, 1u);
    EXPECT_EQ(panel.keyEvents()[1].frame, 2u);
    EXPECT_EQ(panel.frameNumber(), 2u);
    // Drops what set-up and the frames sent; what is left after the closing brace came from the
    // panel's destruction.
    all.clear();
  }
  EXPECT_EQ(ids(all), (std::vector<std::uint32_t>{3012, 3999})) << "kill, then the module's deinit";
}

TEST(Phases, TwoInstancesShareOneModuleInitAndDeinit) {
  std::vector<rig::KeyEvent> all;
  {
    rig::PanelOptions o;
    o.keyEventSink = [&](const rig::KeyEvent& k) { all.push_back(k); };
    rig::Panel panel(panelOf("gauge00=rigtest!phases, 0, 0\ngauge01=rigtest!phases, 64, 0\n"), o);
    EXPECT_EQ(ids(panel.keyEvents()),
              (std::vector<std::uint32_t>{3014, 3002, 3100, 3101, 3004, 3014, 3002, 3100, 3101, 3004}));
    all.clear();
  }
  // 3012 comes once for each instance, 3999 once for the module, after both.
  EXPECT_EQ(ids(all), (std::vector<std::uint32_t>{3012, 3012, 3999}));
}

TEST(Phases, NoParameterTextReachesTheGaugeAsNull) {
  rig::Panel panel(single("phases"), {});
  // Index 2 is event 3100, which gave 7 for the parameter text in the first test.
  EXPECT_EQ(panel.keyEvents()[2].value, -1);
}

TEST(Phases, Form610RunsItsRoutinesWhichHandTheTreeToTheServices) {
  std::vector<rig::KeyEvent> all;
  {
    rig::PanelOptions o;
    o.keyEventSink = [&](const rig::KeyEvent& k) { all.push_back(k); };
    rig::Panel panel(panelOf("gauge00=rigold!old, 0, 0\n"), o);
    EXPECT_EQ(ids(panel.keyEvents()), (std::vector<std::uint32_t>{4001, 4002, 4003}));
    EXPECT_EQ(panel.keyEvents()[1].value, 1) << "install gets the instance handle as its argument";
    // Both variables are set before the frame, as the callbacks deliver them to the elements
    // during the update.
    panel.setVariable(200, 33);
    panel.setVariable(201, 7);
    panel.frame();
    EXPECT_DOUBLE_EQ(panel.element(0, 2).angle, 33) << "needle callback got its variable";
    EXPECT_EQ(panel.element(0, 3).text, "7");
    EXPECT_DOUBLE_EQ(panel.element(0, 3).value, 7) << "string callback got its first variable";
    EXPECT_EQ(panel.gaugeInfo(0).nativeWidth, 64);
    all.clear();
  }
  EXPECT_EQ(ids(all), (std::vector<std::uint32_t>{4007}));
}
