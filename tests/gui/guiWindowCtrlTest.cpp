// The window control under a windowless canvas: a profile bitmap of 23 pieces of 16 x 16 gives a
// 20-pixel title bar and buttons at the right end. Moving and resizing within the parent,
// maximising and minimising with slots in the parked row and restoring inside the parent, the
// close command (also deleting the window), the front-most window after a press, control-tab
// between windows, refusal to wake without the pieces, and saving.
#include "guiControlsFixture.h"
#include "gui/containers/guiWindowCtrl.h"

#include <fstream>
#include <sstream>

namespace
{
class GuiWindowTest : public GuiControlsTest
{
protected:
   /// Windows named by the list, 200 x 150 at 100 100, 150 150 and so on, in a 640 x 480 screen.
   GuiCanvas* showWindows(const char* names, const char* fields = "")
   {
      registerPieces("art/window", 23, 16, 16);
      std::string script = "new GuiControlProfile(GuiWindowProfile) { bitmap = \"art/window\"; tab = true;"
                           " canKeyFocus = true; };"
                           "new GuiControl(Screen) { extent = \"640 480\";";
      std::istringstream list(names);
      S32 at = 100;
      for (std::string name; list >> name; at += 50)
         script += " new GuiWindowCtrl(" + name + ") { position = \"" + std::to_string(at) + " " + std::to_string(at) +
                   "\"; extent = \"200 150\"; " + fields + " new GuiControl(" + name +
                   "Field) { profile = TabProfile; position = \"10 30\"; extent = \"50 20\"; }; };";
      return show(script + " };");
   }

   static std::string bounds(const char* name) { return eval(std::string(name) + ".position SPC " + name + ".extent"); }

   /// Presses and releases at one canvas point (local to the screen at 0 0).
   static void clickAt(GuiWindowCtrl* window, S32 x, S32 y)
   {
      GuiEvent event;
      event.mousePoint.set(x, y);
      window->onMouseDown(event);
      window->onMouseUp(event);
   }

   static void dragFrom(GuiWindowCtrl* window, Point2I from, Point2I to)
   {
      GuiEvent event;
      event.mousePoint = from;
      window->onMouseDown(event);
      event.mousePoint = to;
      window->onMouseDragged(event);
      window->onMouseUp(event);
   }
};
} // namespace

TEST_F(GuiWindowTest, WakePlacesTitleAndButtons)
{
   showWindows("Win");
   GuiWindowCtrl* win = find<GuiWindowCtrl>("Win");
   EXPECT_EQ(win->getTitleHeight(), 20);
   EXPECT_EQ(win->getCloseRect(), RectI(184, 0, 16, 16));
   EXPECT_EQ(win->getMaximizeRect(), RectI(166, 0, 16, 16));
   EXPECT_EQ(win->getMinimizeRect(), RectI(148, 0, 16, 16));
   // Centred titles put the buttons at the left end.
   run("GuiWindowProfile.justify = \"center\"; Win.resize(100, 100, 200, 150);");
   EXPECT_EQ(win->getCloseRect(), RectI(0, 0, 16, 16));
   EXPECT_EQ(win->getMinimizeRect(), RectI(18, 0, 16, 16));
   EXPECT_EQ(win->getMaximizeRect(), RectI(36, 0, 16, 16));
}

TEST_F(GuiWindowTest, TitleDragsAndEdgesResizeWithinTheParent)
{
   showWindows("Win");
   GuiWindowCtrl* win = find<GuiWindowCtrl>("Win");
   struct Drag
   {
      const char* name;
      Point2I from;
      Point2I to;
      const char* after;
   };
   const Drag drags[] = {
      {"MoveByTitle", {120, 105}, {150, 125}, "130 120 200 150"},
      {"MoveKeptInside", {150, 125}, {900, -300}, "440 0 200 150"},
      {"ResizeCorner", {635, 145}, {135, 0}, "440 0 50 50"},
      {"ResizeToParent", {485, 45}, {1200, 900}, "440 0 640 480"},
      {"BodyPressDoesNothing", {600, 100}, {500, 50}, "440 0 640 480"},
   };
   for (const Drag& drag : drags)
   {
      dragFrom(win, drag.from, drag.to);
      EXPECT_EQ(bounds("Win"), drag.after) << drag.name;
   }
   run("Win.canMove = false; Win.resize(0, 0, 200, 150);");
   dragFrom(win, Point2I(20, 5), Point2I(100, 100));
   EXPECT_EQ(bounds("Win"), "0 0 200 150");
}

