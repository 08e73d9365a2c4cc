// Text editors, the console views, the text-edit slider and the colour picker in a real window:
// real X keys and clicks sent with xdotool type, select with the mouse and with Shift, copy to
// and paste from the X clipboard (read and written with xclip while the window keeps pumping,
// since the window itself answers the clipboard's requests), the console view shows a line
// that a script typed into the edit line printed, the slider steps by its arrows and takes a
// typed value, and the picked colour equals the pixel read back from the frame.
#include "guiDisplayFixture.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiColorPickerCtrl.h"
#include "gui/controls/guiConsole.h"
#include "gui/controls/guiTextEditCtrl.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace
{
// The window and the profiles last for the whole suite, while SetUp replaces the Screen and its
// controls for each test, so text, selections and field changes don't carry over. Script globals
// and profiles made inside a test do stay.
class GuiTextEditDisplayTest : public GuiDisplayTest
{
protected:
   static void SetUpTestSuite()
   {
      GuiDisplayTest::SetUpTestSuite();
      // LogProfile draws each kind of log line in one pure channel on black, which is what
      // isMostly needs to tell them apart. EditProfile draws black on white, so tests can find its
      // text by looking for dark pixels.
      Con::evaluate("new GuiControlProfile(EditProfile) { fontType = \"DejaVu Sans\"; fontSize = 14;"
                    "  canKeyFocus = true; tab = true; opaque = true; fillColor = \"255 255 255 255\";"
                    "  fillColorHL = \"0 0 128 255\"; fontColor = \"0 0 0 255\"; fontColorHL = \"255 255 255 255\";"
                    "  cursorColor = \"0 0 0 255\"; };"
                    "new GuiControlProfile(LogProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; opaque = true;"
                    "  fillColor = \"0 0 0 255\"; fontColor = \"255 0 0 255\"; fontColorHL = \"0 255 0 255\";"
                    "  fontColorNA = \"0 0 255 255\"; };"
                    "new GuiControlProfile(GuiScrollProfile) { borderThickness = 1; opaque = true;"
                    "  fillColor = \"0 0 0 255\"; };");
   }

   void SetUp() override
   {
      // A fatal failure in SetUp keeps the test body from running, so no test goes on with a null
      // Canvas.
      ASSERT_TRUE(sCreated);
      ASSERT_NE(Canvas, nullptr);
      // The old Screen goes first so that names such as Edit and Slider lead to the new controls.
      // Tests click at fixed places taken from this layout: Edit covers x 50 to 350 and y 50 to
      // 74, so y 62 is its middle row. Moving a control here means changing those clicks too.
      Con::evaluate(
         "if (isObject(Screen)) Screen.delete();"
         "new GuiControl(Screen) { profile = PanelProfile; extent = \"1024 768\";"
         "  new GuiTextEditCtrl(Edit) { profile = EditProfile; position = \"50 50\"; extent = \"300 24\"; };"
         "  new GuiTextEditCtrl(Pass) { profile = EditProfile; position = \"50 100\"; extent = \"300 24\";"
         "    password = true; };"
         "  new GuiTextEditCtrl(Short) { profile = EditProfile; position = \"50 150\"; extent = \"300 24\";"
         "    maxLength = 4; };"
         "  new GuiTextEditSliderCtrl(Slider) { profile = EditProfile; position = \"400 50\"; extent = \"100 20\";"
         "    range = \"0 10\"; increment = 1; text = \"5\"; };"
         "  new GuiScrollCtrl(LogScroll) { profile = GuiScrollProfile; position = \"50 250\"; extent = \"500 150\";"
         "    hScrollBar = \"alwaysOn\"; vScrollBar = \"alwaysOn\";"
         "    new GuiConsole(LogView) { profile = LogProfile; }; };"
         "  new GuiConsoleEditCtrl(ConsoleLine) { profile = EditProfile; position = \"50 410\"; extent = \"500 22\";"
         "    altCommand = \"eval(ConsoleLine.getValue()); ConsoleLine.setValue(\\\"\\\");\"; };"
         "  new GuiColorPickerCtrl(Hues) { position = \"600 50\"; extent = \"140 30\"; displayMode = \"HorizColor\"; };"
         "  new GuiColorPickerCtrl(Greys) { position = \"600 100\"; extent = \"140 30\"; displayMode = \"HorizAlpha\";"
         "    command = \"$picked = Greys.getValue();\"; }; };"
         "Canvas.setContent(Screen); Canvas.hideCursor();");
      pump(300);
   }

   /// The canvas counts presses on the virtual clock, which nothing else advances here: a
   /// second's step keeps the next press from counting as a double click.
   static void pressLater() { Platform::advanceTime(1000); }

   void clickAt(S32 x, S32 y)
   {
      pressLater();
      xdo(windowRelative(x, y) + " click 1");
      pump(200);
   }

   // The words are xdotool subcommands such as "key Home" or "type X". They go to whatever control
   // has the focus, so a test clicks its editor first.
   void keys(const std::string& words)
   {
      xdo(words);
      pump(300);
   }

   // The process id keeps two runs on one machine from writing to the same file.
   static std::string clipboardFile() { return "/tmp/velmarClipboard" + std::to_string(getpid()); }

   /// The X clipboard as xclip reads it; the window keeps pumping so that it can answer.
   static std::string readClipboard()
   {
      const std::string file = clipboardFile();
      // A file left from before must not pass for the clipboard's present content.
      std::remove(file.c_str());
      // xclip runs in the background because the window may own the clipboard: waiting for xclip
      // here would stop the pumping that answers it, and both would hang. The status checked below
      // therefore tells only that the shell launched the command. If xclip can't deliver within
      // the pump, the result is an empty or partial text.
      const std::string command = "(xclip -o -selection clipboard > " + file + " 2>/dev/null &)";
      EXPECT_EQ(std::system(command.c_str()), 0);
      pump(800);
      std::stringstream text;
      text << std::ifstream(file).rdbuf();
      std::remove(file.c_str());
      return text.str();
   }

   /// Hands the text to xclip, which keeps serving it until another program takes the clipboard.
   static void writeClipboard(const std::string& text)
   {
      // The text stands between single quotes in a shell command, so it must not contain one
      // itself. printf with %s adds no newline and leaves backslashes and percent signs alone,
      // which the exact comparisons after a paste depend on.
      const std::string command = "printf '%s' '" + text + "' | xclip -i -selection clipboard";
      ASSERT_EQ(std::system(command.c_str()), 0);
      pump(200);
   }

   /// Canvas pixels of a rectangle in a frame drawn now, rows top first.
   static std::vector<ColorI> pixelsIn(const RectI& rect)
   {
      Canvas->renderFrame(false, false);
      std::vector<U8> rgba(size_t(rect.extent.x * rect.extent.y * 4));
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      // OpenGL counts rows from the bottom of the window. In a window 768 high, a rectangle at y
      // 100 and 24 high starts at 768 - 100 - 24 = 644.
      const S32 bottom = Platform::getWindowSize().y - rect.point.y - rect.extent.y;
      glReadPixels(rect.point.x, bottom, rect.extent.x, rect.extent.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      std::vector<ColorI> pixels;
      // The lowest row comes first in the buffer, so walking the rows backwards gives the top one
      // first. Index i of the result is then column i % width and row i / width.
      for (S32 y = rect.extent.y - 1; y >= 0; y--)
         for (S32 x = 0; x < rect.extent.x; x++)
         {
            const U8* p = &rgba[size_t((y * rect.extent.x + x) * 4)];
            pixels.emplace_back(p[0], p[1], p[2], p[3]);
         }
      return pixels;
   }

   static GuiTextEditCtrl* edit(const char* name)
   {
      GuiTextEditCtrl* control = nullptr;
      Sim::findObject(name, control);
      return control;
   }
};

/// Whether a pixel is mostly one channel (text drawn in a pure colour, antialiased on black).
bool isMostly(const ColorI& c, S32 channel)
{
   const S32 values[3] = {c.red, c.green, c.blue};
   // The wanted channel must reach 150 and the other two may not pass 80. For channel 0, (200, 40,
   // 0) counts, while a faint edge such as (120, 0, 0) and a white pixel don't.
   for (S32 i = 0; i < 3; i++)
      if (i == channel ? values[i] < 150 : values[i] > 80)
         return false;
   return true;
}
} // namespace

TEST_F(GuiTextEditDisplayTest, TypedKeysEditTheFocusedText)
{
   clickAt(100, 62);
   keys("type --delay 20 'hello world'");
   EXPECT_EQ(eval("Edit.getText()"), "hello world");
   // BackSpace leaves "hello worl", two Lefts put the cursor after "hello wo", and Delete takes
   // the r, which gives "hello wol".
   keys("key BackSpace Left Left Delete");
   EXPECT_EQ(eval("Edit.getText()"), "hello wol");
   // Home and Shift+End select the whole text, so the X replaces it. A single undo then brings all
   // of it back.
   keys("key Home shift+End");
   keys("type X");
   EXPECT_EQ(eval("Edit.getText()"), "X");
   keys("key ctrl+z");
   EXPECT_EQ(eval("Edit.getText()"), "hello wol");
}

TEST_F(GuiTextEditDisplayTest, ShiftSelectionIsCopiedToTheXClipboard)
{
   Con::evaluate("Edit.setText(\"copy me please\");");
   GuiTextEditCtrl* control = edit("Edit");
   ASSERT_NE(control, nullptr);
   // The click lands right of the last letter, which puts the cursor at the end: "copy me please"
   // has 14 characters. Six Shift+Lefts then stretch the selection back to 14 - 6 = 8.
   clickAt(340, 62);
   EXPECT_EQ(control->getCursorPos(), 14);
   keys("key shift+Left shift+Left shift+Left shift+Left shift+Left shift+Left");
   EXPECT_EQ(control->getBlockStart(), 8);
   EXPECT_EQ(control->getBlockEnd(), 14);
   keys("key ctrl+c");
   EXPECT_EQ(readClipboard(), "please");
   // Shift+Home selects from the start to the cursor, which the Shift+Lefts left at 8.
   keys("key shift+Home ctrl+x");
   // The cut text keeps its trailing space, so "please" is left without a leading one.
   EXPECT_EQ(readClipboard(), "copy me ");
   EXPECT_EQ(eval("Edit.getText()"), "please");
}

TEST_F(GuiTextEditDisplayTest, AMouseDragSelectsAndDoubleClickSelectsAll)
{
   Con::evaluate("Edit.setText(\"drag to select\");");
   GuiTextEditCtrl* control = edit("Edit");
   ASSERT_NE(control, nullptr);
   pressLater();
   // The text starts at x 53, so a press at 54 anchors the selection at character 0. Pumping
   // between the moves lets the editor see the drag in several steps.
   xdo(windowRelative(54, 62) + " mousedown 1");
   pump(100);
   xdo(windowRelative(90, 62));
   pump(100);
   xdo(windowRelative(110, 62) + " mouseup 1");
   pump(200);
   EXPECT_EQ(control->getBlockStart(), 0);
   // How many characters the drag covers depends on the font's widths, so only a lower bound is
   // fixed. The clipboard is then compared with exactly that many characters.
   ASSERT_GT(control->getBlockEnd(), 2);
   const S32 selected = control->getBlockEnd();
   EXPECT_EQ(control->getCursorPos(), selected);
   keys("key ctrl+c");
   EXPECT_EQ(readClipboard(), std::string("drag to select").substr(0, size_t(selected)));
   // The clock steps once before the pair and not between the two clicks, so they share one
   // virtual time and count as a double click.
   pressLater();
   xdo(windowRelative(80, 62) + " click --repeat 2 --delay 50 1");
   pump(200);
   EXPECT_EQ(control->getBlockStart(), 0);
   EXPECT_EQ(control->getBlockEnd(), 14);
}

TEST_F(GuiTextEditDisplayTest, ADragLeftOfTheEditorSelectsTowardTheStart)
{
   Con::evaluate("Edit.setText(\"scrolling selection\");");
   GuiTextEditCtrl* control = edit("Edit");
   ASSERT_NE(control, nullptr);
   pressLater();
   xdo(windowRelative(340, 62) + " mousedown 1");
   pump(100);
   xdo(windowRelative(20, 62));
   // The button stays down 30 pixels left of the editor. The pump must last for at least 19
   // frames, one for each character of "scrolling selection".
   pump(600);
   // The cursor walked to the start a character a frame; the next drag event takes the selection.
   xdo(windowRelative(21, 62));
   pump(100);
   xdo("mouseup 1");
   pump(100);
   EXPECT_EQ(control->getCursorPos(), 0);
   EXPECT_EQ(control->getBlockStart(), 0);
   EXPECT_EQ(control->getBlockEnd(), 19);
}

TEST_F(GuiTextEditDisplayTest, PasteTakesTheXClipboardCutToTheRoomLeft)
{
   // The accented letter is two bytes in UTF-8, so the comparison also covers text beyond ASCII on
   // its way through the clipboard.
   writeClipboard("pasted \xC3\xA9");
   clickAt(100, 62);
   keys("key ctrl+v");
   EXPECT_EQ(eval("Edit.getText()"), "pasted \xC3\xA9");
   writeClipboard("12345");
   // Short holds at most 4 characters. With "ab" in it there is room for 2, so only "12" of
   // "12345" goes in, at the end where the click put the cursor.
   Con::evaluate("Short.setText(\"ab\");");
   clickAt(340, 162);
   keys("key ctrl+v");
   EXPECT_EQ(eval("Short.getText()"), "ab12");
}

TEST_F(GuiTextEditDisplayTest, APasswordIsNeverCopied)
{
   // A known text is put on the clipboard first, so that a refused copy shows as "before" still
   // being there.
   writeClipboard("before");
   Con::evaluate("Pass.setText(\"secret\");");
   clickAt(340, 112);
   keys("key shift+Home ctrl+c");
   EXPECT_EQ(readClipboard(), "before");
   // The selection still stands, so a cut that removed the text without copying it would be
   // noticed here.
   keys("key ctrl+x");
   EXPECT_EQ(eval("Pass.getText()"), "secret");
}

TEST_F(GuiTextEditDisplayTest, TheConsoleViewShowsWhatTheEditLinePrinted)
{
   // With the log emptied, the last entry read below can only come from this test.
   Con::clearLogBuffer();
   clickAt(300, 421);
   // The single quotes keep the shell from taking the double quotes and the semicolon, which must
   // arrive as typed characters.
   keys("type --delay 20 'echo(\"shown by script\");'");
   // Return runs the altCommand, which evaluates the line and then clears it. The empty text
   // checked next shows that it ran to its end.
   keys("key Return");
   EXPECT_EQ(eval("ConsoleLine.getText()"), "");
   ConsoleLogEntry* entries;
   U32 count;
   // The text is copied into a string while the log is locked, so nothing reads the entries after
   // the unlock.
   Con::lockLog(entries, count);
   const std::string last = count ? entries[count - 1].text : "";
   Con::unlockLog();
   EXPECT_EQ(last, "shown by script");
   Con::warnf("a warning line");
   pump(200);

   GuiConsole* view = nullptr;
   ASSERT_TRUE(Sim::findObject("LogView", view));
   const Point2I cell = view->getCellSize();
   const S32 rows = view->getSize().y;
   ASSERT_GE(rows, 2);
   const Point2I origin = view->localToGlobalCoord(Point2I(0, 0));
   // Looks for a single pixel of the channel in the first 150 pixels of a row. Each call draws a
   // new frame through pixelsIn, so it sees the view as it is at that moment.
   const auto rowHas = [&](S32 row, S32 channel) {
      const RectI rect(origin.x + 3, origin.y + row * cell.y, 150, cell.y);
      for (const ColorI& c : pixelsIn(rect))
         if (isMostly(c, channel))
            return true;
      return false;
   };
   EXPECT_TRUE(rowHas(rows - 2, 0)); // the echoed line in fontColor
   EXPECT_TRUE(rowHas(rows - 1, 1)); // the warning in fontColorHL
   EXPECT_FALSE(rowHas(rows - 1, 0));
}

TEST_F(GuiTextEditDisplayTest, TheSliderStepsByItsArrowsAndTakesTypedValues)
{
   EXPECT_EQ(eval("Slider.getText()"), "5.00");
   // The slider covers x 400 to 500 and y 50 to 70. Its arrows sit at the right end, so y 54 hits
   // the upper one and y 66 the lower one.
   clickAt(493, 54);
   EXPECT_EQ(eval("Slider.getText()"), "6.00");
   clickAt(493, 66);
   clickAt(493, 66);
   EXPECT_EQ(eval("Slider.getText()"), "4.00");
   clickAt(440, 60);
   keys("key End shift+Home");
   keys("type 8");
   // A typed value stays as typed until the next press. The arrow then reads the 8, adds the
   // increment and writes 9.00 in the slider's format.
   EXPECT_EQ(eval("Slider.getText()"), "8");
   clickAt(493, 54);
   EXPECT_EQ(eval("Slider.getText()"), "9.00");
   // The first click reaches 10 and the second is held there by the range.
   clickAt(493, 54);
   clickAt(493, 54);
   EXPECT_EQ(eval("Slider.getText()"), "10.00");
}

TEST_F(GuiTextEditDisplayTest, TheSliderDragsTheValueUpFromTheText)
{
   clickAt(440, 60);
   pressLater();
   xdo(windowRelative(440, 60) + " mousedown 1");
   pump(100);
   // The pointer is held 45 pixels above the slider's top edge, and the value climbs while frames
   // pass. Their number varies, so the test asks only for more than the starting 5.
   xdo(windowRelative(440, 5));
   pump(500);
   xdo("mouseup 1");
   pump(100);
   EXPECT_GT(Platform::atof(eval("Slider.getText()").c_str()), 5.0f);
}

TEST_F(GuiTextEditDisplayTest, ThePickedColourIsThePixelUnderTheSelector)
{
   GuiColorPickerCtrl* hues = nullptr;
   ASSERT_TRUE(Sim::findObject("Hues", hues));
   for (const S32 x : {10, 45, 70, 120})
   {
      clickAt(600 + x, 65);
      const Point2I selector = hues->getSelectorPos();
      // The selector is relative to the picker, which lies at (600, 50): a click at y 65 gives 15.
      EXPECT_EQ(selector, Point2I(x, 15));
      const ColorI frame = pixelAt(600 + selector.x + 1, 50 + selector.y);
      const ColorI picked = hues->getPickColor().toColorI();
      EXPECT_NEAR(picked.red, frame.red, 1) << x;
      EXPECT_NEAR(picked.green, frame.green, 1) << x;
      EXPECT_NEAR(picked.blue, frame.blue, 1) << x;
   }
   // Black to white from left to right: the release reports the grey under the selector.
   pressLater();
   xdo(windowRelative(600 + 100, 115) + " mousedown 1");
   pump(200);
   xdo("mouseup 1");
   pump(200);
   const F32 grey = Platform::atof(eval("getWord($picked, 0)").c_str());
   // The grey grows with x across 138 pixels, 2 less than the picker's width, so x 100 gives about
   // 0.72. The tolerance of 0.05 is worth about 7 pixels.
   EXPECT_NEAR(grey, 100.0f / 138.0f, 0.05f);
   EXPECT_EQ(eval("getWord($picked, 1)"), eval("getWord($picked, 0)"));
}

TEST_F(GuiTextEditDisplayTest, ALongTextScrollsAQuarterOfTheWidthToKeepTheCursorInView)
{
   const std::string longText(80, 'm');
   Con::evaluate(("Edit.setText(\"" + longText + "\");").c_str());
   GuiTextEditCtrl* control = edit("Edit");
   ASSERT_NE(control, nullptr);
   clickAt(100, 62);
   keys("key End");
   GuiControlProfile* profile = nullptr;
   ASSERT_TRUE(Sim::findObject("EditProfile", profile));
   GFont* font = profile->mFont;
   ASSERT_NE(font, nullptr);
   const S32 textWidth = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(longText.c_str())));
   // A text that fitted in the editor would not scroll, and the offsets below would prove nothing.
   ASSERT_GT(textWidth, 300);
   // The end of the text sits 3 pixels inside the right edge at 350. A text 900 wide would start
   // at 347 - 900 = -553.
   EXPECT_EQ(control->getTextDrawOffset().x, 50 + 300 - 3 - textWidth);
   keys("key Home");
   EXPECT_EQ(control->getTextDrawOffset().x, 53);
   S32 moves = 0;
   // Steps right until the text first shifts. The limit is the text's 80 characters, so the loop
   // also ends if it doesn't scroll at all.
   while (control->getTextDrawOffset().x == 53 && moves < 80)
   {
      xdo("key Right");
      pump(60);
      moves++;
   }
   // One jump moves the text by a quarter of the editor's width, 300 / 4 = 75.
   EXPECT_EQ(control->getTextDrawOffset().x, 53 - 75);
   EXPECT_GT(moves, 5);
}

