// The conform modifiers that need no world objects: a ground or altitude conform over an empty
// world leaves the record alone, the box adapt's range is ordered and kept off zero, and a box
// alignment beyond its table refuses the received datablock.
#include "kitTest.h"
#include "zph/xm/zphXM_Conform.h"
#include "zph/zphEffectWrapper.h"
#include <memory>

namespace
{
class ConformTest : public KitTest
{
protected:
   // Gives null when the name is unknown or belongs to another type.
   template <class T> static T* dataOf(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }
};

TEST_F(ConformTest, NothingBelowOrAboveLeavesTheTransform)
{
   run("datablock zphXM_GroundConformData(FloorFit) { conformOrientation = true; };"
       "datablock zphXM_AltitudeConformData(HoverFit) { conformToTerrain = true; freeze = true; };");
   // The modifiers are created with a pointer to this wrapper. It is declared before them so that
   // it is destroyed after them.
   zphEffectWrapper wrapper;
   // create hands over a new modifier that the caller has to free, hence the unique_ptr.
   std::unique_ptr<zphXM_Base> ground(dataOf<zphXM_GroundConformData>("FloorFit")->create(&wrapper, false));
   std::unique_ptr<zphXM_Base> hover(dataOf<zphXM_AltitudeConformData>("HoverFit")->create(&wrapper, false));
   zphXM_Params params;
   params.position.set(3, 4, 5);
   ground->updateParams(0.032f, 1.0f, params);
   hover->updateParams(0.032f, 1.0f, params);
   EXPECT_EQ(params.position, Point3F(3, 4, 5));
   EXPECT_TRUE(params.orientation.isIdentity());
   EXPECT_FALSE(static_cast<zphXM_AltitudeConform*>(hover.get())->isFrozen()) << "nothing frozen before a hit";
   // The altitude remains -1 as long as no terrain has been hit.
   EXPECT_EQ(wrapper.getTerrainAltitude(), -1.0f);
}

struct RangeCase
{
   const char* declared;
   Point2F kept;
};

TEST_F(ConformTest, BoxAdaptRangeIsOrderedAndAtLeastAThousandth)
{
   // "5 2" is swapped to 2, 5; "0 0" has both ends raised to 0.001; "0.1 1000" is kept as given,
   // so neither end is cut from above.
   const RangeCase cases[] = {{"5 2", Point2F(2, 5)}, {"0 0", Point2F(0.001f, 0.001f)}, {"0.1 1000", Point2F(0.1f, 1000)}};
   U32 index = 0;
   for (const RangeCase& c : cases)
   {
      // The datablocks of earlier rows still exist under their names, so each row needs a name of
      // its own.
      const std::string name = "SizeFit" + std::to_string(index++);
      run("datablock zphXM_BoxAdaptData(" + name + ") { dimensionRange = \"" + c.declared + "\"; };");
      zphEffectWrapper wrapper;
      std::unique_ptr<zphXM_Base> adapt(dataOf<zphXM_BoxAdaptData>(name.c_str())->create(&wrapper, false));
      EXPECT_EQ(static_cast<zphXM_BoxAdapt*>(adapt.get())->getRange(), c.kept) << c.declared;
   }
}

TEST_F(ConformTest, BoxAlignmentBeyondTheTableRefusesTheDatablock)
{
   run("datablock zphXM_BoxConformData(TopFit) { boxAlignment = \"z\"; };");
   zphXM_BoxConformData* sent = dataOf<zphXM_BoxConformData>("TopFit");
   ASSERT_TRUE(sent);
   EXPECT_EQ(sent->boxAlignment, zphXM_BoxConformData::PlusZ);
   // 4 is still accepted and 9 is not. Setting the member directly gets round the script's named
   // values, so packData sends a number that no script name stands for.
   for (S32 alignment : {4, 9})
   {
      sent->boxAlignment = alignment;
      U8 bytes[256];
      BitStream out(bytes, sizeof(bytes));
      sent->packData(&out);
      // A fresh datablock does the reading, so its alignment can come from the stream alone.
      zphXM_BoxConformData received;
      BitStream in(bytes, S32(out.getPosition() + 1));
      received.unpackData(&in);
      char error[256] = "";
      // unpackData returns no result, so a bad value surfaces later: preload fails and hands out
      // the message that names unpackData.
      EXPECT_EQ(received.preload(false, error), alignment == 4) << alignment;
      if (alignment == 9)
      {
         EXPECT_STREQ(error, "Invalid packet zphXM_BoxConformData::unpackData()");
      }
   }
}
} // namespace
