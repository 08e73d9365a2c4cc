// The marked-up text's mouse selection, links and script methods, and its editor: typing
// within maxChars, deletion, the clipboard keys, cursor moves by character and line.
#include "guiMLTextFixture.h"

#include <algorithm>

namespace
{
const U8 Ctrl = LCtrlModifier;
const U8 Shift = LShiftModifier;
} // namespace

// Drives the editor as a user would. makeEditor lays the text out and gives the editor the
// keyboard, key and type send events through the canvas, and text reads the result back through
// script, by the object name ML. Call makeEditor or makeControl first, since both mCanvas and ML
// come from there.
class GuiMLTextEditTest : public GuiMLTextTest
{
protected:
   // The fields string is pasted into the script that creates the object, so each field needs its
   // closing semicolon, as in "maxChars = 10;".
   GuiMLTextEditCtrl* makeEditor(const std::string& text, const std::string& fields = "")
   {
      // makeControl returns the base type; the cast holds because the class name passed here is
      // the editor's own.
      GuiMLTextEditCtrl* editor = static_cast<GuiMLTextEditCtrl*>(makeControl(300, "GuiMLTextEditCtrl", fields));
      editor->setText(text.c_str(), U32(text.size()));
      editor->reflow();
      // Key events reach the control that is first responder, so without this the keys sent by the
      // tests would not get to the editor.
      editor->setFirstResponder();
      return editor;
   }

   // Sends the press alone, with no matching release; character is what typing inserts, and stays
   // 0 for keys such as the arrows.
   void key(U16 code, U8 modifiers = 0, U16 character = 0)
   {
      const InputEvent down = keyEvent(code, MakeAction, modifiers, character);
      mCanvas->processInputEvent(&down);
   }

   // Sends KEY_A as the code for every character, so the inserted text must come from the event's
   // character value and not from its key code.
   void type(const char* text)
   {
      for (const char* c = text; *c; c++)
         key(KEY_A, 0, U16(*c));
   }

   std::string text() { return eval("ML.getText()"); }
};

// With maxChars 10 the typed text ends at 9 characters: "123456789" refuses x, while "12345678"
// takes x and then refuses y.
TEST_F(GuiMLTextEditTest, TypingStopsOneShortOfMaxChars)
{
   GuiMLTextEditCtrl* editor = makeEditor("123456789", "maxChars = 10;");
   editor->setCursorPosition(9);
   type("x");
   EXPECT_EQ(text(), "123456789");
   run("ML.setText(\"12345678\");");
   editor->setCursorPosition(8);
   type("xy");
   EXPECT_EQ(text(), "12345678x");
}

// Seven characters and a maxChars of 10 leave room for two, as the text may grow to 9. Only "12"
// goes in at position 3, and the cursor moves from 3 to 5 instead of by the five units offered.
TEST_F(GuiMLTextEditTest, InsertingFiveUnitsWithRoomForTwoInsertsTwoAndMovesTheCursorByTwo)
{
   GuiMLTextEditCtrl* editor = makeEditor("abcdefg", "maxChars = 10;");
   editor->setCursorPosition(3);
   const UTF16 units[] = {'1', '2', '3', '4', '5'};
   editor->insertChars(units, 5, 3);
   EXPECT_EQ(text(), "abc12defg");
   EXPECT_EQ(editor->getCursorPosition(), 5);
}

// Both ends of a selection are included: 1 to 3 in "abcdef" covers "bcd", so typing Z gives "aZef"
// with the cursor after the Z, at 2. Backspace at position 0 changes nothing.
TEST_F(GuiMLTextEditTest, TypingReplacesTheSelectionAndDeleteKeysEditAroundTheCursor)
{
   GuiMLTextEditCtrl* editor = makeEditor("abcdef");
   editor->setSelection(1, 3);
   type("Z");
   EXPECT_EQ(text(), "aZef");
   EXPECT_EQ(editor->getCursorPosition(), 2);
   key(KEY_BACKSPACE);
   EXPECT_EQ(text(), "aef");
   key(KEY_DELETE);
   EXPECT_EQ(text(), "af");
   EXPECT_EQ(editor->getCursorPosition(), 1);
   editor->setCursorPosition(0);
   key(KEY_BACKSPACE);
   EXPECT_EQ(text(), "af");
}

// Copying moves the cursor just past the last selected character, from a selection ending at 3 to
// position 4; cutting puts it where the removed text began, at 1.
TEST_F(GuiMLTextEditTest, CtrlXRemovesTheSelectionAndCtrlCKeepsItWithTheCursorAfter)
{
   GuiMLTextEditCtrl* editor = makeEditor("abcdef");
   editor->setSelection(1, 3);
   key(KEY_C, Ctrl);
   EXPECT_TRUE(editor->isSelectionActive());
   EXPECT_EQ(editor->getCursorPosition(), 4);
   key(KEY_X, Ctrl);
   EXPECT_EQ(text(), "aef");
   EXPECT_FALSE(editor->isSelectionActive());
   EXPECT_EQ(editor->getCursorPosition(), 1);
}

TEST_F(GuiMLTextEditTest, ShiftLeftDoesNothingAndLeftRightStopAtTheEnds)
{
   GuiMLTextEditCtrl* editor = makeEditor("abc");
   editor->setCursorPosition(2);
   key(KEY_LEFT, Shift);
   EXPECT_EQ(editor->getCursorPosition(), 2);
   key(KEY_LEFT);
   key(KEY_LEFT);
   key(KEY_LEFT);
   // Three presses from position 2: the third finds the cursor already at 0 and leaves it there.
   EXPECT_EQ(editor->getCursorPosition(), 0);
   key(KEY_END);
   key(KEY_RIGHT);
   EXPECT_EQ(editor->getCursorPosition(), 3);
}

// The lines start at 0, 9 and 12. Column 6 does not exist on "ab", so the cursor stops at 11, yet
// the next Down aims for column 6 again, 12 + 6 = 18. Up on the first line and Down on the last
// move nothing.
TEST_F(GuiMLTextEditTest, UpAndDownMoveByLineKeepingTheColumnAndStopAtTheEnds)
{
   GuiMLTextEditCtrl* editor = makeEditor("abcdefgh\nab\nabcdefgh");
   editor->setCursorPosition(6);
   key(KEY_UP);
   EXPECT_EQ(editor->getCursorPosition(), 6);
   key(KEY_DOWN);
   EXPECT_EQ(editor->getCursorPosition(), 11); // the end of the short line
   key(KEY_DOWN);
   const S32 column = editor->getCursorPosition();
   EXPECT_NEAR(column, 18, 1); // back near the column where the move began
   key(KEY_DOWN);
   EXPECT_EQ(editor->getCursorPosition(), column);
}

TEST_F(GuiMLTextEditTest, ReturnAddsALineAndATypedBreakTagBreaksOnlyWhenComplete)
{
   GuiMLTextEditCtrl* editor = makeEditor("ab");
   editor->setCursorPosition(1);
   key(KEY_RETURN);
   EXPECT_EQ(text(), "a\nb");
   editor->reflow();
   EXPECT_NE(editor->getLineList()->next, nullptr);
   run("ML.setText(\"\");");
   editor->setCursorPosition(0);
   type("x<br");
   editor->reflow();
   const std::string partial = dump(editor);
   // The dump ends each line with one newline, so with no bitmaps placed this count is the number
   // of laid-out lines.
   EXPECT_EQ(std::count(partial.begin(), partial.end(), '\n'), 1) << partial;
   EXPECT_NE(partial.find("<br"), std::string::npos) << partial;
   type(">y");
   editor->reflow();
   const std::string complete = dump(editor);
   EXPECT_EQ(std::count(complete.begin(), complete.end(), '\n'), 2) << complete;
}

TEST_F(GuiMLTextEditTest, EscapeRunsTheEscapeCommand)
{
   makeEditor("x", "escapeCommand = \"$escaped = 1;\";");
   key(KEY_ESCAPE);
   EXPECT_EQ(eval("$escaped"), "1");
}

// ---- The viewer: mouse, links, script methods ---------------------------------------------

TEST_F(GuiMLTextEditTest, ADragSelectsAndAClickClearsTheSelection)
{
   GuiMLTextCtrl* control = makeControl(300);
   run("ML.setText(\"hello world\");");
   control->reflow();
   pressMoveRelease(mCanvas, {{1, 5}, {30, 5}, {60, 5}});
   EXPECT_TRUE(control->isSelectionActive());
   EXPECT_EQ(control->getSelectionStart(), 0);
   EXPECT_GT(control->getSelectionEnd(), 3);
   // A press and release one pixel apart still act as a click here, dropping the selection made by
   // the drag.
   pressMoveRelease(mCanvas, {{40, 5}, {41, 6}});
   EXPECT_FALSE(control->isSelectionActive());
}

// Leaving the link while the button is down does not cancel it: the first drag ends away from the
// link and fires nothing, the second goes out, returns and fires once. $urls reads as empty until
// the first call sets it.
TEST_F(GuiMLTextEditTest, ALinkFiresOnURLOnlyWhenReleasedOverIt)
{
   GuiMLTextCtrl* control = makeControl(300);
   run("function ML::onURL(%this, %url) { $url = %url; $urls++; }"
       "ML.setText(\"<a:gamelink one>click me</a> and more text here\");");
   control->reflow();
   const S32 far = 250;
   pressMoveRelease(mCanvas, {{5, 5}, {far, 5}});
   EXPECT_EQ(eval("$urls"), "");
   pressMoveRelease(mCanvas, {{5, 5}, {far, 5}, {10, 5}});
   EXPECT_EQ(eval("$urls"), "1");
   EXPECT_EQ(eval("$url"), "gamelink one");
}

