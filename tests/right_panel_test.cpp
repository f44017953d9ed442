// The right-hand column's owner: which panel the keys leave on top, with the
// check list's geometry and the column's top row to match.
#include "actions/right_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dispatch.h"
#include "core/entry_line.h"
#include "platform/keys.h"
#include "scenario.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

using testing::Key;

class RightPanelKeys : public testing::Scenario {
 protected:
  RightPanelKeys() {
    program.op.LoopState = kEditing;
  }
  void Dispatch(const std::vector<Key>& keys) {
    for (const Key& k : keys) fake.Press(k);
    while (fake.PendingKeys() > 0) DispatchKey(program);
  }
};

TEST_F(RightPanelKeys, EachKeySequenceLeavesOnePanelWithItsGeometry) {
  const Key alt_h = Key::Ext(key::kAltH);
  const Key alt_o = Key::Ext(key::kAltO);
  const Key any{static_cast<uint8_t>('Q')};  // the key that closes Alt+O's wait
  struct Case {
    const char* name;
    std::vector<Key> keys;
    RightPanel shown;
  } cases[] = {
      {"nothing", {}, RightPanel::kCheckList},
      {"help", {alt_h}, RightPanel::kHelp},
      {"help and back", {alt_h, alt_h}, RightPanel::kCheckList},
      {"oblasts", {alt_o, any}, RightPanel::kOblasts},
      {"oblasts and back", {alt_o, any, alt_o}, RightPanel::kCheckList},
      {"oblasts over help", {alt_h, alt_o, any}, RightPanel::kOblasts},
      {"help over oblasts", {alt_o, any, alt_h}, RightPanel::kHelp},
      // Alt+H took the column from the oblasts: hiding help does not bring them back.
      {"help over oblasts and back", {alt_o, any, alt_h, alt_h}, RightPanel::kCheckList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.help = HelpState{};
    program.op = OperatingState{};
    program.op.LoopState = kEditing;
    ClearWindow(program.screen, area::kRightColumn, role::kBody, role::kBodyText);
    Dispatch(c.keys);
    EXPECT_EQ(ShownPanel(program), c.shown);
    // Under the help panel no list is drawn, whatever its geometry.
    if (c.shown != RightPanel::kHelp) {
      const CheckListGeometry g = c.shown == RightPanel::kOblasts ? kCheckListUnderOblasts : kFullCheckList;
      EXPECT_EQ(program.op.CheckListTop, g.top);
      EXPECT_EQ(program.op.CheckListCapacity, g.capacity);
      EXPECT_EQ(program.op.CheckListRows, g.rows);
    }
    const std::string header = fake.TextIn(area::kHelpHeader);
    const std::string oblasts = fake.TextIn(area::kOblastWindow);
    EXPECT_EQ(header.rfind("PgUp", 0) == 0, c.shown == RightPanel::kHelp) << header;
    EXPECT_EQ(oblasts.rfind("  KOLVARN OBLASTs on", 0) == 0, c.shown == RightPanel::kOblasts) << oblasts;
  }
}

}  // namespace
}  // namespace kolvarn
