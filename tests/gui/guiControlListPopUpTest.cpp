// The control-class pop-up: every control class but the canvases and input controls, sorted,
// chosen from the class chains without making an object of any class.
#include "guiControlsFixture.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiControlListPopUp.h"
#include "gui/utility/guiInputCtrl.h"

#include <set>

namespace
{
/// A control class that counts its constructions.
class PopUpCountingCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   // Any construction counts, whoever makes it, so a list built by making sample objects would
   // show up here.
   PopUpCountingCtrl() { sMade++; }
   DECLARE_CONOBJECT(PopUpCountingCtrl);
   static inline int sMade = 0;
};
} // namespace

IMPLEMENT_CONOBJECT(PopUpCountingCtrl);

namespace
{
// Captures printed lines only between the base's set-up and tear-down, which are kept out of the
// capture.
class GuiControlListPopUpTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      PrintedLines::start();
   }
   void TearDown() override
   {
      PrintedLines::stop();
      GuiControlsTest::TearDown();
   }
};
} // namespace

TEST_F(GuiControlListPopUpTest, ListsControlClassesOnlyInOrder)
{
   // The counter is static and outlives a test, so it is reset before the pop-up is built.
   PopUpCountingCtrl::sMade = 0;
   const size_t printedBefore = PrintedLines::sLines.size();
   const SimObjectId firstNew = Sim::peekNextObjectId();
   run("new GuiControlListPopUp(Classes);");
   GuiControlListPopUp* popUp = find<GuiControlListPopUp>("Classes");
   ASSERT_NE(popUp, nullptr);
   EXPECT_EQ(PopUpCountingCtrl::sMade, 0);
   EXPECT_EQ(PrintedLines::sLines.size(), printedBefore);
   // Object ids are handed out in sequence, so a temporary object registered along the way would
   // leave a gap even if it was deleted again.
   EXPECT_EQ(Sim::peekNextObjectId(), firstNew + 1) << "only the pop-up itself was registered";

   std::set<std::string> listed;
   std::string previous;
   for (U32 i = 0; i < popUp->size(); i++)
   {
      const std::string name = popUp->entry(i).buf;
      // The order ignores case. The first name is compared with an empty text, which sorts before
      // everything.
      EXPECT_LE(Platform::stricmp(previous.c_str(), name.c_str()), 0) << previous << " before " << name;
      previous = name;
      listed.insert(name);
   }
   for (const char* name : {"GuiControl", "WorldEditor", "GuiControlListPopUp", "PopUpCountingCtrl", "GuiButtonCtrl"})
      EXPECT_EQ(listed.count(name), 1u) << name;
   for (const char* name : {"GuiCanvas", "GuiEffectCanvas", "GuiInputCtrl", "ScriptObject", "ParticleData"})
      EXPECT_EQ(listed.count(name), 0u) << name;

   // Works out the count again from the class chains, which catches missing or extra classes that
   // the short name lists above don't mention.
   U32 expected = 0;
   const AbstractClassRep* control = GuiControl::getStaticClassRep();
   for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
   {
      bool isControl = false, excluded = false;
      // The walk starts at the class itself, so GuiControl counts as a control and GuiCanvas is
      // excluded along with everything derived from it.
      for (const AbstractClassRep* at = rep; at; at = at->getParentClass())
      {
         isControl = isControl || at == control;
         excluded = excluded || !Platform::strcmp(at->getClassName(), "GuiCanvas") ||
                    !Platform::strcmp(at->getClassName(), "GuiInputCtrl");
      }
      expected += isControl && !excluded;
   }
   EXPECT_EQ(popUp->size(), expected);
}
