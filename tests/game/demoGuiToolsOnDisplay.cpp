// The demo's Inspector and Creator panes in the real program, driven by crafted journals on a
// virtual X server, frames advancing by $timeAdvance: Ctrl+I in the editor window shows both
// panes beside each other without covering the window's buttons; with the tree selected, a new
// height typed into the Inspector's position row and Enter move the server's tree and its
// client copy at once; a double click on a shape in the Creator drops a new one, selected, with
// its box centre where the view's centre ray meets the scene.
#include "demoWindow.h"
#include "journalSteps.h"
#include "platform/event.h"
#include "platform/platformInput.h"

#include <cmath>
#include <sstream>

namespace
{
// Where the tree and its client copy stand when they move; once the editor has drawn, the pixel
// of the tree's box centre; while the Inspector shows the tree, the centre of its position row's
// edit; the Creator's top left; whether any button of the editor window meets a pane; and, with
// another object the one selected, the pixel of its box centre beside the view's centre; and a
// tick every 250 ms of simulation time.
const char* const ToolReports = R"script(
$timeAdvance = 16;
function reportTools()
{
   schedule(100, 0, "reportTools");
   if (!isObject(Tree4) || !isObject(ServerConnection))
      return;
   %copy = ServerConnection.resolveGhostID(ClientGroup.getObject(0).getGhostID(Tree4));
   %at = Tree4.position @ (isObject(%copy) ? " COPY " @ %copy.position : "");
   if (%at !$= $Test::TreeAt)
   {
      $Test::TreeAt = %at;
      echo("TREE AT " @ %at);
   }
   if (!DemoWorldEditor.isAwake() || !isObject(ServerConnection.getControlObject()))
      return;
   %screen = DemoWorldEditor.project(Tree4.getWorldBoxCenter());
   if (%screen !$= "0 0 0")
      report("TREE SCREEN", mFloor(getWord(%screen, 0) + 0.5) SPC mFloor(getWord(%screen, 1) + 0.5));
   if (DemoWorldEditor.getSelectionSize() == 1 && DemoWorldEditor.getSelectedObject(0) != Tree4.getId())
   {
      %made = DemoWorldEditor.project(DemoWorldEditor.getSelectedObject(0).getWorldBoxCenter());
      %view = DemoWorldEditor.getGlobalPosition();
      report("MADE SCREEN", getWords(%made, 0, 1) SPC "VIEW CENTRE" SPC
             getWord(%view, 0) + getWord(DemoWorldEditor.extent, 0) / 2 SPC
             getWord(%view, 1) + getWord(DemoWorldEditor.extent, 1) / 2);
   }
   if (!DemoInspectorPane.isVisible())
      return;
   report("CREATOR AT", DemoCreator.getGlobalPosition());
   report("OVERLAPS", paneOverlaps(DemoEditorWindow, 0));
   if (DemoInspector.getInspectObject() == Tree4.getId())
   {
      %edit = findEdit(DemoInspector, Tree4.position);
      if (isObject(%edit))
         report("POSITION EDIT", %edit.getGlobalCenter());
   }
}

function report(%what, %value)
{
   if ($Test::Reported[%what] $= %value)
      return;
   $Test::Reported[%what] = %value;
   echo(%what SPC %value);
}

/// The first edit below the control that holds the text.
function findEdit(%control, %text)
{
   for (%i = 0; %i < %control.getCount(); %i++)
   {
      %child = %control.getObject(%i);
      if (%child.getClassName() $= "GuiTextEditCtrl" && %child.getText() $= %text)
         return %child;
      %found = findEdit(%child, %text);
      if (%found)
         return %found;
   }
   return 0;
}

/// How many visible buttons below the control meet the Inspector or the Creator pane: a pane's
/// own buttons are checked against the other pane where its scroll shows them.
function paneOverlaps(%control, %pane)
{
   %count = 0;
   for (%i = 0; %i < %control.getCount(); %i++)
   {
      %child = %control.getObject(%i);
      if (!%child.isVisible())
         continue;
      %in = %pane;
      if (%child == DemoInspectorPane.getId() || %child == DemoCreatorPane.getId())
         %in = %child;
      if (%child.getClassName() $= "GuiButtonCtrl" && (!%in || meets(%child, %in)))
      {
         if (%in != DemoInspectorPane.getId() && meets(%child, DemoInspectorPane))
            %count++;
         if (%in != DemoCreatorPane.getId() && meets(%child, DemoCreatorPane))
            %count++;
      }
      %count += paneOverlaps(%child, %in);
   }
   return %count;
}

function meets(%one, %two)
{
   %a = %one.getGlobalPosition();
   %b = %two.getGlobalPosition();
   return getWord(%a, 0) < getWord(%b, 0) + getWord(%two.extent, 0) &&
          getWord(%b, 0) < getWord(%a, 0) + getWord(%one.extent, 0) &&
          getWord(%a, 1) < getWord(%b, 1) + getWord(%two.extent, 1) &&
          getWord(%b, 1) < getWord(%a, 1) + getWord(%one.extent, 1);
}
reportTools();

$Test::Tick = 0;
/// Simulation time passing, for presses that must not count as one click more than the last.
function tick()
{
   schedule(250, 0, "tick");
   echo("TICK " @ $Test::Tick++);
}
tick();
)script";

class DemoGuiToolsJournalTest : public DemoWindowTest
{
protected:
   std::string extraScript() const override { return std::string(ToolReports) + JournalStepsScript; }