TEST_F(GuiTextEditDisplayTest, APasswordIsDrawnAsItsMask)
{
   GuiControlProfile* profile = nullptr;
   ASSERT_TRUE(Sim::findObject("EditProfile", profile));
   GFont* font = profile->mFont;
   ASSERT_NE(font, nullptr);
   const S32 star = font->getCharInfo('*').xIncrement;
   // A W is much wider than an asterisk in this font, so letters drawn in clear would reach past
   // the upper bound below.
   Con::evaluate("Pass.setText(\"WWWWW\");");
   pump(100);
   // The rightmost dark pixel of the field's row lies within the fifth asterisk.
   const auto rightmostInk = [] {
      const std::vector<ColorI> pixels = pixelsIn(RectI(50, 100, 300, 24));
      S32 rightmost = -1;
      for (size_t i = 0; i < pixels.size(); i++)
         if (pixels[i].red < 128)
            rightmost = getMax(rightmost, S32(i % 300));
      return rightmost;
   };
   const S32 masked = rightmostInk();
   EXPECT_GT(masked, 3 + 4 * star);
   EXPECT_LE(masked, 3 + 5 * star);
   // Longer and empty masks draw without reaching outside the text, selection included.
   Con::evaluate("Pass.passwordMask = \"#+\"; Pass.selectAllText();");
   pump(100);
   EXPECT_GT(rightmostInk(), masked);
   Con::evaluate("Pass.passwordMask = \"\"; Pass.selectAllText();");
   pump(100);
   // The selection's fill has no red either and would count as ink, so -1 rules out a stray
   // selection box as well as text.
   EXPECT_EQ(rightmostInk(), -1);
}

TEST_F(GuiTextEditDisplayTest, ActionOnMoveRunsTheActionForEachMovedFrameAndNoAltCommand)
{
   // The expected count is 1 after the press, 2 and 3 after the two moves and 4 after the release.
   // Each move is pumped by itself so that the two fall in different frames.
   Con::evaluate("$moved = 0; $alt = 0; Greys.actionOnMove = true; Greys.command = \"$moved++;\";"
                 "Greys.altCommand = \"$alt++;\";");
   pressLater();
   xdo(windowRelative(620, 115) + " mousedown 1");
   pump(200);
   const S32 afterPress = Platform::atoi(eval("$moved").c_str());
   EXPECT_EQ(afterPress, 1);
   xdo(windowRelative(660, 115));
   pump(200);
   xdo(windowRelative(700, 115));
   pump(200);
   EXPECT_EQ(eval("$moved"), "3");
   xdo("mouseup 1");
   pump(200);
   EXPECT_EQ(eval("$moved"), "4"); // the release runs the action once more
   EXPECT_EQ(eval("$alt"), "0");
}

TEST_F(GuiTextEditDisplayTest, TheExpressionViewDrawsTheCurrentValue)
{
   Con::evaluate("$shownValue = 12345;"
                 "Screen.add(new GuiConsoleTextCtrl(Expr) { profile = EditProfile; position = \"600 200\";"
                 "  extent = \"120 24\"; expression = \"$shownValue * 2\"; });");
   pump(200);
   // The control leaves the result of its expression in $temp: 12345 * 2 = 24690.
   EXPECT_EQ(eval("$temp"), "24690");
   const std::vector<ColorI> pixels = pixelsIn(RectI(600, 200, 120, 24));
   const auto count = [&](bool dark) {
      return std::count_if(pixels.begin(), pixels.end(), [&](const ColorI& c) { return (c.red < 100) == dark; });
   };
   EXPECT_GT(count(true), 20);
   EXPECT_GT(count(false), 1000);
   Con::evaluate("$shownValue = \"\";");
   pump(200);
   EXPECT_EQ(eval("$temp"), "0");
}

