// The marked-up text control's tag language and layout: every tag in one text, malformed tags
// shown as text, word wrap, justification, clipping, bitmaps that text flows around, line tags,
// margins and the size reported to script.
#include "guiMLTextFixture.h"
#include "gui/containers/guiScrollCtrl.h"

#include <algorithm>

// One text with every tag, laid out 300 pixels wide in the pinned face: line y, height, div id
// and text range, then each atom's text, x, y and width, then the placed bitmaps. The 20-pixel
// font drops the 14-pixel text of its line by the difference of their baselines; the centred
// "mid" sits in the middle of the free room; the bitmap placed after it takes the gap at the
// current x, and text flows on its right and below it until its bottom passes; the margins move
// later lines; the clipped run keeps what fits beside "..."; the tab stops place b and c.
TEST_F(GuiMLTextTest, EveryTagLaysOutAsTheTableSays)
{
   registerImage("art/box100", 100, 40, TexBitmap);
   const std::string text = "Hello <font:DejaVu Sans:20>big<br>"
                            "<color:ff000080>red<shadowcolor:00ff00><shadow:1:2>sh<linkcolor:0000ff><linkcolorhl:ff0000>"
                            "<spush><a:target>link</a><spop>\n"
                            "<tag:7><just:right>right<just:center>mid<just:left>"
                            "<bitmap:art/box100>flows around the bitmap here and wraps<sbreak>below"
                            "<lmargin:20>margin<lmargin%:10>pct<rmargin%:50>rm<rmargin:250>"
                            "<clip:30>clipped long text</clip><div:3>divided\n"
                            "<tab:50,120>a\tb\tc<bitmapk:art/box100>end";
   EXPECT_EQ(layout(text), "y0 h21 [0+30] 'Hello '@0,4 w33 'big'@33,0 w27\n"
                           "y21 h21 [30+116] 'red'@0,21 w28 'sh'@28,21 w20 'link'@48,21 w31 link\n"
                           "y42 h21 [146+35] 'right'@259,42 w41\n"
                           "y63 h21 [181+49] 'mid'@133,63 w33 'flo'@266,63 w21\n"
                           "y84 h21 [230+17] 'ws around the '@0,84 w126 'bit'@266,84 w23\n"
                           "y105 h21 [247+63] 'map here and wraps'@0,105 w174 'below'@174,105 w50"
                           " 'margin'@224,105 w61 'p'@285,105 w11\n"
                           "y126 h21 div3 [310+77] 'ct'@30,126 w16 'rm'@46,126 w24 'cl'@70,126 w14..."
                           " 'divided'@84,126 w63\n"
                           "y147 h21 [387+40] 'a'@30,147 w10 'b'@50,147 w11 'c'@120,147 w9 'en'@229,147 w21\n"
                           "y168 h21 [427+1] 'd'@30,168 w11\n"
                           "bitmap 129,147 100x40\n"
                           "bitmap 166,63 100x40\n");
   EXPECT_EQ(find("ML")->getExtent().y, 189);
}

