// What the controls write to a .gui file: their own fields with the values scripts set, in the
// spellings that stored files rely on, and a saved file that builds the same control again.
#include "guiControlsFixture.h"

namespace
{
struct SaveCase
{
   const char* name;
   const char* declaration;
   std::vector<const char*> lines; ///< compared without case
   const char* reloadedCheck;      ///< an expression over Saved that must give "1" after the reload
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

const SaveCase sSaveCases[] = {
   {"RadioButton",
    "new GuiButtonCtrl(Saved) { buttonType = \"RadioButton\"; groupNum = 3; text = \"Pick\"; };",
    {"buttontype = \"radiobutton\";", "groupnum = \"3\";", "text = \"pick\";"},
    "Saved.buttonType $= \"RadioButton\" && Saved.getText() $= \"Pick\""},
   {"CheckBoxInactiveState", "new GuiCheckBoxCtrl(Saved) { useInactiveState = true; };",
    {"useinactivestate = \"1\";", "buttontype = \"togglebutton\";"}, "Saved.useInactiveState == 1"},
   {"Slider", "new GuiSliderCtrl(Saved) { range = \"2 8\"; ticks = 4; value = 5; };",
    {"range = \"2 8\";", "ticks = \"4\";", "value = \"5\";"}, "Saved.getValue() == 5"},
   {"Bitmap", "new GuiBitmapCtrl(Saved) { bitmap = \"art/tile\"; wrap = true; flip = \"Flip Both\"; };",
    {"bitmap = \"art/tile\";", "wrap = \"1\";", "flip = \"flip both\";"}, "Saved.wrap == 1"},
   {"BitmapButton", "new GuiBitmapButtonCtrl(Saved) { bitmap = \"art/tile\"; };", {"bitmap = \"art/tile\";"},
    "Saved.bitmap $= \"art/tile\""},
   {"TabPage", "new GuiTabPageCtrl(Saved);", {"text = \"tabpage\";"}, "Saved.getValue() $= \"TabPage\""},
};

class GuiControlSave : public GuiControlsTest, public ::testing::WithParamInterface<SaveCase>
{
};
} // namespace

TEST_P(GuiControlSave, SavedFieldsBuildTheSameControlAgain)
{
   registerImage("art/tile", 8, 8, TexBitmap);
   run(GetParam().declaration);
   run("Saved.save(\"" + at("saved.gui") + "\"); Saved.delete();");
   std::stringstream saved;
   saved << std::ifstream(at("saved.gui")).rdbuf();
   const std::string text = lowerCase(saved.str());
   for (const char* line : GetParam().lines)
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << saved.str();
   run("exec(\"" + at("saved.gui") + "\");");
   EXPECT_EQ(eval(std::string("(") + GetParam().reloadedCheck + ") ? 1 : 0"), "1") << saved.str();
}

INSTANTIATE_TEST_SUITE_P(Controls, GuiControlSave, ::testing::ValuesIn(sSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });
