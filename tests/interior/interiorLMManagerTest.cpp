// The light-map manager without a window: interiors made in memory with light-map bitmaps of
// known sizes, instances registered under handle variables, the recording GL of the texture
// tests standing in for a context. Handles follow the entries that move; instances fall back to
// the base textures until they hold copies of their own, and every copy is a texture of its own;
// GL textures are made only for the slots that need them and deleted in one call on a flush;
// a resurrect asks for a relight only while an interior is registered; bad references answer
// nothing.
#include "interiorGhostFixture.h"

#include "../dgl/fakeGL.h"
#include "dgl/gBitmap.h"
#include "interior/interiorLMManager.h"
#include "lightingSystem/sceneLighting.h"

#include <memory>
#include <set>
#include <string>

namespace
{
/// The relight requests the manager made: (callback, mode) of each.
std::vector<std::pair<StringTableEntry, U32>> sRelights;

bool recordRelight(StringTableEntry callback, U32 mode)
{
   sRelights.push_back({callback, mode});
   return true;
}

/// A bitmap of that size filled with one grey.
GBitmap* greyBitmap(U32 width, U32 height, U8 grey)
{
   GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::RGB);
   U8* bits = bitmap->getWritableBits(0);
   for (U32 i = 0; i < width * height * 3; i++)
      bits[i] = grey;
   return bitmap;
}

/// An interior with light maps of the sizes given (each w x w), greys 10, 20, ...; the keep
/// flag of map i is keep[i].
std::unique_ptr<Interior> interiorWithMaps(const std::vector<U32>& sides, const std::vector<bool>& keep = {})
{
   std::unique_ptr<Interior> interior(new Interior);
   for (U32 i = 0; i < sides.size(); i++)
   {
      interior->mLightMaps.push_back(greyBitmap(sides[i], sides[i], U8(10 * (i + 1))));
      interior->mLightMapKeep.push_back(i < keep.size() ? keep[i] : true);
   }
   return interior;
}

void registerWithManager(Interior& interior)
{
   gInteriorLMManager.registerInterior(&interior.mLightMapHandle, interior.mLightMaps.size(), &interior);
}

class InteriorLMManagerTest : public InteriorTest
{
protected:
   void SetUp() override
   {
      InteriorTest::SetUp();
      mCaps = gGLCaps;
      gl.install();
      sRelights.clear();
      gInteriorLMManager.setRelightFunction(recordRelight);
      gInteriorLMManager.init();
   }

   void TearDown() override
   {
      mInteriors.clear();
      gInteriorLMManager.shutdown();
      gInteriorLMManager.setRelightFunction(SceneLighting::lightScene);
      InteriorTest::TearDown();
      FakeGL::uninstall();
      gGLCaps = mCaps;
   }

   Interior& add(const std::vector<U32>& sides, const std::vector<bool>& keep = {})
   {
      mInteriors.push_back(interiorWithMaps(sides, keep));
      registerWithManager(*mInteriors.back());
      return *mInteriors.back();
   }

   /// A handle variable that lives as long as the interiors (the manager writes it until they
   /// go), registered as an instance of the interior.
   S32& addInstance(const Interior& interior)
   {
      S32& handle = mHandles[mHandleCount++];
      gInteriorLMManager.registerInstance(interior.mLightMapHandle, &handle, nullptr);
      return handle;
   }

   FakeGL gl;
   S32 mHandles[16];
   U32 mHandleCount = 0;
   GLCapabilities mCaps;
   std::vector<std::unique_ptr<Interior>> mInteriors;
};

/// One case of the handle bookkeeping: interiors A, B and C, instances 1 to 3 registered with
/// A and B (two detail levels), then removals, then the handles every owner reads.
struct HandleCase
{
   const char* name;
   std::vector<char> interiorsRemoved;  ///< 'A', 'B' or 'C', in order
   std::vector<U32> instancesRemoved;   ///< instance numbers 1-3, in order
   std::vector<S32> interiorHandles;    ///< A, B, C afterwards
   std::vector<S32> instanceHandles;    ///< instances 1, 2, 3 afterwards
};

void PrintTo(const HandleCase& c, std::ostream* out)
{
   *out << c.name;
}

class InteriorLMHandleTest : public InteriorLMManagerTest, public ::testing::WithParamInterface<HandleCase>
{
};
} // namespace

TEST_P(InteriorLMHandleTest, OwnersReadTheirHandlesAfterEntriesMove)
{
   const HandleCase& c = GetParam();
   Interior* interiors[3] = {&add({4}), &add({4}), &add({4})};
   S32* instances = mHandles;
   for (U32 i = 0; i < 3; i++)
   {
      for (U32 detail = 0; detail < 2; detail++)
         gInteriorLMManager.registerInstance(interiors[detail]->mLightMapHandle, &instances[i], nullptr);
      EXPECT_EQ(instances[i], S32(i + 1));
   }

   for (U32 number : c.instancesRemoved)
   {
      // As an instance's removal does: each detail level with the handle it had, then -1.
      const S32 handle = instances[number - 1];
      for (U32 detail = 0; detail < 2; detail++)
         gInteriorLMManager.unregisterInstance(interiors[detail]->mLightMapHandle, handle);
      instances[number - 1] = -1;
   }
   for (char name : c.interiorsRemoved)
      gInteriorLMManager.unregisterInterior(interiors[name - 'A']->mLightMapHandle);

   for (U32 i = 0; i < 3; i++)
   {
      EXPECT_EQ(interiors[i]->mLightMapHandle, c.interiorHandles[i]) << "interior " << char('A' + i);
      EXPECT_EQ(instances[i], c.instanceHandles[i]) << "instance " << i + 1;
   }
   // Every detail level lists the same instances at the same positions.
   for (U32 detail = 0; detail < 2; detail++)
   {
      if (interiors[detail]->mLightMapHandle == -1)
         continue;
      EXPECT_EQ(gInteriorLMManager.getInstanceCount(interiors[detail]->mLightMapHandle),
                1 + 3 - c.instancesRemoved.size());
   }
}

INSTANTIATE_TEST_SUITE_P(
   Cases, InteriorLMHandleTest,
   ::testing::Values(HandleCase{"removeA", {'A'}, {}, {-1, 1, 0}, {1, 2, 3}},
                     HandleCase{"removeC", {'C'}, {}, {0, 1, -1}, {1, 2, 3}},
                     HandleCase{"removeAThenC", {'A', 'C'}, {}, {-1, 0, -1}, {1, 2, 3}},
                     HandleCase{"removeInstance1Of3", {}, {1}, {0, 1, 2}, {-1, 2, 1}},
                     HandleCase{"removeInstance3Of3", {}, {3}, {0, 1, 2}, {1, 2, -1}},
                     HandleCase{"removeInstances1And2", {}, {1, 2}, {0, 1, 2}, {-1, -1, 1}}),
   [](const ::testing::TestParamInfo<HandleCase>& info) { return std::string(info.param.name); });

TEST_F(InteriorLMManagerTest, TheBitmapsBecomeNamedBaseTextures)
{
   Interior& interior = add({4, 8, 8, 16});
   EXPECT_TRUE(interior.mLightMaps.empty()); // owned by the textures now
   const TextureHandle& base = gInteriorLMManager.lightMapTexture(interior.mLightMapHandle, 0, 3);
   ASSERT_TRUE(base);
   EXPECT_EQ(base.getObject()->type, TexBitmapOnly);
   EXPECT_FALSE(base.getObject()->clamp);
   char expected[64];
   Platform::sprintf(expected, sizeof(expected), "%p_0_lm_3.png", static_cast<void*>(&interior));
   EXPECT_STREQ(base.getName(), expected);
   EXPECT_STREQ(InteriorLMManager::lightMapTextureName(&interior, 0, 3), expected);
   EXPECT_EQ(base.getBitmap()->getWidth(), 16u);
}

