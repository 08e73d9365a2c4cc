// Drawing shape instances through a recording GL: the choice of texturing methods over fake
// capabilities, cross-fading between details, the fog texture, node transforms pushed only on
// change, the material switch, decals, sorted meshes, shadow masks, and the GL state left as
// it was found.
#include "instanceTestFixture.h"
#include "tsGLRecorder.h"

#include "dgl/dgl.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMeshRender.h"

#include <cmath>

namespace
{
/// An instance whose texturing allowances and map ranges a test sets.
class TestInstance : public TSShapeInstance
{
public:
   using TSShapeInstance::TSShapeInstance;
   void allow(bool twoPassEnvironmentMap, bool singlePassEnvironmentMap, S32 lastDetailMapped, S32 lastLightMapped)
   {
      mAllowTwoPassEnvironmentMap = twoPassEnvironmentMap;
      mAlphaIsTranslucent = singlePassEnvironmentMap;
      mMaxDetailMapDL = lastDetailMapped;
      mMaxLightMapDL = lastLightMapped;
   }
};

/// An instance that records the details render() asks for, with the alpha in force.
class CrossFadeInstance : public TSShapeInstance
{
public:
   using TSShapeInstance::TSShapeInstance;
   struct Call
   {
      S32 detail;
      F32 intraDetail;
      F32 alpha;
   };
   void renderDetail(S32 detail, F32 intraDetail, const Point3F*) override
   {
      calls.push_back({detail, intraDetail, isAlphaOn() ? getAlpha() : 1.0f});
   }
   std::vector<Call> calls;
};

class ShapeRenderTest : public InstanceTest
{
protected:
   void SetUp() override
   {
      InstanceTest::SetUp();
      mCaps = gGLCaps;
      gl.install();
      setCaps(true, true, 4);
      gGLCaps.compiledVertexArray = true;
      TSShapeInstance::setupFog(0.0f, ColorF(0, 0, 0, 0));
   }
   void TearDown() override
   {
      TSGLRecorder::uninstall();
      gGLCaps = mCaps;
      TSShapeInstance::smSkipFog = false;
      TSShapeInstance::smFogTexture = false;
      TSShapeInstance::destroy();
      InstanceTest::TearDown();
   }
   void setCaps(bool multitexture, bool combine, S32 units)
   {
      gGLCaps.multitexture = multitexture;
      gGLCaps.textureEnvCombine = combine;
      gGLCaps.disableARBMultitexture = false;
      gGLCaps.disableEXTTexEnvCombine = false;
      gl.maxTextureUnits = units;
   }
   /// A camera 20 units back along -y looking along +y, as the drawing layer sets it up.
   void camera(const Point3F& at = Point3F(0, -20, 0))
   {
      MatrixF view(true);
      view.setPosition(at);
      view.inverse();
      dglLoadMatrix(view);
   }

   TSGLRecorder gl;
   GLCapabilities mCaps;
};
} // namespace

// ---- texturing methods ----

namespace
{
struct MethodCase
{
   const char* name;
   bool multitexture, combine;
   S32 units;
   bool environment, singlePass, twoPass;
   F32 intraDetail;
   bool fog, skipFog;
   S32 environmentMethod, detailMethod, fogMethod, lightMapMethod;
   S32 environmentUnit, detailUnit, fogUnit, lightMapUnit, baseUnit;
};

void PrintTo(const MethodCase& c, std::ostream* out) { *out << c.name; }

const MethodCase sMethodCases[] = {
   {"WithoutMultitextureEveryMapIsASeparatePass", false, false, 1, true, true, true, 1.0f, true, false, 0, 7, 11, 15,
    0, 0, 0, 0, 0},
   {"WithoutCombiningTheEnvironmentMapIsASeparatePass", true, false, 4, true, true, true, 1.0f, true, false, 3, 7, 11,
    15, 0, 0, 0, 0, 0},
   {"FourUnitsTakeEnvironmentDetailAndFog", true, true, 4, true, true, false, 1.0f, true, false, 1, 5, 9, 15, 1, 2, 3,
    0, 0},
   {"TwoUnitsAndNoSinglePassEnvironmentSendTheFogToItsPassToo", true, true, 2, true, false, true, 1.0f, true, false, 3,
    5, 11, 15, 0, 1, 0, 0, 0},
   {"FourUnitsWithoutSinglePassUseThreeForTheEnvironment", true, true, 4, true, false, false, 1.0f, true, false, 2, 7,
    11, 15, 1, 0, 0, 0, 0},
   {"AFadingDetailMapTakesUnitZeroAndMovesTheBaseUp", true, true, 4, false, true, false, 0.25f, false, false, 0, 6, 8,
    14, 0, 0, 0, 3, 1},
   {"TheSceneCanSkipFog", true, true, 4, false, true, false, 1.0f, true, true, 0, 5, 8, 14, 0, 1, 0, 2, 0},
};

class MethodTest : public ShapeRenderTest, public ::testing::WithParamInterface<MethodCase>
{
};
} // namespace

TEST_P(MethodTest, TheMethodsAndUnitsFollowTheCapabilitiesAndTheGLStateComesBack)
{
   const MethodCase& c = GetParam();
   setCaps(c.multitexture, c.combine, c.units);
   TestInstance instance(shape("animate.dts"));
   instance.allow(c.twoPass, c.singlePass, 0, 0);
   TextureHandle emap(at("rock").c_str(), TexMesh);
   instance.setEnvironmentMap(emap);
   instance.setEnvironmentMapOn(c.environment, 0.5f);
   TSShapeInstance::setupFog(c.fog ? 0.5f : 0.0f, ColorF(0.25f, 0.5f, 1.0f, 1.0f));
   TSShapeInstance::smSkipFog = c.skipFog;
   instance.setCurrentDetail(0, c.intraDetail);
   camera();
   const TSGLRecorder::State before = gl.s;
   instance.animate();
   instance.render();
   const TSMeshRender::State& s = TSMeshRender::state();
   EXPECT_EQ(s.environmentMethod, c.environmentMethod);
   EXPECT_EQ(s.detailMethod, c.detailMethod);
   EXPECT_EQ(s.fogMethod, c.fogMethod);
   EXPECT_EQ(s.lightMapMethod, c.lightMapMethod);
   EXPECT_EQ(s.environmentUnit, c.environmentUnit);
   EXPECT_EQ(s.detailUnit, c.detailUnit);
   EXPECT_EQ(s.fogUnit, c.fogUnit);
   EXPECT_EQ(s.lightMapUnit, c.lightMapUnit);
   EXPECT_EQ(s.baseUnit, c.baseUnit);
   if (c.environmentMethod == 0)
   {
      EXPECT_EQ(s.environmentAlpha, 1.0f);
   }
   EXPECT_TRUE(gl.s == before) << "GL state changed by the draw";
   EXPECT_FALSE(gl.draws.empty());
   EXPECT_EQ(gl.pushes, gl.pops);
   EXPECT_FALSE(printedPrefix("Could not load this GL function"));
}

