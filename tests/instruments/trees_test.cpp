// The three instruments' element trees as the host walks them: order,
// nesting, kind, bitmap, position and image flags of every element. A flag
// lost here shows only as a smear on the screen (a ball drawn without its
// erase leaves a trail along the tube).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support.h"

namespace {

using instruments::openPanel;

constexpr int kStatic = 0, kNeedle = 1, kString = 2;

struct Row {
  int order, depth, kind, bitmap, x, y;
  std::uint32_t flags;
};

struct Tree {
  const char* name;
  std::string line;
  std::vector<Row> rows;
};

const Tree kTrees[] = {
    {"plumbob", "gauge00=plumbob!plumbob, 0, 0\n",
     {{1, 0, kStatic, 4096, 0, 0, 0x1},  // the tube: black transparent, never erased
      {2, 1, kNeedle, 4099, 92, -401, 0x3}}},
    {"quadrant", "gauge00=quadrant!quadrant2, 0, 0\n",
     {{1, 0, kStatic, 4096, 0, 0, 0x4001},
      {2, 1, kNeedle, 12288, 65, 71, 0x4003},
      {3, 2, kNeedle, 8192, 65, 71, 0x4003}}},
    {"tamber", "gauge00=tamber!tamber, 0, 0\n",
     {{1, 0, kStatic, 256, 0, 0, 0x83},
      {2, 1, kNeedle, 4352, 147, 151, 0x83},
      {3, 2, kString, -1, 115, 220, 0x83}}},
};

void PrintTo(const Tree& tree, std::ostream* out) { *out << tree.name; }

class InstrumentTree : public ::testing::TestWithParam<Tree> {};

TEST_P(InstrumentTree, ElementsAsTheHostWalksThem) {
  const Tree& tree = GetParam();
  auto panel = openPanel(tree.line);
  panel->setVariable(364, 1.0);  // tamber's battery: the readout shown, its hide bit clear
  panel->frame();
  const std::vector<rig::ElementView> views = panel->elements(0);
  ASSERT_EQ(views.size(), tree.rows.size());
  for (const Row& row : tree.rows) {
    SCOPED_TRACE(row.order);
    const rig::ElementView& v = views[row.order - 1];
    EXPECT_EQ(v.order, row.order);
    EXPECT_EQ(v.depth, row.depth);
    EXPECT_EQ(v.kind, row.kind);
    EXPECT_EQ(v.bitmapId, row.bitmap);
    EXPECT_EQ(v.imageFlags, row.flags);
    EXPECT_TRUE(v.drawn);
    EXPECT_EQ(v.drawX, row.x);
    EXPECT_EQ(v.drawY, row.y);
  }
}

INSTANTIATE_TEST_SUITE_P(Instruments, InstrumentTree, ::testing::ValuesIn(kTrees),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
