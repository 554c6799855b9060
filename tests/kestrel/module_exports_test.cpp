// kestrel's two exports as the host reads them.

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "loaded_kestrel.h"

namespace kestrel_module_test {
namespace {

// init and deinit are one and the same function; calling it both ways shows only that it returns.
// The gauge list has no count and ends with a null entry, which a host walking it relies on.
TEST_F(LoadedKestrel, LinkageNamesTheOneGaugeHover) {
  const gauge::ModuleHeader& l = module.linkage();
  EXPECT_EQ(l.moduleId, 0x13);
  ASSERT_NE(l.init, nullptr);
  EXPECT_EQ(l.deinit, l.init);
  l.init();
  l.deinit();
  EXPECT_EQ(l.flags, 0u);
  EXPECT_EQ(l.priority, 0u);
  EXPECT_EQ(l.version, 0x800u);
  ASSERT_NE(l.gauges, nullptr);
  EXPECT_EQ(l.gauges[0], hover);
  EXPECT_EQ(l.gauges[1], nullptr);
}

TEST_F(LoadedKestrel, GaugeHeaderIsVersion800) {
  // Decimal 800, whereas the module header's version is hexadecimal 0x800, which is 2048. The two
  // are not interchangeable.
  EXPECT_EQ(hover->version, 800);
  EXPECT_STREQ(hover->name, "hover");
  ASSERT_NE(hover->elements, nullptr);
  EXPECT_NE(hover->elements[0], nullptr);
  EXPECT_EQ(hover->widthMm, 100u);
  EXPECT_EQ(hover->heightMm, 0u);
  ASSERT_NE(hover->mouseAreas, nullptr);
  EXPECT_EQ(hover->mouseAreas[0].type, gauge::kMouseParent);
  EXPECT_NE(hover->callback, nullptr);
  // The gauge offers the host its callback alone; the remaining function slots stay null.
  EXPECT_EQ(hover->query, nullptr);
  EXPECT_EQ(hover->install, nullptr);
  EXPECT_EQ(hover->initialize, nullptr);
  EXPECT_EQ(hover->update, nullptr);
  EXPECT_EQ(hover->generate, nullptr);
  EXPECT_EQ(hover->draw, nullptr);
  EXPECT_EQ(hover->kill, nullptr);
}

// Loads the module itself, because the LoadedKestrel fixture fills the services slot in its
// constructor.
TEST(KestrelModule, ImportTableWaitsForTheServices) {
  gauge_test::LoadedModule module(gauge_test::modulePath("kestrel"));
  const gauge::ImportTableRecord& t = module.importTable();
  EXPECT_EQ(t.services.id, 0x0F);
  EXPECT_EQ(t.services.services, nullptr);
  EXPECT_EQ(t.end.id, 0);
  EXPECT_EQ(t.end.services, nullptr);
}

// A host that has not filled the slot yet: the module does not touch it.
TEST(KestrelModule, RunsWithoutServicesTable) {
  // There is nothing to compare: the test passes if connect, three frames and kill return with the
  // slot still null.
  gauge_test::LoadedModule module(gauge_test::modulePath("kestrel"));
  gauge::GaugeHeader* hover = module.gauge("hover");
  ASSERT_NE(hover, nullptr);
  hover->callback(hover, gauge::kServiceConnect, 0);
  for (int i = 0; i < 3; ++i) hover->callback(hover, gauge::kServicePreUpdate, 0);
  hover->callback(hover, gauge::kServiceKill, 0);
}

// Every test's load is a fresh one: unloading unmaps the module.
TEST(KestrelModule, UnloadingUnmapsIt) {
  const std::string path = gauge_test::modulePath("kestrel");
  { gauge_test::LoadedModule module(path); }
  // RTLD_NOLOAD loads nothing and gives a handle only if the library is still mapped. The inner
  // block must end first, as its closing brace unloads the module.
  EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
}  // namespace kestrel_module_test