INSTANTIATE_TEST_SUITE_P(Capabilities, MethodTest, ::testing::ValuesIn(sMethodCases),
                         [](const ::testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

// The three-unit environment chain from unit 1: the reflectance map on 1, the sphere-mapped
// map on 2, the base texture on 3. Unit 0 holds no texture of the draw, so it must not texture
// (whatever it last had bound would tint every surface), and a material that never takes the
// map turns the chain's two map units off.
TEST_F(ShapeRenderTest, InTheThreeUnitEnvironmentChainOnlyTheMaterialsOwnUnitsTexture)
{
   TSShapeInstance instance(shape("scenery.dts"));
   TSMaterialList* materials = instance.getMaterialList();
   ASSERT_NE(materials, nullptr);
   ASSERT_EQ(materials->size(), 2u);
   TSMeshRender::State& s = TSMeshRender::state();
   const TSMeshRender::State saved = s;
   s = TSMeshRender::State();
   s.environmentMethod = TSMeshRender::EnvironmentMapThreeUnits;
   s.environmentUnit = 1;
   s.environmentTexture = 9;
   const TSGLRecorder::State before = gl.s;
   TSMeshRender::setup();
   struct Step
   {
      U32 material;
      bool takesMap;
   };
   // Matte never takes the map, gloss does; switched both ways.
   for (const Step& step : {Step{0, false}, Step{1, true}, Step{0, false}})
   {
      TSMeshRender::selectMaterial(step.material, materials);
      SCOPED_TRACE(materials->getMaterialName(step.material));
      EXPECT_FALSE(gl.s.units[0].texture2D);
      EXPECT_EQ(gl.s.units[1].texture2D, step.takesMap);
      EXPECT_EQ(gl.s.units[2].texture2D, step.takesMap);
      EXPECT_EQ(gl.s.units[2].bound, 9u);
      EXPECT_TRUE(gl.s.units[3].texture2D);
      EXPECT_EQ(gl.s.units[3].bound, materials->getMaterial(step.material).getGLName());
   }
   // Faded, the base texture's unit modulates what the chain made and gives the constant alpha.
   s.alwaysAlpha = true;
   s.alwaysAlphaValue = 0.5f;
   TSMeshRender::selectMaterial(1, materials);
   EXPECT_FALSE(gl.s.units[0].texture2D);
   EXPECT_EQ(gl.s.units[3].envMode, GL_COMBINE_EXT);
   EXPECT_EQ(gl.s.units[3].env[GL_SOURCE1_RGB_EXT], GL_PREVIOUS_EXT);
   EXPECT_EQ(gl.s.units[3].env[GL_SOURCE0_ALPHA_EXT], GL_CONSTANT_EXT);
   TSMeshRender::reset();
   EXPECT_TRUE(gl.s == before) << "GL state changed by the draw";
   s = saved;
}

TEST_F(ShapeRenderTest, TheThreeUnitEnvironmentChainsTexturesTakeTheMeshesCoordinates)
{
   // One material that never takes the map keeps the instance from drawing it in one unit; the
   // sorted shape is given such a material here, the scenery has one.
   for (const char* name : {"scenery.dts", "sorted25.dts"})
   {
      SCOPED_TRACE(name);
      gl.draws.clear();
      ResourceHandle<TSShape>& file = shape(name);
      TSMaterialList* materials = file->materialList;
      const U32 flags = materials->getFlags(0);
      materials->setFlags(0, flags | TSMaterialList::NeverEnvMap);
      TSShapeInstance instance(file);
      TextureHandle emap(at("rock").c_str(), TexMesh);
      instance.setEnvironmentMap(emap);
      instance.setEnvironmentMapOn(true, 1.0f);
      instance.setCurrentDetail(0, 1.0f);
      camera(Point3F(0, 0, 10));
      instance.render();
      ASSERT_EQ(TSMeshRender::state().environmentMethod, TSMeshRender::EnvironmentMapThreeUnits);
      ASSERT_FALSE(gl.draws.empty());
      ASSERT_NE(gl.draws.back().texCoords, nullptr);
      // The reflectance map on unit 1 and the base texture on unit 3.
      EXPECT_EQ(gl.texPointer[1], gl.draws.back().texCoords);
      EXPECT_EQ(gl.texPointer[3], gl.draws.back().texCoords);
      materials->setFlags(0, flags);
   }
}

// ---- cross-fading ----

TEST_F(ShapeRenderTest, AcrossTheAlphaBandTheNextDetailFadesInBeforeThisOneDraws)
{
   for (const F32 a : {1.0f, 0.5f})
   {
      CrossFadeInstance instance(shape("bb.dts"), false);
      const std::string alpha = a == 1.0f ? "1" : "0.5";
      instance.setAlpha(a);
      instance.setCurrentDetail(0, 0.2f);
      instance.render();
      ASSERT_EQ(instance.calls.size(), 2u);
      EXPECT_EQ(instance.calls[0].detail, 1);
      EXPECT_EQ(instance.calls[0].intraDetail, 0.0f);
      EXPECT_EQ(instance.calls[0].alpha, reference("crossfade 0.2 " + alpha)[0]);
      EXPECT_EQ(instance.calls[1].detail, 0);
      EXPECT_EQ(instance.calls[1].alpha, a);

      instance.calls.clear();
      instance.setCurrentDetail(0, 0.05f);
      instance.render();
      ASSERT_EQ(instance.calls.size(), 2u);
      EXPECT_EQ(instance.calls[0].detail, 1);
      EXPECT_EQ(instance.calls[0].alpha, a);
      EXPECT_EQ(instance.calls[1].alpha, reference("crossfade 0.05 " + alpha)[0]);
      EXPECT_EQ(instance.isAlphaOn() ? instance.getAlpha() : 1.0f, a);

      instance.calls.clear();
      instance.setCurrentDetail(0, 0.3f);
      instance.render();
      ASSERT_EQ(instance.calls.size(), 1u);
      EXPECT_EQ(instance.calls[0].intraDetail, 0.3f);
   }
}

TEST_F(ShapeRenderTest, WithoutABandEveryIntraDetailDrawsOneDetail)
{
   CrossFadeInstance instance(shape("animate.dts"), false);
   for (F32 x : {0.0f, 0.05f, 1.0f})
   {
      instance.calls.clear();
      instance.setCurrentDetail(0, x);
      instance.render();
      ASSERT_EQ(instance.calls.size(), 1u) << x;
      EXPECT_EQ(instance.calls[0].alpha, 1.0f);
   }
   instance.setCurrentDetail(-1);
   instance.calls.clear();
   instance.render();
   EXPECT_TRUE(instance.calls.empty());
}

// ---- fog ----

TEST_F(ShapeRenderTest, TheFogTextureTakesTheColourAndWithThePreferenceTheAmount)
{
   TSShapeInstance::setupFog(0.5f, ColorF(1.0f, 0.5f, 0.25f, 1.0f));
   const GBitmap* bitmap = TSShapeInstance::getFogBitmap();
   ASSERT_NE(bitmap, nullptr);
   EXPECT_EQ(bitmap->getWidth(), 8u);
   const U8* p = bitmap->getAddress(3, 5);
   EXPECT_EQ(p[0], 255);
   EXPECT_EQ(p[1], 127);
   EXPECT_EQ(p[2], 63);
   EXPECT_EQ(p[3], 0);
   EXPECT_TRUE(TSShapeInstance::isFogOn());
   // The amount goes into the alpha when it changes while the preference is on.
   TSShapeInstance::smFogTexture = true;
   TSShapeInstance::setupFog(0.5f, ColorF(1.0f, 0.5f, 0.25f, 1.0f));
   EXPECT_EQ(TSShapeInstance::getFogBitmap()->getAddress(7, 7)[3], 0);
   TSShapeInstance::setupFog(0.25f, ColorF(1.0f, 0.5f, 0.25f, 1.0f));
   EXPECT_EQ(TSShapeInstance::getFogBitmap()->getAddress(7, 7)[3], 63);
   TSShapeInstance::setupFog(0.5f, ColorF(1.0f, 0.5f, 0.25f, 1.0f));
   EXPECT_EQ(TSShapeInstance::getFogBitmap()->getAddress(7, 7)[3], 127);
   EXPECT_EQ(TSShapeInstance::getFogColor().alpha, 0.5f);
   TSShapeInstance::setupFog(1.0f / 64.0f, ColorF(1.0f, 0.5f, 0.25f, 1.0f));
   EXPECT_FALSE(TSShapeInstance::isFogOn());
}

TEST_F(ShapeRenderTest, TheFogPassDrawsEveryOpaquePrimitiveInTheFogColour)
{
   setCaps(false, false, 1);
   TSShapeInstance instance(shape("parts.dts"));
   TSShapeInstance::setupFog(0.5f, ColorF(0.25f, 0.5f, 1.0f, 1.0f));
   camera();
   instance.render();
   ASSERT_EQ(gl.draws.size(), 8u); // four boxes, then their fog
   for (U32 i = 4; i < 8; i++)
   {
      EXPECT_FALSE(gl.draws[i].textured);
      EXPECT_TRUE(gl.draws[i].blend);
      EXPECT_EQ(gl.draws[i].color[3], 0.5f);
      EXPECT_EQ(gl.draws[i].color[2], 1.0f);
   }
}

// ---- objects and materials ----

TEST_F(ShapeRenderTest, NodeTransformsArePushedOnlyWhenTheNodeChanges)
{
   TSShapeInstance instance(shape("parts.dts"));
   camera();
   instance.render();
   ASSERT_EQ(gl.draws.size(), 4u);
   EXPECT_EQ(gl.pushes, 2u);
   EXPECT_EQ(gl.pops, 2u);
   // The left pair draws 2 units to the left, the right pair 2 to the right.
   EXPECT_EQ(gl.draws[0].modelview.m[12], -2.0);
   EXPECT_EQ(gl.draws[1].modelview.m[12], -2.0);
   EXPECT_EQ(gl.draws[2].modelview.m[12], 2.0);
   EXPECT_EQ(gl.modelview.size(), 1u);
}

TEST_F(ShapeRenderTest, AFadedObjectDrawsBlendedAtItsVisibilityAndAHiddenOneNotAtAll)
{
   TSShapeInstance instance(shape("animate.dts"));
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "blink"), 0.25f);
   instance.animate();
   camera();
   instance.render();
   // The body, then the lamp at 0.35; the flag (visibility 0) is not drawn.
   ASSERT_EQ(gl.draws.size(), 2u);
   EXPECT_FALSE(gl.draws[0].blend);
   EXPECT_EQ(gl.draws[0].color[3], 1.0f);
   EXPECT_TRUE(gl.draws[1].blend);
   EXPECT_FALSE(gl.draws[1].depthMask);
   EXPECT_EQ(gl.draws[1].color[3], reference("lamp blink 0.25")[0]);
}