namespace
{
struct TextCase
{
   const char* name;
   const char* text;
   const char* shown; ///< the atoms' texts joined with '|'
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase sTextCases[] = {
   {"LoneLessThan", "a<b", "a|<b"},
   {"UnknownKeyword", "x<blink>y", "x|<blink>y"},
   {"ColorOfFourDigits", "<color:ff00>x", "<color:ff00>x"},
   {"ColorNotHex", "<color:gg0000>x", "<color:gg0000>x"},
   {"FontSizeZero", "<font:DejaVu Sans:0>x", "<font:DejaVu Sans:0>x"},
   {"FontSize65", "<font:DejaVu Sans:65>x", "<font:DejaVu Sans:65>x"},
   {"LinkTargetWithColon", "<a:http://x>y</a>", "<a:http://x>y"},
   {"EmptyArgument", "<tag:>x", "<tag:>x"},
   {"UnclosedTag", "x<color:ff0000", "x|<color:ff0000"},
   {"UpperCaseKeyword", "<COLOR:FF0000>x<BR>y", "x|y"},
   {"PopAtTheBottom", "<spop><spop>x", "x"},
   {"UnsafeFontName", "<font:../x:12>y", "y"},
   {"MissingBitmap", "a<bitmap:art/none>b", "a|b"},
   {"UnsafeBitmapName", "a<bitmap:/etc/passwd>b", "a|b"},
};

class GuiMLTextTags : public GuiMLTextTest, public ::testing::WithParamInterface<TextCase>
{
};
} // namespace

// Malformed tags are text; tags that name what cannot be had (or may not be had) do nothing.
TEST_P(GuiMLTextTags, ShowsTheExpectedText)
{
   GuiMLTextCtrl* control = makeControl(600);
   const std::string text = GetParam().text;
   control->setText(text.c_str(), U32(text.size()));
   control->reflow();
   std::string shown;
   for (const GuiMLTextCtrl::Line* line = control->getLineList(); line; line = line->next)
      for (const GuiMLTextCtrl::Atom* atom = line->atomList; atom; atom = atom->next)
         shown += (shown.empty() ? "" : "|") + atomText(control, atom);
   EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Tags, GuiMLTextTags, ::testing::ValuesIn(sTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiMLTextTest, ColourTagsGiveAtomsTheirColoursAndKeepEarlierTextsColour)
{
   GuiMLTextCtrl* control = makeControl(600);
   const std::string text = "<color:102030>a<color:40506070>b";
   control->setText(text.c_str(), U32(text.size()));
   control->reflow();
   const GuiMLTextCtrl::Atom* a = control->getLineList()->atomList;
   ASSERT_TRUE(a && a->next);
   EXPECT_EQ(a->style->color, ColorI(0x10, 0x20, 0x30, 255));
   EXPECT_EQ(a->next->style->color, ColorI(0x40, 0x50, 0x60, 0x70));
}

TEST_F(GuiMLTextTest, WrapsAtSpacesAndBreaksAWordLongerThanTheRoom)
{
   const std::string words = layout("aaa bbb ccc ddd eee fff", 100);
   EXPECT_EQ(words.substr(0, words.find('\n')), "y0 h15 [0+12] 'aaa bbb ccc '@0,0 w" + std::to_string(widthOf("aaa bbb ccc ")))
      << words;
   const std::string word = layout("abcdefghijklmnopqrstuvwxyz", 60);
   EXPECT_NE(word.find("'abcdefg"), std::string::npos) << word;
   EXPECT_EQ(std::count(word.begin(), word.end(), '\n'), 4) << word;
}

TEST_F(GuiMLTextTest, JustificationPlacesShortLines)
{
   makeControl(300);
   const S32 width = S32(widthOf("word"));
   const GuiMLTextCtrl* control = find<GuiMLTextCtrl>("ML");
   layout("<just:right>word", 300);
   EXPECT_EQ(control->getLineList()->atomList->xStart + control->getLineList()->atomList->width, 300);
   layout("<just:center>word", 300);
   EXPECT_EQ(control->getLineList()->atomList->xStart, (300 - width) / 2);
}

TEST_F(GuiMLTextTest, ClipShowsWhatFitsBesideTheEllipsis)
{
   makeControl(600);
   const S32 dots = S32(widthOf("..."));
   layout("<clip:50>a long text that does not fit</clip>", 600);
   const GuiMLTextCtrl::Atom* atom = find<GuiMLTextCtrl>("ML")->getLineList()->atomList;
   ASSERT_TRUE(atom);
   EXPECT_TRUE(atom->isClipped);
   EXPECT_LE(atom->width + dots, 50);
   EXPECT_GT(atom->len, 0u);
   EXPECT_EQ(atom->next, nullptr);
}

TEST_F(GuiMLTextTest, TextFlowsBesideABitmapUntilItsBottomAndTheStyleBreakGoesBelowIt)
{
   registerImage("art/tall", 100, 60, TexBitmap);
   const std::string beside = layout("<bitmap:art/tall>one two three four five six seven eight nine ten", 300);
   const GuiMLTextCtrl* control = find<GuiMLTextCtrl>("ML");
   for (const GuiMLTextCtrl::Line* line = control->getLineList(); line; line = line->next)
   {
      if (line->atomList)
      {
         EXPECT_EQ(line->atomList->xStart, line->y < 60 ? 100 : 0) << beside;
      }
   }
   layout("<bitmap:art/tall><sbreak>below", 300);
   const GuiMLTextCtrl::Line* last = control->getLineList();
   while (last->next)
      last = last->next;
   EXPECT_GE(last->y, 60);
   EXPECT_EQ(last->atomList->xStart, 0);
}

TEST_F(GuiMLTextTest, ABitmapWiderThanTheMarginsIsNotShownAndMovesNothing)
{
   registerImage("art/wide", 400, 20, TexBitmap);
   const std::string plain = "y0 h15 [0+1] 'x'@0,0 w" + std::to_string(widthOf("x")) + "\n";
   EXPECT_EQ(layout("<bitmap:art/wide>x", 300), "y0 h15 [0+18]" + plain.substr(12));
   // A right margin past the edge leaves no more room than the control has.
   EXPECT_EQ(layout("<rmargin:1000><bitmap:art/wide>x", 300), "y0 h15 [0+32]" + plain.substr(12));
}

TEST_F(GuiMLTextTest, HeightIsTheLowestOfTextAndBitmapAndGoesToOnResize)
{
   registerImage("art/tall", 50, 90, TexBitmap);
   run("function ML::onResize(%this, %w, %h) { $resized = %w SPC %h; }");
   layout("<bitmap:art/tall>one line", 300);
   EXPECT_EQ(find("ML")->getExtent().y, 90);
   EXPECT_EQ(eval("$resized"), "300 90");
   layout("a\nb\nc\nd\ne\nf\ng", 300);
   EXPECT_EQ(eval("$resized"), "300 " + std::to_string(find("ML")->getExtent().y));
   EXPECT_GT(find("ML")->getExtent().y, 90);
}

TEST_F(GuiMLTextTest, DuplicateLineTagWarnsAndKeepsTheFirst)
{
   GuiMLTextCtrl* control = makeControl(300);
   run("new GuiScrollCtrl(Scroll) { extent = \"300 40\"; vScrollBar = \"alwaysOn\"; };"
       "Screen.add(Scroll); Scroll.add(ML);");
   const std::string text = "a<tag:5>\nb\nc\nd<tag:5>\ne\nf\ng\nh<tag:6>";
   control->setText(text.c_str(), U32(text.size()));
   control->reflow();
   EXPECT_TRUE(logContains("GuiMLTextCtrl - can't add duplicate line tags!"));
   run("ML.scrollToTag(6);");
   const S32 afterSix = find<GuiScrollCtrl>("Scroll")->getScrollOffset().y;
   EXPECT_GT(afterSix, 0);
   run("ML.scrollToTag(5);");
   EXPECT_EQ(find<GuiScrollCtrl>("Scroll")->getScrollOffset().y, 0);
   run("ML.scrollToTag(9);");
   EXPECT_TRUE(logContains("GuiMLTextCtrl::scrollToTag - tag id 9 not found!"));
}

TEST_F(GuiMLTextTest, HugeNumbersInTagsAreClampedAndStillLayOut)
{
   const std::string text = "<lmargin:99999999999><rmargin:-99999999999><tab:99999999999,-5>a\tb"
                            "<shadow:99999999999:-99999999999><clip:2147483647>c<div:99999999999>d";
   const std::string shown = layout(text, 300);
   EXPECT_NE(shown.find("div8388607"), std::string::npos) << shown;
}

TEST_F(GuiMLTextTest, AControlMakesAtMost64FontsUntilItSleeps)
{
   std::string text;
   for (S32 size = 1; size <= 64; size++)
      text += "<font:DejaVu Sans:" + std::to_string(size) + ">x";
   text += "<font:Other Face:10>x";
   layout(text, 300);
   EXPECT_TRUE(logContains("GuiMLTextCtrl::allocFont - refused font 'Other Face': the control already holds 64 fonts"));
   // The refused tag leaves the style's font as it was; every x is still shown.
   size_t shown = 0;
   for (const GuiMLTextCtrl::Line* line = find<GuiMLTextCtrl>("ML")->getLineList(); line; line = line->next)
      for (const GuiMLTextCtrl::Atom* atom = line->atomList; atom; atom = atom->next)
         shown += atom->len;
   EXPECT_EQ(shown, 65u);
}