TEST_F(GuiTextEditDisplayTest, ARightJustifiedTextKeepsItsEndAtTheRightMargin)
{
   Con::evaluate("new GuiControlProfile(RightProfile : EditProfile) { justify = \"right\"; };"
                 "Screen.add(new GuiTextEditCtrl(Right) { profile = RightProfile; position = \"50 200\";"
                 "  extent = \"300 24\"; text = \"short\"; });");
   pump(100);
   GuiTextEditCtrl* control = edit("Right");
   ASSERT_NE(control, nullptr);
   GuiControlProfile* profile = nullptr;
   ASSERT_TRUE(Sim::findObject("RightProfile", profile));
   GFont* font = profile->mFont;
   ASSERT_NE(font, nullptr);
   const auto width = [&](const std::string& text) {
      return S32(font->getStrWidth(reinterpret_cast<const UTF8*>(text.c_str())));
   };
   EXPECT_EQ(control->getTextDrawOffset().x, 50 + 300 - 3 - width("short"));
   const std::string longText(80, 'm');
   Con::evaluate(("Right.setText(\"" + longText + "\");").c_str());
   clickAt(100, 212);
   keys("key End");
   // A text too wide for the editor still ends at the right margin with the cursor at its end.
   // Home then brings its start to the left margin at 53, whatever the justification.
   EXPECT_EQ(control->getTextDrawOffset().x, 50 + 300 - 3 - width(longText));
   keys("key Home");
   EXPECT_EQ(control->getTextDrawOffset().x, 53);
}