TEST_F(GuiWindowTest, MaximiseMinimiseAndRestore)
{
   showWindows("Win Other");
   GuiWindowCtrl* win = find<GuiWindowCtrl>("Win");
   GuiWindowCtrl* other = find<GuiWindowCtrl>("Other");
   clickAt(win, 100 + 170, 105);
   EXPECT_TRUE(win->isMaximized());
   EXPECT_EQ(bounds("Win"), "0 0 640 480");
   // Minimising a maximised window keeps the bounds from before maximising.
   clickAt(win, win->getMinimizeRect().point.x + 2, 5);
   EXPECT_TRUE(win->isMinimized());
   EXPECT_FALSE(win->isMaximized());
   EXPECT_EQ(bounds("Win"), "2 456 98 20");
   EXPECT_EQ(win->findHitControl(Point2I(50, 15)), win);
   // The next minimised window takes the next slot.
   clickAt(other, 150 + 150, 155);
   EXPECT_EQ(bounds("Other"), "102 456 98 20");
   // Restoring brings the window back inside a parent that shrank meanwhile.
   run("Screen.resize(0, 0, 250, 200);");
   clickAt(win, win->getPosition().x + win->getMinimizeRect().point.x + 2, win->getPosition().y + 5);
   EXPECT_FALSE(win->isMinimized());
   EXPECT_EQ(bounds("Win"), "50 50 200 150");
}

TEST_F(GuiWindowTest, MinimisingInATinyParentDoesNothing)
{
   showWindows("Win");
   GuiWindowCtrl* win = find<GuiWindowCtrl>("Win");
   run("Screen.resize(0, 0, 99, 480); Win.resize(0, 0, 90, 100);");
   clickAt(win, win->getMinimizeRect().point.x + 2, 5);
   EXPECT_FALSE(win->isMinimized());
   EXPECT_EQ(bounds("Win"), "0 0 90 100");
}

TEST_F(GuiWindowTest, CloseCommandRunsAndMayDeleteTheWindow)
{
   showWindows("Win", "closeCommand = \"$closed++; Win.delete();\";");
   GuiWindowCtrl* win = find<GuiWindowCtrl>("Win");
   // Pressed on close, released elsewhere: nothing.
   GuiEvent event;
   event.mousePoint.set(100 + 190, 105);
   win->onMouseDown(event);
   event.mousePoint.set(100 + 100, 105);
   win->onMouseUp(event);
   EXPECT_EQ(eval("$closed"), "");
   clickAt(win, 100 + 190, 105);
   EXPECT_EQ(eval("$closed"), "1");
   EXPECT_EQ(eval("isObject(Win)"), "0");
}

