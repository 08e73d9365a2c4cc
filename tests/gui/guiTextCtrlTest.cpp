// The text label: the 1024-byte limit, the profile check, language-table ids, the watched
// variable (case-blind, maxLength only at wake), autosizing and the saved "text" field.
#include "guiControlsFixture.h"
#include "gui/controls/guiTextCtrl.h"

namespace
{
// One length to try: given is the number of bytes written to the label and kept the number
// expected back. The text is made of the one-byte letter q, so bytes and characters agree.
struct LengthCase
{
   const char* name;
   size_t given;
   size_t kept;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LengthCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

// The rows sit on both sides of the limit: 1024 bytes come back whole, while 1025 lose exactly
// one.
const LengthCase sLengthCases[] = {
   {"Short", 5, 5},
   {"ExactlyTheLimit", 1024, 1024},
   {"OneOver", 1025, 1024},
   {"FarOver", 4000, 1024},
};

class GuiTextLength : public GuiControlsTest, public ::testing::WithParamInterface<LengthCase>
{
};
} // namespace

// Covers two ways in, the text field at creation and setText on the finished label, since each
// could miss the cut separately.
TEST_P(GuiTextLength, SetTextAndTheTextFieldKeepAtMost1024Bytes)
{
   const std::string text(GetParam().given, 'q');
   show("new GuiControl(Screen) { new GuiTextCtrl(Label) { text = \"" + text + "\"; }; };");
   EXPECT_EQ(eval("Label.getValue()").size(), GetParam().kept);
   // The short text goes in first, so a long value read afterwards must come from setText and
   // cannot be left over from creation.
   run("Label.setText(\"x\"); Label.setText(\"" + text + "\");");
   EXPECT_EQ(eval("Label.getValue()").size(), GetParam().kept);
   EXPECT_EQ(eval("Label.text").size(), GetParam().kept);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lengths, GuiTextLength, ::testing::ValuesIn(sLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The label is made with run, outside any screen and without a profile. Its text field still takes
// the starting value, but the later setText leaves it alone.
TEST_F(GuiControlsTest, LabelWithoutAProfileIgnoresSetText)
{
   run("new GuiTextCtrl(Label) { text = \"start\"; }; Label.setText(\"changed\");");
   EXPECT_EQ(eval("Label.getValue()"), "start");
}

TEST_F(GuiControlsTest, TheTextFieldReadsTheShownTextAndSavesIt)
{
   show("new GuiControl(Screen) { new GuiTextCtrl(Label) { text = \"initial\"; variable = \"$shown\"; }; };");
   run("Label.text = \"assigned\";");
   EXPECT_EQ(eval("Label.text"), "assigned");
   EXPECT_EQ(eval("$shown"), "assigned");
   // setText runs after the field assignment, so the saved file has to carry the text now shown
   // and not the value last assigned.
   run("Label.setText(\"later\"); Label.save(\"" + at("label.gui") + "\");");
   std::stringstream saved;
   saved << std::ifstream(at("label.gui")).rdbuf();
   // The file is lowered before the search, which keeps the check independent of how the field
   // name is capitalised.
   EXPECT_NE(lowerCase(saved.str()).find("text = \"later\";"), std::string::npos) << saved.str();
}

TEST_F(GuiControlsTest, TextIdTakesTheLanguageTableStringAndIgnoresMissingIds)
{
   // The table has ids 0 and 1, so $idOne finds "one" and $idFar, at 7, lies past its end.
   makeLangTable("testmod", {"zero", "one"});
   run("$idOne = 1; $idNone = -1; $idFar = 7;");
   show("new GuiControl(Screen) { langTableMod = \"testmod\";"
        " new GuiTextCtrl(Label) { text = \"plain\"; textID = \"$idOne\"; }; };");
   EXPECT_EQ(eval("Label.getValue()"), "one");
   for (const char* variable : {"$idNone", "$missingVariable", "$idFar"})
   {
      // Each round puts "kept" back first, so an unchanged value shows that this very id was
      // ignored.
      run(std::string("Label.setText(\"kept\"); Label.setTextID(\"") + variable + "\");");
      EXPECT_EQ(eval("Label.getValue()"), "kept") << variable;
   }
   // -1 and missing variables leave textID; an id without text stores the name.
   EXPECT_EQ(eval("Label.textID"), "$idFar");
}

// Waking cuts "abcdefghij" to its first four characters. Later changes arrive through preRender,
// which the test calls by hand, and they are taken at full length.
TEST_F(GuiControlsTest, WatchedVariableIsCutToMaxLengthOnlyAtWake)
{
   run("$watched = \"abcdefghij\";");
   GuiCanvas* canvas = show("new GuiControl(Screen) { new GuiTextCtrl(Label) { variable = \"$watched\"; maxLength = 4; }; };");
   GuiTextCtrl* label = find<GuiTextCtrl>("Label");
   EXPECT_STREQ(label->getText(), "abcd");
   run("$watched = \"ABCD\";");
   label->preRender();
   EXPECT_STREQ(label->getText(), "abcd"); // differs only in case: no update
   run("$watched = \"a much longer value\";");
   label->preRender();
   EXPECT_STREQ(label->getText(), "a much longer value");
   // An emptied variable does not empty the label; the previous text stays.
   run("$watched = \"\";");
   label->preRender();
   EXPECT_STREQ(label->getText(), "a much longer value");
   (void)canvas;
}

namespace
{
struct AutoSizeCase
{
   const char* name;
   bool width;
   bool height;
   const char* text;
};

void PrintTo(const AutoSizeCase& c, std::ostream* os) { *os << c.name; }

// The last row has no text to measure, so its width must come from minExtent.
const AutoSizeCase sAutoSizeCases[] = {
   {"Neither", false, false, "some words"},
   {"WidthOnly", true, false, "some words"},
   {"HeightOnly", false, true, "some words"},
   {"Both", true, true, "some words"},
   {"EmptyTextWidthFallsToMinExtent", true, false, ""},
};

class GuiTextAutoSize : public GuiControlsTest, public ::testing::WithParamInterface<AutoSizeCase>
{
};
} // namespace

TEST_P(GuiTextAutoSize, ExtentFollowsTheProfileFlags)
{
   const AutoSizeCase& c = GetParam();
   show(std::string("new GuiControlProfile(GuiTextProfile) { fontType = \"DejaVu Sans\"; fontSize = 14;") +
        " autoSizeWidth = " + (c.width ? "1" : "0") + "; autoSizeHeight = " + (c.height ? "1" : "0") + "; };" +
        "new GuiControl(Screen) { new GuiTextCtrl(Label) { extent = \"50 30\"; minExtent = \"8 2\"; }; };");
   GuiTextCtrl* label = find<GuiTextCtrl>("Label");
   // The text is set after the screen is shown, so the extent must follow a text change on a label
   // already in place.
   label->setText(c.text);
   GFont* font = fontOf(label);
   ASSERT_NE(font, nullptr);
   Point2I expected(50, 30);
   // Without a flag an axis keeps its 50 or 30. With it, the width is the measured text but at
   // least 8, so empty text gives 8, and the height is the font height plus 4.
   if (c.width)
      expected.x = getMax(8, S32(font->getStrWidth(reinterpret_cast<const UTF8*>(c.text))));
   if (c.height)
      expected.y = S32(font->getHeight()) + 4;
   EXPECT_EQ(label->getExtent(), expected);
}

INSTANTIATE_TEST_SUITE_P(Flags, GuiTextAutoSize, ::testing::ValuesIn(sAutoSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No canvas is involved. Outer grows from 200 to 300, and "width" sizing passes those 100 units on
// to the label: 100 becomes 200 while the height stays 20.
TEST_F(GuiControlsTest, LabelLaysOutAfterAddAndResizeWithoutACanvas)
{
   run("new GuiControl(Outer) { extent = \"200 100\";"
       " new GuiTextCtrl(Label) { position = \"10 10\"; extent = \"100 20\"; horizSizing = \"width\"; }; };");
   run("Outer.resize(0, 0, 300, 100);");
   EXPECT_EQ(eval("Label.getExtent()"), "200 20");
   EXPECT_EQ(eval("Label.getValue()"), "");
}