TEST_F(InteriorLMManagerTest, InstancesDrawTheBaseUntilTheyHoldACopyOfTheirOwn)
{
   Interior& interior = add({4, 4, 8});
   const S32 h = interior.mLightMapHandle;
   const S32& instance = addInstance(interior);
   const TextureObject* base = gInteriorLMManager.lightMapTexture(h, 0, 2).getObject();
   EXPECT_EQ(gInteriorLMManager.lightMapTexture(h, instance, 2).getObject(), base);
   EXPECT_EQ(gInteriorLMManager.lightMapBitmap(h, instance, 2), base->bitmap);

   const TextureObject* copy = gInteriorLMManager.makeInstanceCopy(h, instance, 2).getObject();
   ASSERT_NE(copy, nullptr);
   EXPECT_NE(copy, base);
   EXPECT_EQ(copy->texFileName, nullptr); // copies are anonymous
   EXPECT_EQ(copy->type, TexBitmapOnly);
   ASSERT_NE(copy->bitmap, base->bitmap);
   EXPECT_EQ(*copy->bitmap->getAddress(0, 0), 30);
   EXPECT_EQ(gInteriorLMManager.lightMapTexture(h, instance, 2).getObject(), copy);
   // A copy that still has its bitmap is answered again.
   EXPECT_EQ(gInteriorLMManager.makeInstanceCopy(h, instance, 2).getObject(), copy);
   EXPECT_EQ(gInteriorLMManager.lightMapTexture(h, instance, 1).getObject(),
             gInteriorLMManager.lightMapTexture(h, 0, 1).getObject());
   gInteriorLMManager.clearInstanceLightMaps(h, instance);
   EXPECT_EQ(gInteriorLMManager.lightMapTexture(h, instance, 2).getObject(), base);
}

TEST_F(InteriorLMManagerTest, SharedTexturesCountPerSlotAndCopiesAreNeverShared)
{
   Interior& interior = add({8});
   const S32 h = interior.mLightMapHandle;
   const S32* instances[3] = {&addInstance(interior), &addInstance(interior), &addInstance(interior)};
   gInteriorLMManager.shareBaseLightMaps(h, *instances[0]);
   gInteriorLMManager.shareBaseLightMaps(h, *instances[1]);
   const TextureObject* base = gInteriorLMManager.lightMapTexture(h, 0, 0).getObject();
   EXPECT_EQ(base->refCount, 3);
   EXPECT_EQ(gInteriorLMManager.lightMapByteCount(), 3u * 8 * 8 * 3);

   // A slot that shares the base is given a copy, never the base itself.
   const TextureObject* first = gInteriorLMManager.makeInstanceCopy(h, *instances[0], 0).getObject();
   EXPECT_NE(first, base);
   EXPECT_EQ(base->refCount, 2);

   // Removals move the last instance into the freed place; whoever is added later makes copies
   // that are textures of their own.
   gInteriorLMManager.unregisterInstance(h, *instances[1]);
   const S32& later = addInstance(interior);
   EXPECT_EQ(later, 3);
   gInteriorLMManager.makeInstanceCopy(h, *instances[2], 0);
   gInteriorLMManager.makeInstanceCopy(h, later, 0);
   gInteriorLMManager.unregisterInstance(h, *instances[0]);
   const S32& last = addInstance(interior);
   gInteriorLMManager.makeInstanceCopy(h, last, 0);
   std::set<const TextureObject*> held;
   for (S32 handle : {*instances[2], later, last})
      held.insert(gInteriorLMManager.lightMapTexture(h, handle, 0).getObject());
   EXPECT_EQ(held.size(), 3u);
   EXPECT_EQ(held.count(base), 0u);
}

TEST_F(InteriorLMManagerTest, UploadsMakeOnlyWhatInstancesDrawWith)
{
   TextureManager::resurrect(); // a context exists
   Interior& interior = add({4, 4});
   const S32 h = interior.mLightMapHandle;
   const S32& instance = addInstance(interior);
   gInteriorLMManager.makeInstanceCopy(h, instance, 0);
   gInteriorLMManager.uploadAllGLTextures();
   // The instance's copy of map 0 and the base's map 1, which the instance lacks.
   EXPECT_NE(gInteriorLMManager.lightMapTexture(h, instance, 0).getGLName(), 0u);
   EXPECT_EQ(gInteriorLMManager.lightMapTexture(h, 0, 0).getGLName(), 0u);
   EXPECT_NE(gInteriorLMManager.lightMapTexture(h, 0, 1).getGLName(), 0u);
   EXPECT_EQ(gl.uploads.size(), 2u);
   gInteriorLMManager.uploadAllGLTextures(); // nothing again
   EXPECT_EQ(gl.uploads.size(), 2u);
}