TEST_F(GuiWindowTest, PressBringsToFrontAndControlTabCycles)
{
   GuiCanvas* canvas = showWindows("First Second Third");
   GuiControl* screen = find("Screen");
   clickAt(find<GuiWindowCtrl>("First"), 110, 140);
   EXPECT_EQ(screen->childAt(2), find("First"));
   // Windows that remember a focus control (their first tab stop at wake) take tab places by
   // their order when they woke.
   GuiWindowCtrl* first = find<GuiWindowCtrl>("First");
   GuiWindowCtrl* second = find<GuiWindowCtrl>("Second");
   GuiWindowCtrl* third = find<GuiWindowCtrl>("Third");
   EXPECT_EQ(first->getTabIndex(), 0);
   EXPECT_EQ(second->getTabIndex(), 1);
   EXPECT_EQ(third->getTabIndex(), 2);
   GuiEvent tab;
   tab.keyCode = KEY_TAB;
   tab.modifier = LCtrlModifier;
   EXPECT_TRUE(second->onKeyDown(tab));
   EXPECT_EQ(screen->childAt(2), third);
   // After the last place comes the first.
   EXPECT_TRUE(third->onKeyDown(tab));
   EXPECT_EQ(screen->childAt(2), first);
   // Without the control key, tab is not the window's.
   tab.modifier = 0;
   EXPECT_FALSE(first->onKeyDown(tab));
   EXPECT_EQ(canvas->getContent(), screen);
   // Tab inside a window wraps among its own controls.
   EXPECT_EQ(second->findNextTabable(find("SecondField")), find("SecondField"));
   EXPECT_EQ(second->findNextTabable(find("ThirdField")), nullptr);
}

TEST_F(GuiWindowTest, ProfileWithoutEnoughPiecesDoesNotWake)
{
   registerPieces("art/short", 22, 16, 16);
   show("new GuiControlProfile(ShortProfile) { bitmap = \"art/short\"; };"
        "new GuiControl(Screen) { new GuiWindowCtrl(Win) { profile = ShortProfile; }; };");
   EXPECT_TRUE(logContains("failed onWake for obj: Win"));
   EXPECT_EQ(eval("isObject(Win)"), "0");
}

TEST_F(GuiWindowTest, SavesItsFields)
{
   showWindows("Win", "text = \"Tools\"; canClose = false; minSize = \"80 60\"; closeCommand = \"quit();\";");
   const char* mods[] = {mScratch.c_str()};
   ResourceManager->setModPaths(1, mods);
   run("Win.save(\"" + at("win.gui") + "\");");
   std::stringstream saved;
   saved << std::ifstream(at("win.gui")).rdbuf();
   std::string text = saved.str();
   for (char& ch : text)
      ch = char(tolower(ch));
   EXPECT_NE(text.find("text = \"tools\";"), std::string::npos) << text;
   EXPECT_NE(text.find("canclose = \"0\";"), std::string::npos) << text;
   EXPECT_NE(text.find("minsize = \"80 60\";"), std::string::npos) << text;
   EXPECT_NE(text.find("closecommand = \"quit();\";"), std::string::npos) << text;
   EXPECT_NE(text.find("resizewidth = \"1\";"), std::string::npos) << text;
}

TEST_F(GuiWindowTest, CursorShowsWhichEdgesResize)
{
   showWindows("Win");
   GuiWindowCtrl* win = find<GuiWindowCtrl>("Win");
   const char* names[] = {"DefaultCursor", "LeftRightCursor", "UpDownCursor", "NWSECursor", "NESWCursor"};
   for (const char* name : names)
      run(std::string("new GuiCursor(") + name + ");");
   struct Case
   {
      const char* fields;
      Point2I point;
      const char* cursor; ///< "" for none
   };
   // The strips are the last 10 pixels of the 200 x 150 window at 100 100.
   const Case cases[] = {
      {"", {295, 245}, "NWSECursor"},
      {"", {295, 150}, "LeftRightCursor"},
      {"", {150, 245}, "UpDownCursor"},
      {"", {289, 239}, ""},
      {"resizeHeight = false;", {295, 245}, "LeftRightCursor"},
      {"resizeWidth = false;", {295, 245}, "UpDownCursor"},
   };
   for (const Case& c : cases)
   {
      run(std::string("Win.resizeWidth = true; Win.resizeHeight = true; Win.") + (*c.fields ? c.fields : "canMove = true;"));
      GuiCursor* cursor = nullptr;
      bool show = false;
      GuiEvent event;
      event.mousePoint = c.point;
      win->getCursor(cursor, show, event);
      EXPECT_EQ(cursor, *c.cursor ? find<GuiCursor>(c.cursor) : nullptr) << c.fields << " " << c.point.x;
   }
}
