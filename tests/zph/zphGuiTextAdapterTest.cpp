// The GUI text adapter in a local game, with the test-shape writer's player as the effect's
// caster: the datablock's text, or the name of the shape the effect follows for "#shapeName" in
// any letter case, goes into the text overlay's list at the effect's place for every update and
// no longer once the effect has ended; a fading effect's text takes the fade as its alpha; an
// empty text refuses the start with its line.
#include "../game/playerAnimWorld.h"
#include "zph/zephrane.h"
#include "zph/zphEffectron.h"
#include "zph/zphGuiTextHud.h"

namespace
{
class GuiTextAdapterTest : public PlayerAnimWorld
{
protected:
   void SetUp() override
   {
      PlayerAnimWorld::SetUp();
      initEffectsKit();
      run(spawn("Player", "P", "3 4 0") + "P.setScopeAlways();");
      zphGuiTextHud::clearTexts();
   }
   void TearDown() override
   {
      if (mStarted)
         mStarted->deleteObject();
      zphGuiTextHud::clearTexts();
      Zephrane::clearLists();
      PlayerAnimWorld::TearDown();
   }
   /// Declares a GUI text effect with the fields, on a wrapper following P with the wrapper's
   /// fields, starts it on the server with P as caster and returns the client's ghost of it.
   zphEffectron* startOnClient(const std::string& textFields, const std::string& wrapperFields = "lifetime = 2;")
   {
      run("datablock zphGuiTextData(Said) { " + textFields +
          " };"
          "datablock zphEffectWrapperData(WSaid) { effect = Said; posConstraint = \"caster\"; " +
          wrapperFields +
          " };"
          "datablock zphEffectronData(SaidFx) { duration = 2; addEffect = WSaid; };");
      connectLocally();
      exchange(8);
      Zephrane::notifyNewClient(mServer);
      mStarted = dynamic_cast<zphEffectron*>(Sim::findObject(eval("startEffectron(SaidFx, P, \"caster\")").c_str()));
      EXPECT_NE(mStarted.getObject(), nullptr);
      if (!mStarted)
         return nullptr;
      Sim::advanceTime(0);
      mStarted->processTick(nullptr);
      exchange(4);
      zphEffectron* ghost = ghostOf<zphEffectron>(mStarted);
      // The frame that starts the effect updates it twice (its start's update and the frame's).
      if (ghost)
         frame(ghost, 0.1f);
      return ghost;
   }
   /// One frame of the ghost: the overlay's list holds only what its updates added.
   static void frame(zphEffectron* ghost, F32 seconds)
   {
      zphGuiTextHud::clearTexts();
      ghost->advanceTime(seconds);
   }
   SimObjectPtr<zphEffectron> mStarted;
};

struct TextCase
{
   const char* name;
   const char* text;
   const char* shapeName; ///< given to P first; empty for none
   const char* shown;     ///< empty: nothing is shown
};

void PrintTo(const TextCase& c, std::ostream* out)
{
   *out << c.name;
}

class GuiTextShownTest : public GuiTextAdapterTest, public testing::WithParamInterface<TextCase>
{
};

TEST_P(GuiTextShownTest, ShowsTheTextAtTheEffectsPlaceWhileItRuns)
{
   const TextCase& c = GetParam();
   if (*c.shapeName)
      run(std::string("P.setShapeName(\"") + c.shapeName + "\");");
   zphEffectron* ghost = startOnClient(std::string("text = \"") + c.text + "\"; color = \"0.2 0.4 0.6 0.8\";");
   ASSERT_NE(ghost, nullptr);
   Player* client = ghostOf<Player>(player("P"));
   ASSERT_NE(client, nullptr);
   frame(ghost, 0.1f);
   if (!*c.shown)
   {
      EXPECT_EQ(zphGuiTextHud::getTextCount(), 0u);
      return;
   }
   ASSERT_EQ(zphGuiTextHud::getTextCount(), 1u);
   EXPECT_STREQ(zphGuiTextHud::getText(0), c.shown);
   Point3F position;
   ColorF color;
   SceneObject* object = nullptr;
   ASSERT_TRUE(zphGuiTextHud::getTextPlacement(0, &position, &color, &object));
   EXPECT_NEAR((position - client->getRenderPosition()).len(), 0.0f, 1e-3f);
   EXPECT_EQ(color, ColorF(0.2f, 0.4f, 0.6f, 0.8f));
   // A shape's own name never hides behind the shape; a plain text belongs to no object.
   EXPECT_EQ(object, *c.shapeName && c.text[0] == '#' ? static_cast<SceneObject*>(client) : nullptr);
   for (int i = 0; i < 30; i++)
      frame(ghost, 0.1f);
   EXPECT_EQ(zphGuiTextHud::getTextCount(), 0u);
}

const TextCase TextCases[] = {
   {"OwnText", "Quarry spotted", "", "Quarry spotted"},
   {"ShapeNameAsWritten", "#shapeName", "Wanderling", "Wanderling"},
   {"ShapeNameInCapitals", "#SHAPENAME", "Wanderling", "Wanderling"},
   {"ShapeNameInMixedCase", "#ShApEnAmE", "Wanderling", "Wanderling"},
   {"ShapeWithoutAName", "#shapeName", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Texts, GuiTextShownTest, testing::ValuesIn(TextCases),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(GuiTextAdapterTest, AFadingTextTakesTheFadeAsItsAlpha)
{
   zphEffectron* ghost = startOnClient("text = \"Quarry fades\"; color = \"1 0 0 0.3\";",
                                       "lifetime = 2; fadeInTime = 1;");
   ASSERT_NE(ghost, nullptr);
   F32 last = 0.0f;
   // While the fade rises the alpha is the fade, whatever the colour's alpha.
   for (int i = 0; i < 4; i++)
   {
      frame(ghost, 0.2f);
      Point3F position;
      ColorF color;
      SceneObject* object = nullptr;
      ASSERT_TRUE(zphGuiTextHud::getTextPlacement(0, &position, &color, &object)) << i;
      EXPECT_GT(color.alpha, last) << i;
      EXPECT_LT(color.alpha, 1.0f) << i;
      EXPECT_EQ(color.red, 1.0f);
      last = color.alpha;
   }
   EXPECT_GT(last, 0.3f);
   // Once the fade holds still at full the colour's own alpha shows again.
   frame(ghost, 0.5f);
   frame(ghost, 0.1f);
   Point3F position;
   ColorF color;
   SceneObject* object = nullptr;
   ASSERT_TRUE(zphGuiTextHud::getTextPlacement(0, &position, &color, &object));
   EXPECT_FLOAT_EQ(color.alpha, 0.3f);
}

TEST_F(GuiTextAdapterTest, AnEmptyTextRefusesTheStart)
{
   zphEffectron* ghost = startOnClient("color = \"1 1 1 1\";");
   ASSERT_NE(ghost, nullptr);
   frame(ghost, 0.1f);
   EXPECT_TRUE(printed("zphEA_GuiText::ea_start() -- empty text string."));
   EXPECT_EQ(zphGuiTextHud::getTextCount(), 0u);
}
} // namespace