TEST_F(InteriorLMManagerTest, AFlushDeletesEveryLightMapNameInOneCallAndKeepsTheBitmaps)
{
   TextureManager::resurrect();
   Interior& a = add({4, 4});
   Interior& b = add({8});
   const S32& instance = addInstance(a);
   addInstance(b);
   gInteriorLMManager.shareBaseLightMaps(a.mLightMapHandle, instance);
   gInteriorLMManager.makeInstanceCopy(a.mLightMapHandle, instance, 1);
   gInteriorLMManager.uploadAllGLTextures();
   // The shared base map 0, the instance's copy of map 1 and b's map, which b's instance
   // draws: the base's map 1 is drawn by nobody.
   std::set<GLuint> names;
   for (const TextureHandle* handle : {&gInteriorLMManager.lightMapTexture(a.mLightMapHandle, 0, 0),
                                       &gInteriorLMManager.lightMapTexture(a.mLightMapHandle, instance, 1),
                                       &gInteriorLMManager.lightMapTexture(b.mLightMapHandle, 0, 0)})
      names.insert(handle->getGLName());
   EXPECT_EQ(names.size(), 3u);
   EXPECT_EQ(names.count(0), 0u);
   EXPECT_EQ(gInteriorLMManager.lightMapTexture(a.mLightMapHandle, 0, 1).getGLName(), 0u);

   gl.deleteCalls.clear();
   TextureManager::flush();
   // The light maps' names went in the first call, each once (a shared texture too).
   ASSERT_FALSE(gl.deleteCalls.empty());
   const std::vector<GLuint>& first = gl.deleteCalls[0];
   EXPECT_EQ(std::set<GLuint>(first.begin(), first.end()), names);
   EXPECT_EQ(first.size(), names.size());
   EXPECT_EQ(gInteriorLMManager.lightMapTexture(a.mLightMapHandle, 0, 0).getGLName(), 0u);
   EXPECT_NE(gInteriorLMManager.lightMapBitmap(a.mLightMapHandle, 0, 0), nullptr);
}

TEST_F(InteriorLMManagerTest, AResurrectRelightsOnlyWithAnInteriorRegistered)
{
   TextureManager::resurrect();
   TextureManager::reload();
   EXPECT_TRUE(sRelights.empty());
   {
      std::unique_ptr<Interior> interior = interiorWithMaps({4});
      registerWithManager(*interior);
      TextureManager::reload();
      ASSERT_EQ(sRelights.size(), 1u);
      EXPECT_EQ(sRelights[0].first, nullptr);
      EXPECT_EQ(sRelights[0].second, 4u);
   }
   // The interior's destructor left the manager.
   EXPECT_EQ(gInteriorLMManager.getInteriorCount(), 0u);
   TextureManager::reload();
   EXPECT_EQ(sRelights.size(), 1u);
}

TEST_F(InteriorLMManagerTest, OnlyLightMapsThatAnimatedLightsRewriteKeepTheirBitmaps)
{
   Interior& interior = add({4, 4, 4}, {false, true, false});
   const S32 h = interior.mLightMapHandle;
   const S32& instance = addInstance(interior);
   gInteriorLMManager.makeInstanceCopy(h, instance, 0);
   gInteriorLMManager.dropUnkeptBitmaps();
   EXPECT_EQ(gInteriorLMManager.lightMapBitmap(h, instance, 0), nullptr);
   EXPECT_EQ(gInteriorLMManager.lightMapBitmap(h, 0, 0), nullptr);
   EXPECT_NE(gInteriorLMManager.lightMapBitmap(h, 0, 1), nullptr);
   EXPECT_EQ(gInteriorLMManager.lightMapBitmap(h, 0, 2), nullptr);
   EXPECT_EQ(gInteriorLMManager.lightMapByteCount(), 4u * 4 * 3);
   gInteriorLMManager.releaseLightMapTextures();
   EXPECT_FALSE(gInteriorLMManager.lightMapTexture(h, 0, 1));
   EXPECT_EQ(gInteriorLMManager.lightMapByteCount(), 0u);
}

TEST_F(InteriorLMManagerTest, BadReferencesAnswerNothing)
{
   Interior& interior = add({4, 4});
   const S32 h = interior.mLightMapHandle;
   struct Reference
   {
      S32 interior;
      S32 instance;
      U32 index;
   };
   for (const Reference& r : {Reference{-1, 0, 0}, Reference{h + 1, 0, 0}, Reference{h, 1, 0}, Reference{h, -1, 0},
                              Reference{h, 0, 2}})
   {
      SCOPED_TRACE(std::to_string(r.interior) + " " + std::to_string(r.instance) + " " + std::to_string(r.index));
      EXPECT_FALSE(gInteriorLMManager.lightMapTexture(r.interior, r.instance, r.index));
      EXPECT_EQ(gInteriorLMManager.lightMapBitmap(r.interior, r.instance, r.index), nullptr);
      EXPECT_FALSE(gInteriorLMManager.makeInstanceCopy(r.interior, r.instance, r.index));
      EXPECT_FALSE(gInteriorLMManager.reloadBaseBitmaps(r.interior, r.instance));
   }
   EXPECT_EQ(gInteriorLMManager.instanceLightMaps(h, 3), nullptr);
   gInteriorLMManager.unregisterInstance(h, 5);
   EXPECT_TRUE(logContains("InteriorLMManager::unregisterInstance: no instance 5 of interior"));
   gInteriorLMManager.uploadGLTextures(7);
   gInteriorLMManager.unregisterInterior(7);
   EXPECT_TRUE(logContains("InteriorLMManager::unregisterInterior: no interior 7"));
   EXPECT_EQ(gInteriorLMManager.getInteriorCount(), 1u);
}

namespace
{
class InteriorLMReloadTest : public InteriorGhostTest
{
};
} // namespace

TEST_F(InteriorLMReloadTest, BaseBitmapsComeBackFromTheFileOnlyWhenTheyMatch)
{
   InteriorInstance* ghost = placeGhost("room");
   ASSERT_NE(ghost, nullptr);
   Interior& room = *ghost->getDetailInterior(0);
   const S32 h = room.mLightMapHandle, instance = ghost->getLightMapHandle();
   ASSERT_NE(instance, -1);
   gInteriorLMManager.dropUnkeptBitmaps();
   ASSERT_EQ(gInteriorLMManager.lightMapBitmap(h, 0, 2), nullptr); // the palette map is not kept
   const TextureObject* texture = gInteriorLMManager.lightMapTexture(h, 0, 2).getObject();

   // The file holds the same light maps: they come back into the same textures.
   EXPECT_TRUE(gInteriorLMManager.reloadBaseBitmaps(h, instance));
   EXPECT_EQ(gInteriorLMManager.lightMapTexture(h, 0, 2).getObject(), texture);
   ASSERT_NE(gInteriorLMManager.lightMapBitmap(h, 0, 2), nullptr);
   EXPECT_EQ(gInteriorLMManager.lightMapBitmap(h, 0, 2)->getWidth(), 8u);

   // A file with other light maps (here one in place of three) changes nothing.
   gInteriorLMManager.dropUnkeptBitmaps();
   writeFile("room.dif", interiorTest::difBytes("quadGrey64"));
   EXPECT_FALSE(gInteriorLMManager.reloadBaseBitmaps(h, instance));
   EXPECT_EQ(gInteriorLMManager.lightMapBitmap(h, 0, 2), nullptr);
   EXPECT_TRUE(logContains("InteriorLMManager::reloadBaseBitmaps: the light maps of"));
   writeFile("room.dif", interiorTest::difBytes("room"));
   // The sharing call reloads too and gives the instance the base textures.
   gInteriorLMManager.shareBaseLightMaps(h, instance);
   EXPECT_EQ(gInteriorLMManager.lightMapTexture(h, instance, 2).getObject(), texture);
   EXPECT_NE(gInteriorLMManager.lightMapBitmap(h, instance, 2), nullptr);
}