TEST_F(GuiMLTextEditTest, ALinkCallbackThatDeletesItsControlIsSafe)
{
   GuiMLTextCtrl* control = makeControl(300);
   run("function ML::onURL(%this, %url) { %this.delete(); $gone = 1; }"
       "ML.setText(\"<a:x>click me</a>\");");
   control->reflow();
   // The callback deletes the control during this click, so the control pointer must not be used
   // from here on.
   click(mCanvas, 5, 5);
   EXPECT_EQ(eval("$gone"), "1");
   EXPECT_EQ(eval("isObject(ML)"), "0");
   // Clicks where the deleted control was, to exercise the canvas after the deletion.
   click(mCanvas, 5, 5);
}

// Setting text fills maxChars completely, four of eight characters here, whereas typing stops one
// short.
TEST_F(GuiMLTextEditTest, SetTextKeepsMaxCharsBytesAndAddTextWaitsForTheNextLayout)
{
   GuiMLTextCtrl* control = makeControl(300, "GuiMLTextCtrl", "maxChars = 4;");
   run("ML.setText(\"abcdefgh\");");
   EXPECT_EQ(text(), "abcd");
   // A maxChars of -1 lifts the limit. The dump reads the existing layout without renewing it, so
   // " two" is in the text but not yet among the atoms.
   run("ML.maxChars = -1; ML.setText(\"one\"); ML.forceReflow(); ML.addText(\" two\", false);");
   EXPECT_EQ(text(), "one two");
   EXPECT_EQ(dump(control).find("two"), std::string::npos);
   run("ML.addText(\"!\", true);");
   control->reflow();
   EXPECT_NE(dump(control).find("two"), std::string::npos);
}

// The result is 1 when the position was out of range. For "abc" that includes 3, the position
// after the last character, as well as -4.
TEST_F(GuiMLTextEditTest, SetCursorPositionReportsClamping)
{
   makeControl(300);
   run("ML.setText(\"abc\");");
   EXPECT_EQ(eval("ML.setCursorPosition(1)"), "0");
   EXPECT_EQ(eval("ML.setCursorPosition(3)"), "1");
   EXPECT_EQ(eval("ML.setCursorPosition(-4)"), "1");
}

// Color, font, link and spush tags go, while br, shadow, linkcolor and bitmapk stay. Tabs and
// newlines are dropped too, and 100 characters come back as 63.
TEST_F(GuiMLTextEditTest, StripMLControlCharsRemovesTheListedTagsOnly)
{
   makeControl(300);
   EXPECT_EQ(eval("StripMLControlChars(\"<color:ff0000>a<br>b<spush>c<font:x:12>d<a:t>e</a>\")"), "a<br>bcde");
   EXPECT_EQ(eval("StripMLControlChars(\"<shadow:1:1>x<linkcolor:ffffff>y<bitmapk:p>\")"),
             "<shadow:1:1>x<linkcolor:ffffff>y<bitmapk:p>");
   EXPECT_EQ(eval("StripMLControlChars(\"a\\tb\\nc\")"), "abc");
   EXPECT_EQ(eval("strlen(StripMLControlChars(\"" + std::string(100, 'q') + "\"))"), "63");
}

TEST_F(GuiMLTextEditTest, TheDeniedSoundIsInputDeniedSoundWhenThatProfileExists)
{
   // The profile must exist before the editor is made, and the description before the profile that
   // names it.
   run("datablock AudioDescription(DeniedDescription) { volume = 1; };"
       "datablock AudioProfile(InputDeniedSound) { filename = \"missing.wav\"; description = DeniedDescription; };");
   GuiMLTextEditCtrl* editor = makeEditor("123", "maxChars = 4;");
   EXPECT_EQ(eval("ML.deniedSound"), "InputDeniedSound");
   editor->setCursorPosition(3);
   type("x"); // refused: the sound plays (silently without a device) and the text stays
   EXPECT_EQ(text(), "123");
}

// An editor made as a copy of another takes no hidden reference to its sound: deleting the
// profile leaves both editors without one, and the copy is deleted cleanly afterwards.
TEST_F(GuiMLTextEditTest, CopiedEditorsAndDeletedProfilesLeaveNoStalePointer)
{
   run("datablock AudioDescription(DeniedDescription) { volume = 1; };"
       "datablock AudioProfile(OtherSound) { filename = \"missing.wav\"; description = DeniedDescription; };");
   makeEditor("123", "deniedSound = OtherSound;");
   EXPECT_EQ(eval("ML.deniedSound"), "OtherSound");
   run("new GuiMLTextEditCtrl(Copy : ML);");
   // Deleted while both editors are alive, so each must drop its own reference; the later deletion
   // of Copy then runs with the profile already gone.
   run("OtherSound.delete();");
   EXPECT_EQ(eval("ML.deniedSound"), "");
   EXPECT_EQ(eval("Copy.deniedSound"), "");
   run("Copy.delete();");
}