TEST_F(ShapeRenderTest, WithoutAMaterialListEverythingDrawsUntextured)
{
   TSShapeInstance instance(shape("parts.dts"), false);
   camera();
   instance.render();
   ASSERT_EQ(gl.draws.size(), 4u);
   for (const TSGLRecorder::Draw& d : gl.draws)
      EXPECT_FALSE(d.textured);
}

TEST_F(ShapeRenderTest, TheMaterialSwitchBlendsTranslucentAdditiveAndSubtractiveMaterials)
{
   TSShapeInstance instance(shape("sorted25.dts"));
   TSMaterialList* materials = instance.getMaterialList();
   camera(Point3F(0, 0, 10));
   instance.render();
   ASSERT_EQ(gl.draws.size(), 2u);
   EXPECT_TRUE(gl.draws[0].blend);
   EXPECT_EQ(gl.draws[0].blendSrc, GLenum(GL_SRC_ALPHA));
   EXPECT_EQ(gl.draws[0].blendDst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
   // Always-write-depth keeps depth writes on for its translucent primitives.
   EXPECT_TRUE(gl.draws[0].depthMask);

   const U32 wrap = TSMaterialList::S_Wrap | TSMaterialList::T_Wrap;
   materials->setFlags(0, wrap | TSMaterialList::Translucent | TSMaterialList::Additive);
   materials->setFlags(1, wrap | TSMaterialList::Translucent | TSMaterialList::Subtractive);
   gl.draws.clear();
   instance.render();
   ASSERT_EQ(gl.draws.size(), 2u);
   EXPECT_EQ(gl.draws[0].blendDst, GLenum(GL_ONE));
   EXPECT_EQ(gl.draws[1].blendSrc, GLenum(GL_ZERO));
   EXPECT_EQ(gl.draws[1].blendDst, GLenum(GL_ONE_MINUS_SRC_COLOR));
   EXPECT_EQ(gl.s.blendSrc, GLenum(GL_ONE));
   EXPECT_FALSE(gl.s.enabled[GL_BLEND]);
}

TEST_F(ShapeRenderTest, AnOverrideTextureReplacesOpaqueMaterialsOnly)
{
   TSShapeInstance instance(shape("glass_e116.dts"));
   const GLuint own = 77;
   TextureHandle override(at("rock").c_str(), TexMesh);
   ASSERT_FALSE(override.isNull());
   override.getObject()->texGLName = own;
   instance.setOverrideTexture(override);
   camera();
   instance.render();
   ASSERT_EQ(gl.draws.size(), 1u);
   EXPECT_NE(gl.draws[0].texture, own); // the pane's material is translucent
   instance.getMaterialList()->setFlags(0, TSMaterialList::S_Wrap);
   gl.draws.clear();
   instance.render();
   EXPECT_EQ(gl.draws[0].texture, own);
   override.getObject()->texGLName = 0;
}

TEST_F(ShapeRenderTest, TheInstanceAlphaFadesEveryMaterialAndTheColourIsSetOnlyOnChange)
{
   TSShapeInstance instance(shape("parts.dts"));
   instance.setAlpha(0.5f);
   camera();
   instance.render();
   ASSERT_EQ(gl.draws.size(), 4u);
   for (const TSGLRecorder::Draw& d : gl.draws)
   {
      EXPECT_TRUE(d.blend);
      EXPECT_EQ(d.color[3], 0.5f);
   }
   // One colour at the set-up and none more: the alpha never moves between the boxes.
   EXPECT_LE(gl.colorCalls, 2u);
}

// ---- decals and sorted meshes ----

TEST_F(ShapeRenderTest, ADecalDrawsOverItsTargetWithCoordinatesFromItsPlanes)
{
   TSShapeInstance instance(shape("decal20.dts"));
   camera(Point3F(0, 0, 10));
   instance.render();
   ASSERT_EQ(gl.draws.size(), 2u);
   const TSGLRecorder::Draw& decal = gl.draws[1];
   EXPECT_EQ(decal.count, 3);
   EXPECT_TRUE(decal.blend); // the decal's material is translucent
   ASSERT_NE(decal.texCoords, nullptr);
   // The wall's first three corners (-2, -2), (2, -2), (2, 2) through u = x / 4 + 0.5, v = y / 4 + 0.5.
   const F32 expected[3][2] = {{0, 0}, {1, 0}, {1, 1}};
   for (U32 k = 0; k < 3; k++)
   {
      EXPECT_EQ(decal.texCoords[k * 2], expected[k][0]) << k;
      EXPECT_EQ(decal.texCoords[k * 2 + 1], expected[k][1]) << k;
   }

   // Frame 1 has no primitives; frame -1 draws nothing; the switch leaves decals out.
   for (S32 frame : {1, -1})
   {
      instance.mDecalObjects[0].frame = frame;
      gl.draws.clear();
      instance.render();
      EXPECT_EQ(gl.draws.size(), 1u) << frame;
   }
   instance.mDecalObjects[0].frame = 0;
   TSShapeInstance::smDrawDecals = false;
   gl.draws.clear();
   instance.render();
   EXPECT_EQ(gl.draws.size(), 1u);
   TSShapeInstance::smDrawDecals = true;
   // A target hidden at 0.01 hides its decals.
   instance.mMeshObjects[0].visible = 0.01f;
   gl.draws.clear();
   instance.render();
   EXPECT_TRUE(gl.draws.empty());
}

TEST_F(ShapeRenderTest, AVersion18DecalHasNoPlanesAndNeverDraws)
{
   TSShapeInstance instance(shape("decal18.dts"));
   camera(Point3F(0, 0, 10));
   instance.render();
   EXPECT_EQ(gl.draws.size(), 1u);
}

TEST_F(ShapeRenderTest, ASortedMeshWalksItsClustersFromTheCameraSide)
{
   TSShapeInstance instance(shape("sorted25.dts"));
   const TSMesh* mesh = instance.mMeshObjects[0].getMesh(0);
   camera(Point3F(0, 0, 10)); // above the splitting plane z = 0.5
   instance.render();
   ASSERT_EQ(gl.draws.size(), 2u);
   EXPECT_EQ(gl.draws[0].indices, mesh->mIndices.address());     // red, at z = 0
   EXPECT_EQ(gl.draws[1].indices, mesh->mIndices.address() + 6); // then blue, at z = 1
   gl.draws.clear();
   camera(Point3F(0, 0, -10)); // below: the back link ends the walk after the red quad
   instance.render();
   ASSERT_EQ(gl.draws.size(), 1u);
   EXPECT_EQ(gl.draws[0].indices, mesh->mIndices.address());
   // Index count - 2 of each primitive along the front chain 0 -> 1.
   EXPECT_EQ(mesh->getNumPolys(), 8);
}

// ---- shadows and billboards ----

TEST_F(ShapeRenderTest, AShadowMaskHoldsTheSilhouetteOfTheProjectedMeshes)
{
   TSShapeInstance instance(shape("parts.dts"), false);
   // x and z of the shape into a 32 x 32 mask: 3 texels a unit, centred.
   MatrixF projection(true);
   projection.scale(Point3F(3, 3, 3));
   projection.setPosition(Point3F(16, 0, 16));
   std::vector<U32> bits(32 * 32 / 32, 0);
   instance.renderShadow(0, projection, 32, bits.data());
   const auto bit = [&](S32 x, S32 y) { return (bits[U32(y * 1 + x / 32)] >> (x % 32)) & 1; };
   // The left boxes span x -3 .. -1 (texels 7 .. 13); nothing between the two pairs.
   EXPECT_EQ(bit(10, 16), 1u);
   EXPECT_EQ(bit(16, 16), 0u);
   EXPECT_EQ(bit(22, 16), 1u);
   EXPECT_EQ(bit(10, 2), 0u);
   std::vector<U32> untouched(32, 0);
   instance.renderShadow(-1, projection, 32, untouched.data());
   EXPECT_EQ(untouched, std::vector<U32>(32, 0));
}

TEST_F(ShapeRenderTest, WithoutAWindowABillboardHasNoPicturesAndDrawsNothing)
{
   TSShapeInstance instance(shape("bb.dts"));
   ASSERT_EQ(instance.getShape()->billboardDetails.size(), 2u);
   const TSLastDetail* billboard = instance.getShape()->billboardDetails[1];
   ASSERT_NE(billboard, nullptr);
   EXPECT_EQ(billboard->getPictureCount(), 26u);
   EXPECT_EQ(billboard->getPicture(24), nullptr);
   instance.setCurrentDetail(1);
   camera();
   instance.render();
   EXPECT_TRUE(gl.draws.empty());
}
