// The text editor without a window: a table of keystroke cases for insertion, deletion, the
// selection keys, undo, overwrite, the length limit and the digits-only mode; the history;
// UTF-8 and UTF-16 round trips; the script hooks (command, variable, return, escape,
// validation) and editors deleted by their own callbacks; the password hit test.
#include "guiTextEditFixture.h"
#include "audio/audio.h"

namespace
{
// One editing session: an editor is made with fields, keys are sent to it, and the text, cursor
// and selection are compared at the end.
struct EditCase
{
   const char* name;
   const char* fields;
   // Spaces separate the tokens and are not typed. A plain word is typed letter by letter, a name
   // in angle brackets is one key, and C- or S- in front holds Ctrl or Shift.
   const char* keys;
   const char* text;
   // Counted in UTF-16 units, not bytes: after the two-byte and three-byte characters of the last
   // row, one step left and an x, it is 2.
   S32 cursor;
   // The selection runs from blockStart up to but not including blockEnd. No selection is written
   // as 0, 0.
   S32 blockStart;
   S32 blockEnd;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Tracing one row: after "abcd" the cursor is at 4, two S-<left> select 2 to 4, and S-<right>
// takes one back, leaving 3 to 4 with the cursor at 3. Undo swaps two states, so "abc C-z" gives
// "ab" and another C-z gives "abc" again. At maxLength 3, overwriting inside "abc" works because
// the length stays 3, but at its end the same key would add a fourth character and is refused.
const EditCase sEditCases[] = {
   {"TypingAppends", "", "abc", "abc", 3, 0, 0},
   {"TypingInsertsAtTheCursor", "", "ac <left> b", "abc", 2, 0, 0},
   {"BackspaceDeletesBeforeTheCursor", "", "abc <left> <bs>", "ac", 1, 0, 0},
   {"BackspaceAtTheStartDoesNothing", "", "ab <home> <bs>", "ab", 0, 0, 0},
   {"CtrlBackspaceDeletesOneCharacter", "", "abc C-<bs>", "ab", 2, 0, 0},
   {"DeleteRemovesTheCharacterAtTheCursor", "", "abc <home> <del>", "bc", 0, 0, 0},
   {"DeleteAtTheEndDoesNothing", "", "abc <del>", "abc", 3, 0, 0},
   {"CtrlDeleteClearsTheText", "", "abc <left> C-<del>", "", 0, 0, 0},
   {"CtrlUClearsTheText", "", "abc C-u", "", 0, 0, 0},
   {"CtrlLettersMoveLikeTheirKeys", "", "abc C-a C-d C-e C-b", "bc", 1, 0, 0},
   {"CtrlFMovesRight", "", "abc <home> C-f", "abc", 1, 0, 0},
   {"ShiftHomeSelectsToTheStart", "", "abcd <left> S-<home>", "abcd", 0, 0, 3},
   {"ShiftEndSelectsToTheEnd", "", "abcd <home> <right> S-<end>", "abcd", 4, 1, 4},
   {"ShiftLeftGrowsAndShiftRightShrinks", "", "abcd S-<left> S-<left> S-<right>", "abcd", 3, 3, 4},
   {"ShiftRightBackOverTheSelectionClearsIt", "", "abcd S-<left> S-<right>", "abcd", 4, 0, 0},
   {"ShiftRightGrowsFromTheCursor", "", "abcd <home> S-<right> S-<right>", "abcd", 2, 0, 2},
   {"TypingReplacesTheSelection", "", "abcd S-<left> S-<left> x", "abx", 3, 0, 0},
   {"BackspaceDeletesTheSelection", "", "abcd <home> S-<right> S-<right> <bs>", "cd", 0, 0, 0},
   {"DeleteDeletesTheSelection", "", "abcd S-<home> <del>", "", 0, 0, 0},
   {"PlainArrowClearsTheSelection", "", "abcd S-<home> <right>", "abcd", 1, 0, 0},
   {"UndoRestoresTheStateBeforeTheChange", "", "abc C-z", "ab", 2, 0, 0},
   {"SecondUndoRedoes", "", "abc C-z C-z", "abc", 3, 0, 0},
   {"UndoBringsAClearedTextBack", "", "abc C-<del> C-z", "abc", 3, 0, 0},
   {"UndoRestoresTheSelection", "", "abcd S-<home> x C-z", "abcd", 0, 0, 4},
   {"OverwriteReplacesAtTheCursor", "maxLength = 3;", "abc <home> <right> <ins> x", "axc", 2, 0, 0},
   {"OverwriteAtTheLimitIsRefused", "maxLength = 3;", "abc <ins> x", "abc", 3, 0, 0},
   {"InsertBeyondTheLimitIsRefused", "maxLength = 3;", "abcd", "abc", 3, 0, 0},
   {"InsertTogglesBack", "", "abc <home> <ins> <ins> x", "xabc", 1, 0, 0},
   {"NumbersOnlyRefusesLetters", "profile = NumberProfile;", "1a2", "12", 2, 0, 0},
   {"NumbersOnlyTakesAMinusAtTheStart", "profile = NumberProfile;", "5 <home> -", "-5", 1, 0, 0},
   {"NumbersOnlyRefusesASecondMinus", "profile = NumberProfile;", "5 <home> - <home> -", "-5", 0, 0, 0},
   {"NumbersOnlyOverwritesTheMinus", "profile = NumberProfile;", "5 <home> - <home> <ins> -", "-5", 1, 0, 0},
   {"NumbersOnlyRefusesAMinusInside", "profile = NumberProfile;", "5-", "5", 1, 0, 0},
   {"AccentedAndEuroAreOneUnitEach", "", "\xC3\xA9\xE2\x82\xAC <left> x", "\xC3\xA9x\xE2\x82\xAC", 2, 0, 0},
};

class GuiTextEditKeys : public GuiTextEditTest, public ::testing::WithParamInterface<EditCase>
{
};
} // namespace

TEST_P(GuiTextEditKeys, KeysEditTheText)
{
   const EditCase& c = GetParam();
   // The number rows name this profile in their fields, so it has to exist before showEdit creates
   // the editor. The other rows leave it unused.
   run("new GuiControlProfile(NumberProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; canKeyFocus = true;"
       " numbersOnly = true; };");
   GuiTextEditCtrl* edit = showEdit(c.fields);
   ASSERT_NE(edit, nullptr);
   keys(c.keys);
   // Text, cursor and selection are checked together, because a refused key must leave all of them
   // as they were.
   EXPECT_EQ(eval("Edit.getText()"), c.text);
   EXPECT_EQ(edit->getCursorPos(), c.cursor);
   EXPECT_EQ(edit->getBlockStart(), c.blockStart);
   EXPECT_EQ(edit->getBlockEnd(), c.blockEnd);
}

INSTANTIATE_TEST_SUITE_P(Edits, GuiTextEditKeys, ::testing::ValuesIn(sEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
// units is the expected length of the UTF-16 buffer. The second row shows the difference from
// bytes: its 8 bytes of UTF-8 make 6 units.
struct RoundTripCase
{
   const char* name;
   const char* text;
   U32 units;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

// All characters here fit in one UTF-16 unit, so the unit count equals the character count; the
// three-byte row turns 6 bytes into 2 units.
const RoundTripCase sRoundTrips[] = {
   {"Ascii", "plain text", 10},
   {"TwoByteCharacters", "caf\xC3\xA9 \xC3\xBC", 6},
   {"ThreeByteCharacters", "\xE2\x82\xAC\xE6\x97\xA5", 2},
};

class GuiTextEditRoundTrip : public GuiTextEditTest, public ::testing::WithParamInterface<RoundTripCase>
{
};
} // namespace

TEST_P(GuiTextEditRoundTrip, Utf8TextKeepsItsBytesThroughTheUtf16Buffer)
{
   GuiTextEditCtrl* edit = showEdit("");
   ASSERT_NE(edit, nullptr);
   run(std::string("Edit.setText(\"") + GetParam().text + "\");");
   EXPECT_EQ(edit->getTextBuffer().length(), GetParam().units);
   // setText leaves the cursor behind the last character, so its position equals the length of the
   // buffer in units.
   EXPECT_EQ(edit->getCursorPos(), S32(GetParam().units));
   EXPECT_EQ(eval("Edit.getText()"), GetParam().text);
   EXPECT_EQ(eval("Edit.getValue()"), GetParam().text);
   // The added x makes this text differ from the one before, so a setValue that did nothing would
   // be noticed.
   run(std::string("Edit.setValue(\"") + GetParam().text + "x\");");
   EXPECT_EQ(eval("Edit.getText()"), std::string(GetParam().text) + "x");
}

INSTANTIATE_TEST_SUITE_P(Texts, GuiTextEditRoundTrip, ::testing::ValuesIn(sRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTextEditTest, GetTextCutsAtWholeCharactersWithin1023Bytes)
{
   // The limit is raised above the 600 characters used below, so that maxLength does not cut the
   // text before getText does.
   GuiTextEditCtrl* edit = showEdit("maxLength = 2000;");
   ASSERT_NE(edit, nullptr);
   std::string longText;
   // Each of the 600 characters takes two bytes, 1200 in all. The limit of 1023 is odd and falls
   // in the middle of a character, so at most 1022 bytes can come back.
   for (int i = 0; i < 600; i++)
      longText += "\xC3\xA9";
   run("Edit.setValue(\"" + longText + "\");");
   const std::string got = eval("Edit.getText()");
   EXPECT_LE(got.size(), 1023u);
   // An odd size would mean that half a character was returned. The comparison after it makes sure
   // the result is an unchanged beginning of the text.
   EXPECT_EQ(got.size() % 2, 0u);
   EXPECT_EQ(got, longText.substr(0, got.size()));
}

// History: a fixture with three lines kept and a helper that enters lines by Return.
namespace
{
// Tests built on this share one editor with a three-line history, so a fourth line is enough to
// push one out.
class GuiTextEditHistory : public GuiTextEditTest
{
protected:
   void SetUp() override
   {
      // The base fixture has to be ready before showEdit can build a screen on it. If the
      // assertion fails here, GoogleTest skips the test body, so the tests may use mEdit
      // unchecked.
      GuiTextEditTest::SetUp();
      mEdit = showEdit("historySize = 3;");
      ASSERT_NE(mEdit, nullptr);
   }

   // Clears the editor first so that text left from earlier keys does not join the new line. The
   // line must not contain spaces, as keys would take them for separators.
   void enter(const std::string& line) { keys("C-<del> " + line + " <ret>"); }

   std::string text() { return eval("Edit.getText()"); }

   // Reads the history from index 0, the oldest line, upwards.
   std::vector<std::string> history() const
   {
      std::vector<std::string> lines;
      for (U32 i = 0; i < mEdit->getHistoryCount(); i++)
      {
         // StringBuffer turns the stored line into UTF-8. The bytes are copied into a std::string
         // while this local buffer still exists.
         StringBuffer line(mEdit->getHistoryLine(i));
         lines.push_back(reinterpret_cast<const char*>(line.getPtr8()));
      }
      return lines;
   }

   GuiTextEditCtrl* mEdit = nullptr;
};
} // namespace

// Four lines go into three places, so "a" is lost.
TEST_F(GuiTextEditHistory, AFullHistoryDropsTheOldestAndUpDownBrowseIt)
{
   for (const char* line : {"a", "b", "c", "d"})
      enter(line);
   EXPECT_EQ(history(), (std::vector<std::string>{"b", "c", "d"}));
   // Up starts at the newest line and stops at the oldest: the fourth press finds nothing older
   // and shows "b" again.
   const char* expectedUp[] = {"d", "c", "b", "b"};
   for (const char* expected : expectedUp)
   {
      keys("<up>");
      EXPECT_EQ(text(), expected);
   }
   // Down walks back from "b" and, past the newest line, ends on an empty editor.
   const char* expectedDown[] = {"c", "d", ""};
   for (const char* expected : expectedDown)
   {
      keys("<down>");
      EXPECT_EQ(text(), expected);
   }
   // Ctrl-P and Ctrl-N stand in for Up and Down. After the empty editor, the first brings back "d"
   // and the second leaves it again.
   keys("C-p");
   EXPECT_EQ(text(), "d");
   keys("C-n");
   EXPECT_EQ(text(), "");
}

TEST_F(GuiTextEditHistory, TheSameLineTwiceIsStoredOnceAndEmptyLinesNever)
{
   enter("same");
   enter("same");
   // Return on a cleared editor tries to enter an empty line; the history must still hold the one
   // line from before.
   keys("C-<del> <ret>");
   EXPECT_EQ(history(), (std::vector<std::string>{"same"}));
}

// Text that was typed but not entered is stored when browsing begins. Up then skips over it to
// "first", and Down can bring it back.
TEST_F(GuiTextEditHistory, UpAfterTypingStoresTheTypedLineFirst)
{
   enter("first");
   keys("C-<del> typed <up>");
   EXPECT_EQ(history(), (std::vector<std::string>{"first", "typed"}));
   EXPECT_EQ(text(), "first");
   keys("<down>");
   EXPECT_EQ(text(), "typed");
}

TEST_F(GuiTextEditHistory, LosingTheFocusStoresTheLine)
{
   keys("kept");
   // No Return is sent, so moving the focus is what stores the line.
   find("Other")->setFirstResponder();
   EXPECT_EQ(history(), (std::vector<std::string>{"kept"}));
}

// With no historySize given, Up has nothing to show and leaves the text, while Down still runs
// past the end and clears it.
TEST_F(GuiTextEditTest, WithoutHistoryUpKeepsTheTextAndDownEmptiesIt)
{
   showEdit("");
   keys("abc <up>");
   EXPECT_EQ(eval("Edit.getText()"), "abc");
   keys("<down>");
   EXPECT_EQ(eval("Edit.getText()"), "");
}

TEST_F(GuiTextEditTest, ChangesRunTheCommandWithThisControlAndFillTheVariable)
{
   GuiTextEditCtrl* edit = showEdit("command = \"$changes++; $this = $ThisControl;\"; variable = \"$typed\";");
   ASSERT_NE(edit, nullptr);
   // Zeroed after the editor is made, so that anything run during creation is not counted.
   run("$changes = 0;");
   // Two letters and a backspace are three changes. The arrows between them move the cursor
   // without running the command, and "ab" ends as "a".
   keys("ab <left> <right> <bs>");
   EXPECT_EQ(eval("$changes"), "3");
   EXPECT_EQ(eval("$this"), std::to_string(edit->getId()));
   EXPECT_EQ(eval("$typed"), "a");
   keys("C-x");
   EXPECT_EQ(eval("$changes"), "3"); // a cut without a selection changes nothing
}

TEST_F(GuiTextEditTest, ReturnRunsAltCommandThenOnReturn)
{
   // The quotes around alt are escaped twice, once for C++ and once for the script string that
   // holds the command.
   showEdit("altCommand = \"$order = $order @ \\\"alt\\\" @ $ThisControl;\";");
   run("$order = \"\"; function Edit::onReturn(%this) { $order = $order @ \"-return\"; }");
   keys("x <ret>");
   // $order is appended to by both hooks, so the string shows their sequence as well as that each
   // ran once. The id in the middle comes from $ThisControl, which altCommand sees set.
   EXPECT_EQ(eval("$order"), "alt" + eval("Edit.getId()") + "-return");
   keys("C-<del>");
   // The keypad Enter is sent as a raw event to the canvas. It must run the same two hooks, so the
   // expected string is the first one twice.
   const InputEvent enter = keyEvent(KEY_NUMPADENTER, MakeAction);
   mCanvas->processInputEvent(&enter);
   EXPECT_EQ(eval("$order"), "alt" + eval("Edit.getId()") + "-return" + "alt" + eval("Edit.getId()") + "-return");
}

TEST_F(GuiTextEditTest, ReturnWithReturnTabValidatesAndMovesTheFocus)
{
   // Made before showEdit, whose fields refer to it by name.
   run("new GuiControlProfile(ReturnTabProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; canKeyFocus = true;"
       " tab = true; returnTab = true; };");
   showEdit("profile = ReturnTabProfile; validate = \"$validated = $ThisControl;\";");
   // Other needs a profile with tab and canKeyFocus as well, or the focus would have nowhere to go
   // after Return.
   run("new GuiControlProfile(OtherTab) { fontType = \"DejaVu Sans\"; fontSize = 14; canKeyFocus = true; tab = true; };"
       "Other.profile = OtherTab; function Edit::onValidate(%this) { $onValidate++; }");
   // Counting starts here, after the profiles have been changed.
   run("$onValidate = 0;");
   keys("x <ret>");
   EXPECT_EQ(eval("$validated"), eval("Edit.getId()"));
   // Once before the line is entered, once more when the focus moves on.
   EXPECT_EQ(eval("$onValidate"), "2");
   EXPECT_EQ(mCanvas->getFirstResponder(), find("Other"));
}

// Two hooks are told apart: the validate command and the onValidate method. Losing the focus runs
// both, whereas forceValidateText runs the command alone, which leaves the counts at 2 and 1.
TEST_F(GuiTextEditTest, LosingTheFocusValidatesAndForceValidateSkipsOnValidate)
{
   showEdit("validate = \"$validated++;\";");
   run("$validated = 0; $onValidate = 0; function Edit::onValidate(%this) { $onValidate++; }");
   find("Other")->setFirstResponder();
   EXPECT_EQ(eval("$validated"), "1");
   EXPECT_EQ(eval("$onValidate"), "1");
   run("Edit.forceValidateText();");
   EXPECT_EQ(eval("$validated"), "2");
   EXPECT_EQ(eval("$onValidate"), "1");
}

TEST_F(GuiTextEditTest, EscapeRunsItsCommandOrGoesToTheParent)
{
   showEdit("escapeCommand = \"$escaped = $ThisControl;\";");
   // A known value is planted because escapeCommand, unlike command and altCommand, does not set
   // $ThisControl. The command therefore copies "untouched" and not the id of the editor.
   run("$ThisControl = \"untouched\";");
   keys("<esc>");
   EXPECT_EQ(eval("$escaped"), "untouched");
}

TEST_F(GuiTextEditTest, ASavedScreenKeepsWhatWasTyped)
{
   showEdit("text = \"Hi\";");
   // The space only separates the tokens, so "there" is joined straight to "Hi".
   keys("<end> there");
   EXPECT_EQ(eval("Edit.text"), "Hithere");
   const std::string file = at("typed.gui");
   // The screen is deleted before the file is run, so the name Edit afterwards can mean nothing
   // but the reloaded editor.
   run("Screen.save(\"" + file + "\"); Screen.delete(); exec(\"" + file + "\");");
   EXPECT_EQ(eval("Edit.getText()"), "Hithere");
}

TEST_F(GuiTextEditTest, ASavedScreenNeverHoldsATypedPassword)
{
   showEdit("password = true;");
   keys("secret");
   const std::string file = at("typed.gui");
   run("Screen.save(\"" + file + "\");");
   std::stringstream saved;
   saved << std::ifstream(file).rdbuf();
   EXPECT_EQ(saved.str().find("secret"), std::string::npos) << saved.str();
   // Shows that the password did reach the editor. Otherwise its absence from the file would prove
   // nothing.
   EXPECT_EQ(eval("Edit.getText()"), "secret");
}

TEST_F(GuiTextEditTest, TabCallsOnTabCompleteWithTheDirection)
{
   showEdit("tabComplete = true;");
   // %back is 0 for Tab and 1 for Shift-Tab, so the two presses build "01". With tabComplete set,
   // neither moves the focus.
   run("function Edit::onTabComplete(%this, %back) { $tabs = $tabs @ %back; } $tabs = \"\";");
   keys("<tab> S-<tab>");
   EXPECT_EQ(eval("$tabs"), "01");
   EXPECT_EQ(mCanvas->getFirstResponder(), find("Edit"));
}

// The keys are sent as usual; it is the inactive state that keeps the text empty.
TEST_F(GuiTextEditTest, InactiveEditorIgnoresKeys)
{
   GuiTextEditCtrl* edit = showEdit("");
   ASSERT_NE(edit, nullptr);
   edit->setActive(false);
   keys("abc");
   EXPECT_EQ(eval("Edit.getText()"), "");
}

TEST_F(GuiTextEditTest, ScriptMethodsMoveTheCursorAndSelect)
{
   GuiTextEditCtrl* edit = showEdit("text = \"hello\";");
   ASSERT_NE(edit, nullptr);
   EXPECT_EQ(eval("Edit.getCursorPos()"), "5");
   run("Edit.setCursorPos(2);");
   EXPECT_EQ(eval("Edit.getCursorPos()"), "2");
   // Positions outside the text are clamped: 99 becomes 5, the length of "hello", and -4 becomes
   // 0.
   run("Edit.setCursorPos(99);");
   EXPECT_EQ(eval("Edit.getCursorPos()"), "5");
   run("Edit.setCursorPos(-4);");
   EXPECT_EQ(eval("Edit.getCursorPos()"), "0");
   run("Edit.selectAllText();");
   EXPECT_EQ(edit->getBlockStart(), 0);
   EXPECT_EQ(edit->getBlockEnd(), 5);
   run("Edit.text = \"field\";");
   EXPECT_EQ(eval("Edit.getText()"), "field");
}

TEST_F(GuiTextEditTest, PasswordHitTestMeasuresTheMask)
{
   GuiTextEditCtrl* edit = showEdit("password = true; text = \"WWWWW\";");
   ASSERT_NE(edit, nullptr);
   GFont* font = find<GuiControlProfile>("EditProfile")->mFont;
   ASSERT_NE(font, nullptr);
   const S32 star = font->getCharInfo('*').xIncrement;
   const S32 wide = font->getCharInfo('W').xIncrement;
   // W must be wider than the star, or measuring the letters instead of the mask could give the
   // same answer and hide a mistake.
   ASSERT_GT(wide, star);
   // One unit into the third star. If a star were 7 wide and W 14, x would be 15: index 2 among
   // the stars, but 15 / 14 = 1 among the letters.
   const Point2I inThirdMask(2 * star + 1, 5);
   EXPECT_EQ(edit->hitTest(inThirdMask), 2);
   run("Edit.password = false;");
   EXPECT_EQ(edit->hitTest(inThirdMask), (2 * star + 1) / wide);
   // Points outside the control give special values. At 199 the point is past the five letters but
   // still inside, so the result is the text length, 5; at 200 it counts as after the text.
   EXPECT_EQ(edit->hitTest(Point2I(-1, 5)), GuiTextEditCtrl::HitBeforeText);
   EXPECT_EQ(edit->hitTest(Point2I(200, 5)), GuiTextEditCtrl::HitAfterText);
   EXPECT_EQ(edit->hitTest(Point2I(199, 5)), 5);
}

TEST_F(GuiTextEditTest, AwakeEditorsKeepTheInputMethodCount)
{
   // The count is static and shared by all editors, so the test compares with the value it started
   // from instead of zero.
   const S32 before = GuiTextEditCtrl::getAwakeCount();
   showEdit("");
   EXPECT_EQ(GuiTextEditCtrl::getAwakeCount(), before + 2);
   run("Screen.delete();");
   EXPECT_EQ(GuiTextEditCtrl::getAwakeCount(), before);
}

// Callbacks that delete their own editor: the editor is unregistered at once and nothing
// touches it afterwards (the sanitizer build checks the memory).
namespace
{
// One way for an editor to be deleted in the middle of its own work: fields sets up the callback
// and keys sets it off.
struct DeleteCase
{
   const char* name;
   const char* fields;
   const char* keys;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

// Rows whose fields contain no delete rely on the script methods that the test defines. Several
// rows send another key after the one that deletes, which then arrives with the editor already
// gone. The rows with text "ab" need something to remove, as a key that changes nothing runs no
// command.
const DeleteCase sDeleteCases[] = {
   {"CommandOnTyping", "command = \"Edit.delete();\";", "x y"},
   {"CommandOnBackspace", "text = \"ab\"; command = \"Edit.delete();\";", "<bs> <bs>"},
   {"CommandOnPaste", "command = \"Edit.delete();\";", "C-v"},
   {"CommandOnClear", "text = \"ab\"; command = \"Edit.delete();\";", "C-<del>"},
   {"AltCommandOnReturn", "historySize = 2; altCommand = \"Edit.delete();\";", "x <ret>"},
   {"ValidateOnReturnTab", "profile = ReturnTabProfile; validate = \"Edit.delete();\";", "x <ret>"},
   {"EscapeCommand", "escapeCommand = \"Edit.delete();\";", "<esc>"},
   {"OnReturnMethod", "historySize = 2;", "x <ret>"},
   {"TabComplete", "tabComplete = true;", "<tab>"},
};

class GuiTextEditDeletedByCallback : public GuiTextEditTest, public ::testing::WithParamInterface<DeleteCase>
{
};
} // namespace

TEST_P(GuiTextEditDeletedByCallback, TheEditorIsGoneAndNothingBreaks)
{
   // The profile and both methods are defined for every row and before showEdit, because a row may
   // use them by name.
   run("new GuiControlProfile(ReturnTabProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; canKeyFocus = true;"
       " tab = true; returnTab = true; };"
       "function Edit::onReturn(%this) { %this.delete(); }"
       "function Edit::onTabComplete(%this, %back) { %this.delete(); }");
   showEdit(GetParam().fields);
   keys(GetParam().keys);
   // The name no longer resolves, so the deletion took effect and was not put off.
   EXPECT_EQ(eval("isObject(Edit)"), "0");
   // Nothing is expected of these keys except that the canvas can take them without its former
   // first responder.
   keys("more <ret>");
}

INSTANTIATE_TEST_SUITE_P(Callbacks, GuiTextEditDeletedByCallback, ::testing::ValuesIn(sDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTextEditTest, ValidateDeletingTheEditorOnFocusLossIsSafe)
{
   showEdit("validate = \"Edit.delete();\";");
   // Here the deletion happens while the canvas is in the middle of handing the focus to Other,
   // not during a key press.
   find("Other")->setFirstResponder();
   EXPECT_EQ(eval("isObject(Edit)"), "0");
}

// The denied sound: the profile named "InputDeniedSound" by default, played (on OpenAL's null
// device) for each refused key and never for accepted ones.
namespace
{
// Adds a sound under the default name, so an editor made later finds it without setting
// deniedSound.
class GuiTextEditSoundTest : public GuiTextEditTest
{
protected:
   void SetUp() override
   {
      GuiTextEditTest::SetUp();
      makeSilentSound("InputDeniedSound");
   }
};
} // namespace

TEST_F(GuiTextEditSoundTest, RefusedKeysPlayTheDeniedSound)
{
   // The tests detect a played sound by the number of audio sources, which tells nothing if audio
   // is not running.
   ASSERT_TRUE(Audio::isActive());
   GuiTextEditCtrl* edit = showEdit("maxLength = 2;");
   ASSERT_NE(edit, nullptr);
   EXPECT_EQ(eval("Edit.deniedSound"), "InputDeniedSound");
   const U32 before = Audio::getSourceCount();
   // Both letters fit the limit of 2, so no source is added. The third is refused and adds one.
   keys("ab");
   EXPECT_EQ(Audio::getSourceCount(), before);
   keys("c");
   EXPECT_EQ(Audio::getSourceCount(), before + 1);
   // An empty name turns the sound off: "d" is still refused, as the unchanged text shows, but the
   // count stays.
   run("Edit.deniedSound = \"\";");
   EXPECT_EQ(eval("Edit.deniedSound"), "");
   keys("d");
   EXPECT_EQ(Audio::getSourceCount(), before + 1);
   EXPECT_EQ(eval("Edit.getText()"), "ab");
}

TEST_F(GuiTextEditSoundTest, ADeletedProfileIsNoLongerPlayed)
{
   // With room for no characters, every typed letter is refused and would play the sound.
   GuiTextEditCtrl* edit = showEdit("maxLength = 0;");
   ASSERT_NE(edit, nullptr);
   run("InputDeniedSound.delete();");
   // Deleting the profile empties the field too, so the editor does not go on naming an object
   // that is gone.
   EXPECT_EQ(eval("Edit.deniedSound"), "");
   const U32 before = Audio::getSourceCount();
   keys("x");
   EXPECT_EQ(Audio::getSourceCount(), before);
   // A name that matches no profile is reported on the console with the name of the field.
   run("Edit.deniedSound = NoSuchProfile;");
   EXPECT_TRUE(printedPrefix("GuiTextEditCtrl::deniedSound"));
}

TEST_F(GuiTextEditTest, TheCursorBlinksEvery500VirtualMillisecondsAfterThreeFrames)
{
   GuiTextEditCtrl* edit = showEdit("");
   ASSERT_NE(edit, nullptr);
   // Twice the blink time passes before the first frame, so in the next three it is the frame
   // count alone that holds the cursor back.
   Platform::advanceTime(1000);
   for (int i = 0; i < 3; i++)
      edit->onPreRender();
   EXPECT_FALSE(edit->isCursorOn()); // three frames are not enough
   edit->onPreRender();
   EXPECT_TRUE(edit->isCursorOn());
   for (int i = 0; i < 10; i++)
      edit->onPreRender();
   EXPECT_TRUE(edit->isCursorOn()); // no time has passed
   // One millisecond over the 500, enough for the single frame below to switch the cursor off.
   Platform::advanceTime(501);
   edit->onPreRender();
   EXPECT_FALSE(edit->isCursorOn());
   // The cursor is off when the focus leaves. Enough time and frames for another switch follow,
   // yet it has to stay off.
   find("Other")->setFirstResponder();
   Platform::advanceTime(1000);
   for (int i = 0; i < 10; i++)
      edit->onPreRender();
   EXPECT_FALSE(edit->isCursorOn()); // only the focused editor blinks
}

TEST_F(GuiTextEditTest, TheTextEditCursorShowsOnlyOverTheEditor)
{
   GuiTextEditCtrl* edit = showEdit("position = \"10 10\";");
   ASSERT_NE(edit, nullptr);
   // getCursor looks for this name among the script objects, so the cursor must be made first.
   run("new GuiCursor(TextEditCursor);");
   GuiCursor* cursor = nullptr;
   bool show = false;
   GuiEvent event;
   event.mousePoint.set(20, 15);
   edit->getCursor(cursor, show, event);
   EXPECT_EQ(cursor, find<GuiCursor>("TextEditCursor"));
   EXPECT_TRUE(show);
   // The editor starts at x = 10, so 5 is left of it. cursor still holds the pointer from the
   // first call, which shows that getCursor sets it to null itself.
   event.mousePoint.set(5, 15);
   edit->getCursor(cursor, show, event);
   EXPECT_EQ(cursor, nullptr);
}

// Two editors come to name the same sound, one by assignment and one by copying its fields.
// Deleting the sound has to clear both.
TEST_F(GuiTextEditSoundTest, CopiedEditorsAndDeletedProfilesLeaveNoStalePointer)
{
   showEdit("");
   run("datablock AudioProfile(OtherSound) { filename = \"" + mScratch +
       "/denied.wav\"; description = DeniedDescription; preload = true; };"
       "Edit.deniedSound = OtherSound;"
       "new GuiTextEditCtrl(Copy : Edit) { profile = EditProfile; };");
   EXPECT_EQ(eval("Edit.deniedSound"), "OtherSound");
   // The default sound goes as well, although Edit no longer names it, so that an old link to it
   // would show up too.
   run("OtherSound.delete(); InputDeniedSound.delete();");
   EXPECT_EQ(eval("Edit.deniedSound"), "");
   EXPECT_EQ(eval("Copy.deniedSound"), "");
   // The editors are deleted last, after the sounds they once named, so their own cleanup runs
   // with those profiles already gone.
   run("Copy.delete(); Edit.delete();");
}
