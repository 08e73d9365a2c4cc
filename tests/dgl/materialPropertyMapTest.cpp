// The material property map as script fills it through addMaterialMapping.
#include "../printedLines.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/stringTable.h"
#include "dgl/materialPropertyMap.h"
#include <gtest/gtest.h>

namespace
{
// Gives each test a running console and simulation with a registered material map, and records the
// printed lines so that warnings can be checked.
class MaterialPropertyMapTest : public ::testing::Test, protected PrintedLines
{
protected:
   void SetUp() override
   {
      // The string table may still exist from an earlier test in the same process, so it is made
      // only if it is missing.
      if (!StringTable)
         StringTableImpl::create();
      Con::init();
      start();
      Sim::init();
      map = new MaterialPropertyMap;
      ASSERT_TRUE(map->registerObject("MaterialPropertyMap"));
      Sim::getRootGroup()->addObject(map);
   }

   // map itself is not touched here, so a test may delete the object before this runs.
   void TearDown() override
   {
      Sim::shutdown();
      stop();
   }

   // The script text needs its own "return" if the test wants the result. The answer is copied
   // into a string of its own.
   static std::string eval(const std::string& text) { return Con::evaluate(text.c_str()); }

   static void expectColor(const ColorF& c, F32 r, F32 g, F32 b, F32 a)
   {
      EXPECT_FLOAT_EQ(c.red, r);
      EXPECT_FLOAT_EQ(c.green, g);
      EXPECT_FLOAT_EQ(c.blue, b);
      EXPECT_FLOAT_EQ(c.alpha, a);
   }

   MaterialPropertyMap* map = nullptr;
};
} // namespace

TEST_F(MaterialPropertyMapTest, ColourAndSoundArgumentsFillTheEntry)
{
   EXPECT_EQ(eval("return addMaterialMapping(\"stone\", \"color: 0.5 0.5 0.5 1 0.2\", \"sound: 3\");"), "1");
   const MaterialPropertyMap::MapEntry* entry = map->getMapEntry("stone");
   ASSERT_NE(entry, nullptr);
   // The five numbers are red, green, blue and two alphas. Both colours share 0.5 0.5 0.5; the
   // first takes alpha 1 and the second 0.2.
   expectColor(entry->color[0], 0.5f, 0.5f, 0.5f, 1.0f);
   expectColor(entry->color[1], 0.5f, 0.5f, 0.5f, 0.2f);
   EXPECT_EQ(entry->sound, 3);
   EXPECT_EQ(entry->detailMapName, nullptr);
   // Names are found without regard to case, and the first mapping has index 0. An unknown name
   // gives -1, and an index outside the entries gives null.
   EXPECT_EQ(map->getIndexFromName("STONE"), 0);
   EXPECT_EQ(map->getMapEntryFromIndex(0), entry);
   EXPECT_EQ(map->getMapEntryFromIndex(1), nullptr);
   EXPECT_EQ(map->getMapEntryFromIndex(-1), nullptr);
   EXPECT_EQ(map->getMapEntry("sand"), nullptr);
   EXPECT_EQ(map->getIndexFromName("sand"), -1);
}

TEST_F(MaterialPropertyMapTest, DefaultsAndMissingColourNumbers)
{
   eval("addMaterialMapping(\"grass\");");
   // The keyword is accepted in capitals and with a tab after it.
   eval("addMaterialMapping(\"mud\", \"COLOR:\t0.25 0.75\");");
   const MaterialPropertyMap::MapEntry* grass = map->getMapEntry("grass");
   ASSERT_NE(grass, nullptr);
   EXPECT_EQ(grass->sound, -1);
   EXPECT_FLOAT_EQ(grass->environMapFactor, 0.0f);
   expectColor(grass->color[0], 0, 0, 0, 1);
   expectColor(grass->color[1], 0, 0, 0, 1);
   const MaterialPropertyMap::MapEntry* mud = map->getMapEntry("mud");
   ASSERT_NE(mud, nullptr);
   // Once a colour is given, the numbers left out become 0, both alphas included. This differs
   // from an entry without any colour, which keeps alpha 1.
   expectColor(mud->color[0], 0.25f, 0.75f, 0, 0);
   expectColor(mud->color[1], 0.25f, 0.75f, 0, 0);
}

TEST_F(MaterialPropertyMapTest, DetailAndEnvironmentNames)
{
   // The blanks and the tab before the detail name are skipped. The number after the environment
   // name is its factor, which is 0 if none is given, as for the glass below.
   eval("addMaterialMapping(\"metal\", \"detail:  \tdetails/scratches\", \"environment: envmap 0.25\");");
   const MaterialPropertyMap::MapEntry* entry = map->getMapEntry("metal");
   ASSERT_NE(entry, nullptr);
   EXPECT_STREQ(entry->detailMapName, "details/scratches");
   EXPECT_STREQ(entry->environMapName, "envmap");
   EXPECT_FLOAT_EQ(entry->environMapFactor, 0.25f);

   eval("addMaterialMapping(\"glass\", \"environment: sky\");");
   // Names are interned without regard to case: the table keeps the spelling it met first
   // (here the sky class's).
   EXPECT_STRCASEEQ(map->getMapEntry("glass")->environMapName, "sky");
   EXPECT_FLOAT_EQ(map->getMapEntry("glass")->environMapFactor, 0.0f);
}

// "Stone" and "stone" are one entry, so the second mapping writes over the first and the number of
// entries stays 1. The two map names are reset even though the second call mentions neither.
TEST_F(MaterialPropertyMapTest, RepeatedMappingOverwritesAndClearsTheMapNames)
{
   eval("addMaterialMapping(\"stone\", \"detail: rough\", \"environment: env 0.5\", \"sound: 2\");");
   eval("addMaterialMapping(\"Stone\", \"color: 1 1 1 1 1\");");
   EXPECT_TRUE(printed("Warning, overwriting material properties for: Stone", ConsoleLogEntry::Warning));
   EXPECT_EQ(map->getNumEntries(), 1u);
   const MaterialPropertyMap::MapEntry* entry = map->getMapEntry("stone");
   EXPECT_EQ(entry->detailMapName, nullptr);
   EXPECT_EQ(entry->environMapName, nullptr);
   // Properties not given keep their values.
   EXPECT_EQ(entry->sound, 2);
   expectColor(entry->color[0], 1, 1, 1, 1);
}

TEST_F(MaterialPropertyMapTest, UnknownParametersWarnAndEmptyOnesAreSkipped)
{
   // The empty argument is passed over in silence and the unknown one only warns. Neither ends the
   // parsing, so the sound after them still counts.
   eval("addMaterialMapping(\"wood\", \"\", \"shiny: yes\", \"sound: 4\");");
   EXPECT_TRUE(printed("Warning, misunderstood material parameter: shiny: yes in materialEntry wood",
                       ConsoleLogEntry::Warning));
   EXPECT_EQ(countPrinted("Warning, misunderstood material parameter:  in materialEntry wood"), 0u);
   EXPECT_EQ(map->getMapEntry("wood")->sound, 4);
}

TEST_F(MaterialPropertyMapTest, WithoutTheMapObjectTheFunctionFails)
{
   // The script function has to notice that the object is gone. It prints an error and answers 0,
   // where the other tests get 1.
   map->deleteObject();
   EXPECT_EQ(eval("return addMaterialMapping(\"stone\");"), "0");
   EXPECT_TRUE(printed("Error, cannot find the global material map object", ConsoleLogEntry::Error));
}