   /// The numbers after the prefix on the last line that starts with it (words that are no
   /// numbers skipped).
   std::vector<double> last(const std::string& prefix) const
   {
      const std::string text = log();
      const size_t at = text.rfind(prefix + " ");
      std::vector<double> values;
      if (at == std::string::npos)
         return values;
      std::istringstream words(text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size()));
      std::string word;
      while (words >> word)
         if (word != "COPY" && word != "VIEW" && word != "CENTRE")
            values.push_back(std::stod(word));
      return values;
   }

   /// Waits until more than the canvas's 500 ms for a double click has passed in simulation time.
   bool waitPastDoubleClick()
   {
      const std::vector<double> now = last("TICK");
      return !now.empty() && waitForLog({"TICK " + std::to_string(int(now[0]) + 3)});
   }

   static JournalWriter click(int x, int y, int times = 1)
   {
      JournalWriter journal;
      journal.mouseTo(x, y);
      for (int i = 0; i < times; i++)
         journal.button(0, MakeAction).button(0, BreakAction);
      return journal;
   }

   static JournalWriter keys(std::initializer_list<U16> codes, U8 modifiers = 0)
   {
      JournalWriter journal;
      for (U16 code : codes)
         journal.key(code, MakeAction, modifiers).key(code, BreakAction, modifiers);
      return journal;
   }

   /// Text of digits, points, minus signs and spaces typed into the journal, then Enter.
   static void type(JournalWriter& journal, const std::string& text)
   {
      for (char c : text)
      {
         const U16 code = c == ' '   ? U16(KEY_SPACE)
                          : c == '.' ? U16(KEY_PERIOD)
                          : c == '-' ? U16(KEY_MINUS)
                                     : U16(KEY_0 + (c - '0'));
         journal.input(2, 10, code, MakeAction, 1.0f, 0, 0, U16(c)).input(2, 10, code, BreakAction, 0.0f);
      }
      journal.key(KEY_RETURN, MakeAction).key(KEY_RETURN, BreakAction);
   }
};
} // namespace

TEST_F(DemoGuiToolsJournalTest, TheInspectorMovesTheTreeAndTheCreatorDropsAShape)
{
   JournalSteps steps(mDir);
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << log();
   ASSERT_TRUE(waitForLog({steps.play(click(540, 490))})) << log();
   ASSERT_TRUE(waitForLog({"Demo mission loaded: terrain", "Player joined as player ", "TREE AT "})) << log();
   // The player settles on the ground before the editor opens.
   std::this_thread::sleep_for(std::chrono::milliseconds(1000));
   ASSERT_TRUE(waitForLog({steps.play(keys({KEY_F11})), "World editor open.", "TREE SCREEN "})) << log();
   // The tree is selected before the panes cover the view's right side.
   const std::vector<double> tree = last("TREE SCREEN");
   ASSERT_EQ(tree.size(), 2u);
   ASSERT_TRUE(waitForLog({steps.play(click(int(tree[0]), int(tree[1]))), "Editor: selected Tree4 (TSStatic)."}))
      << log();
   ASSERT_TRUE(waitForLog({steps.play(keys({KEY_I}, LCtrlModifier)), "Editor panes: Inspector and Creator.",
                           "OVERLAPS ", "POSITION EDIT "}))
      << log();
   EXPECT_EQ(last("OVERLAPS"), std::vector<double>{0}) << log();
   const std::vector<double> start = last("TREE AT");
   ASSERT_EQ(start.size(), 6u) << log();
   const std::vector<double> edit = last("POSITION EDIT");
   ASSERT_EQ(edit.size(), 2u);
   // The edit's text goes (Ctrl+U) and the new position is typed: 3 units higher.
   std::ostringstream text;
   text << start[0] << ' ' << start[1] << ' ' << start[2] + 3;
   JournalWriter apply = click(int(edit[0]), int(edit[1]));
   apply.key(KEY_U, MakeAction, LCtrlModifier).key(KEY_U, BreakAction, LCtrlModifier);
   type(apply, text.str());
   ASSERT_TRUE(waitForLog({steps.play(apply)})) << log();
   bool moved = false;
   for (int i = 0; i < 100 && !moved; i++)
   {
      const std::vector<double> at = last("TREE AT");
      moved = at.size() == 6 && std::fabs(at[2] - (start[2] + 3)) < 1e-3 && std::fabs(at[5] - (start[2] + 3)) < 1e-3;
      if (!moved)
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
   }
   EXPECT_TRUE(moved) << log();
   const std::vector<double> at = last("TREE AT");
   ASSERT_EQ(at.size(), 6u);
   EXPECT_NEAR(at[0], start[0], 1e-3);
   EXPECT_NEAR(at[1], start[1], 1e-3);
   EXPECT_NEAR(at[3], start[0], 1e-3);
   EXPECT_NEAR(at[4], start[1], 1e-3);

   // The Creator's first row is its group of shapes, opened by a click on its box; a double
   // click on the first shape below it drops one. Rows and the indent are 11 pixels.
   const std::vector<double> creator = last("CREATOR AT");
   ASSERT_EQ(creator.size(), 2u) << log();
   const int x = int(creator[0]) + 5, y = int(creator[1]) + 5;
   ASSERT_TRUE(waitForLog({steps.play(click(x, y))})) << log();
   ASSERT_TRUE(waitPastDoubleClick()) << log();
   ASSERT_TRUE(waitForLog({steps.play(click(x + 25, y + 11, 2)), "Editor: selected  (TSStatic).", "Creator: made ",
                           "MADE SCREEN "}))
      << log();
   const std::vector<double> made = last("MADE SCREEN");
   ASSERT_EQ(made.size(), 4u) << log();
   EXPECT_NEAR(made[0], made[2], 2.0) << log();
   EXPECT_NEAR(made[1], made[3], 2.0) << log();

   steps.play(keys({KEY_F11, KEY_ESCAPE}));
   mProgram.join();
   EXPECT_EQ(mRun.status, 0) << mRun.log;
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}
