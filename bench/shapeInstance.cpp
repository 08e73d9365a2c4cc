// Shape instances as world objects use them each frame: threads advanced, nodes animated,
// skins posed, rays cast, meshes drawn and billboard pictures taken. Targets:
//  - BM_AnimateSkeleton (a 192-node skeleton with two normal threads, a blend thread and one
//    of them in a transition, advanced and animated): at most 10 us, and BM_AnimatePlainLoop
//    (slerp, translation lerp, TRS matrix and parent product for the same nodes, the same
//    transition and blend) at least 1.5x slower.
//  - BM_AnimateClean (a second animate with nothing moved): about 0.
//  - BM_AnimateCrowd (500 instances of 30 nodes, one thread each, a 60 Hz frame): at most
//    1.5 ms per frame, 100 ns per node (reported as seconds_per_node).
//  - BM_SkinMesh (10,000 vertices of 4 weights each): at most 0.5 ms, within 1.3x of
//    BM_SkinPlainLoop (bone matrices, the same weights through 3x4 matrices, normals
//    renormalised).
//  - BM_CastRayBoxes (1,000 turning boxes, one ray each, half of them hitting): about 1 us a
//    box.
//  - BM_ThreadAdvance (10,000 threads advanced by a frame): well under 1 ms.
//  - Needing a display (run under tools/onDisplay.sh; without one they report why they
//    skipped): BM_DrawInstances (200 instances of a 1,000-triangle mesh, one frame) within 1.2x
//    of BM_DrawPlainElements (the same arrays and texture through glDrawElements), with the
//    matrix pushes, texture binds and GL calls of a frame reported; BM_BillboardPictures (26 pictures of
//    128 x 128 at twice the size, in a framebuffer object) against BM_BillboardWindowReadBack
//    (the same pictures drawn in the window and read back from it).
// First: it expands the GL entry list before the call macros exist.
#include "glCallCounts.h"

#include "benchWindow.h"
#include "../tests/consoleStart.h"
#include "collision/rayInfo.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "math/mathInit.h"
#include "platform/glApi.h"
#include "platform/glBinding.h"
#include "platform/platformProcessor.h"
#include "platform/platformWindow.h"
#include "ts/tsLastDetail.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsThread.h"
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
const F32 Pi = 3.14159265f;
const F32 HalfPi = Pi / 2.0f;
const F32 TwoPi = Pi * 2.0f;

/// A benchmark shape the test-shape writer made, loaded once (after the processor's math
/// kernels are installed, as the game's start-up does); the benchmark skips without it.
TSShape* loadBenchShape(const char* name)
{
   startConsole();
   static const bool kernels = [] {
      Platform::initProcessor();
      Math::init(0);
      return true;
   }();
   (void)kernels;
   static std::vector<std::pair<std::string, std::unique_ptr<TSShape>>> loaded;
   for (auto& [file, shape] : loaded)
      if (file == name)
         return shape.get();
   FileStream in;
   std::unique_ptr<TSShape> shape;
   if (in.open((std::string(VELMAR_BENCH_SHAPES) + "/" + name).c_str(), FileStream::Read))
   {
      std::vector<U8> bytes(in.getStreamSize());
      in.read(U32(bytes.size()), bytes.data());
      shape.reset(new TSShape);
      if (!shape->read(bytes.data(), U32(bytes.size())))
         shape.reset();
   }
   loaded.emplace_back(name, std::move(shape));
   return loaded.back().second.get();
}

TSShape* benchShape(benchmark::State& state, const char* name)
{
   TSShape* shape = loadBenchShape(name);
   if (!shape)
      state.SkipWithError((std::string(name) + " did not load").c_str());
   return shape;
}

/// Instances of the shape, each with one thread of the first sequence at its own position.
std::vector<std::unique_ptr<TSShapeInstance>> instancesWithThread(TSShape* shape, U32 count)
{
   std::vector<std::unique_ptr<TSShapeInstance>> instances;
   for (U32 i = 0; i < count; i++)
   {
      instances.emplace_back(new TSShapeInstance(shape, false));
      instances.back()->setSequence(instances.back()->addThread(), 0, F32(i) / F32(count));
   }
   return instances;
}

/// The skeleton posed by "walk" and "wave", leaned by the blend "lean", with the walk thread
/// in a long transition to "run".
std::unique_ptr<TSShapeInstance> posedSkeleton(TSShape& shape)
{
   std::unique_ptr<TSShapeInstance> instance(new TSShapeInstance(&shape, false));
   TSThread* walk = instance->addThread();
   instance->setSequence(walk, shape.findSequenceByName("walk"), 0.2f);
   instance->setSequence(instance->addThread(), shape.findSequenceByName("wave"), 0.4f);
   instance->setSequence(instance->addThread(), shape.findSequenceByName("lean"), 0.6f);
   instance->transitionToSequence(walk, shape.findSequenceByName("run"), 0.0f, 10.0f, true);
   instance->animate();
   return instance;
}

void BM_AnimateSkeleton(benchmark::State& state)
{
   TSShape* shape = benchShape(state, "bench_skeleton.dts");
   if (!shape)
      return;
   std::unique_ptr<TSShapeInstance> instance = posedSkeleton(*shape);
   // Back and forth by a millisecond: every frame moves every thread, and the transition
   // never runs out.
   F32 step = 0.001f;
   for (auto _ : state)
   {
      instance->advanceTime(step);
      instance->animate();
      step = -step;
      benchmark::DoNotOptimize(instance->mNodeTransforms.address());
   }
   state.counters["nodes"] = F32(shape->nodes.size());
}
BENCHMARK(BM_AnimateSkeleton)->Unit(benchmark::kMicrosecond);

void BM_AnimateClean(benchmark::State& state)
{
   TSShape* shape = benchShape(state, "bench_skeleton.dts");
   if (!shape)
      return;
   std::unique_ptr<TSShapeInstance> instance = posedSkeleton(*shape);
   for (auto _ : state)
   {
      instance->animate();
      benchmark::DoNotOptimize(instance->mNodeTransforms.address());
   }
}
BENCHMARK(BM_AnimateClean)->Unit(benchmark::kNanosecond);

/// The plain way to pose the same skeleton: per node the keys slerped, the transition slerped
/// from the captured rotation, the blend's rotation multiplied in on the nodes it moves, the
/// translation lerped twice, the local matrix built and multiplied onto the parent's.
void BM_AnimatePlainLoop(benchmark::State& state)
{
   TSShape* shape = benchShape(state, "bench_skeleton.dts");
   if (!shape)
      return;
   struct Node
   {
      S32 parent;
      QuatF key1, key2, captured, blend1, blend2;
      Point3F tran1, tran2, capturedTran;
      bool blended;
   };
   std::vector<Node> nodes(shape->nodes.size());
   for (U32 n = 0; n < nodes.size(); n++)
   {
      const F32 a = 0.01f * F32(n);
      nodes[n].parent = shape->nodes[n].parentIndex;
      nodes[n].key1.set(Point3F(a, 0.1f, 0.2f));
      nodes[n].key2.set(Point3F(a + 0.1f, 0.15f, 0.2f));
      nodes[n].captured.set(Point3F(0.0f, a, 0.0f));
      nodes[n].blend1.set(Point3F(0.0f, 0.02f, 0.0f));
      nodes[n].blend2.set(Point3F(0.0f, 0.04f, 0.0f));
      nodes[n].tran1.set(0.0f, 0.5f, 0.1f);
      nodes[n].tran2.set(0.0f, 0.5f, 0.11f);
      nodes[n].capturedTran.set(0.0f, 0.5f, 0.1f);
      nodes[n].blended = n % 4 == 0;
   }
   std::vector<MatrixF> world(nodes.size());
   F32 t = 0.3f, step = 0.001f;
   for (auto _ : state)
   {
      t += step;
      step = -step;
      for (U32 n = 0; n < nodes.size(); n++)
      {
         const Node& node = nodes[n];
         QuatF keyed, rotation;
         keyed.slerp(node.key1, node.key2, t);
         rotation.slerp(node.captured, keyed, 0.25f);
         if (node.blended)
         {
            QuatF blend, product;
            blend.slerp(node.blend1, node.blend2, t);
            product.mul(rotation, blend);
            rotation = product;
         }
         Point3F tran = node.tran1 + (node.tran2 - node.tran1) * t;
         tran = node.capturedTran + (tran - node.capturedTran) * 0.25f;
         MatrixF local;
         rotation.setMatrix(&local);
         local.setPosition(tran);
         if (node.parent >= 0)
            world[n].mul(world[U32(node.parent)], local);
         else
            world[n] = local;
      }
      benchmark::DoNotOptimize(world.data());
   }
}
BENCHMARK(BM_AnimatePlainLoop)->Unit(benchmark::kMicrosecond);

void BM_AnimateCrowd(benchmark::State& state)
{
   TSShape* shape = benchShape(state, "bench_small.dts");
   if (!shape)
      return;
   const U32 count = 500;
   std::vector<std::unique_ptr<TSShapeInstance>> crowd = instancesWithThread(shape, count);
   for (auto _ : state)
      for (auto& instance : crowd)
      {
         instance->advanceTime(1.0f / 60.0f);
         instance->animate();
      }
   const F64 nodes = F64(count) * F64(shape->nodes.size());
   state.counters["seconds_per_node"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimateCrowd)->Unit(benchmark::kMillisecond);

/// The skeleton's skinned mesh; the benchmark skips without it.
TSSkinMesh* skeletonSkin(benchmark::State& state)
{
   TSShape* shape = benchShape(state, "bench_skeleton.dts");
   if (!shape)
      return nullptr;
   for (TSMesh* mesh : shape->meshes)
      if (mesh && mesh->getMeshType() == TSMesh::SkinMeshType)
         return static_cast<TSSkinMesh*>(mesh);
   state.SkipWithError("bench_skeleton.dts has no skin");
   return nullptr;
}

void BM_SkinMesh(benchmark::State& state)
{
   TSSkinMesh* skin = skeletonSkin(state);
   if (!skin)
      return;
   std::unique_ptr<TSShapeInstance> instance = posedSkeleton(*loadBenchShape("bench_skeleton.dts"));
   const TSSkinMesh::NodeTransforms pose(instance->mNodeTransforms.address(), instance->mNodeTransforms.size());
   for (auto _ : state)
   {
      skin->skin();
      benchmark::DoNotOptimize(TSSkinMesh::getSkinnedVerts().address());
   }
   state.counters["vertices"] = F32(skin->mInitialVerts.size());
   state.counters["weights"] = F32(skin->mWeight.size());
}
BENCHMARK(BM_SkinMesh)->Unit(benchmark::kMicrosecond);

/// The same weights through plain 3x4 matrices of floats.
void BM_SkinPlainLoop(benchmark::State& state)
{
   TSSkinMesh* skin = skeletonSkin(state);
   if (!skin)
      return;
   std::unique_ptr<TSShapeInstance> instance = posedSkeleton(*loadBenchShape("bench_skeleton.dts"));
   struct Mat34
   {
      F32 m[12];
   };
   const U32 bones = skin->mNodeIndex.size();
   const U32 count = skin->mInitialVerts.size();
   std::vector<Mat34> boneMatrices(bones);
   std::vector<F32> verts(count * 3), norms(count * 3);
   for (auto _ : state)
   {
      for (U32 b = 0; b < bones; b++)
      {
         MatrixF m;
         m.mul(instance->mNodeTransforms[U32(skin->mNodeIndex[b])], skin->mInitialTransforms[b]);
         for (U32 r = 0; r < 3; r++)
            for (U32 c = 0; c < 4; c++)
               boneMatrices[b].m[r * 4 + c] = m(r, c);
      }
      std::fill(verts.begin(), verts.end(), 0.0f);
      std::fill(norms.begin(), norms.end(), 0.0f);
      for (U32 i = 0; i < skin->mWeight.size(); i++)
      {
         const F32* m = boneMatrices[U32(skin->mBoneIndex[i])].m;
         const U32 v = U32(skin->mVertexIndex[i]);
         const Point3F& p = skin->mInitialVerts[v];
         const Point3F& n = skin->mInitialNorms[v];
         const F32 w = skin->mWeight[i];
         F32* out = &verts[v * 3];
         F32* outNormal = &norms[v * 3];
         for (U32 r = 0; r < 3; r++)
         {
            out[r] += (m[r * 4] * p.x + m[r * 4 + 1] * p.y + m[r * 4 + 2] * p.z + m[r * 4 + 3]) * w;
            outNormal[r] += (m[r * 4] * n.x + m[r * 4 + 1] * n.y + m[r * 4 + 2] * n.z) * w;
         }
      }
      for (U32 v = 0; v < count; v++)
      {
         F32* n = &norms[v * 3];
         const F32 inverse = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
         n[0] *= inverse;
         n[1] *= inverse;
         n[2] *= inverse;
      }
      benchmark::DoNotOptimize(verts.data());
      benchmark::DoNotOptimize(norms.data());
   }
}
BENCHMARK(BM_SkinPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_CastRayBoxes(benchmark::State& state)
{
   TSShape* shape = benchShape(state, "bench_box.dts");
   if (!shape)
      return;
   const S32 collision = shape->findDetailByName("Collision-1");
   const U32 count = 1000;
   std::vector<std::unique_ptr<TSShapeInstance>> boxes = instancesWithThread(shape, count);
   for (auto& box : boxes)
      box->animate(collision);
   U32 hits = 0;
   for (auto _ : state)
   {
      hits = 0;
      for (U32 i = 0; i < count; i++)
      {
         // Rays across the box at heights from below it to above it: about half hit.
         const F32 z = -2.0f + 4.0f * F32(i) / F32(count);
         RayInfo info;
         hits += boxes[i]->castRay(Point3F(-5.0f, 0.3f, z), Point3F(5.0f, -0.2f, z), &info, collision) ? 1 : 0;
      }
      benchmark::DoNotOptimize(hits);
   }
   state.counters["hits"] = F32(hits);
   state.counters["seconds_per_box"] =
      benchmark::Counter(F64(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CastRayBoxes)->Unit(benchmark::kMicrosecond);

void BM_ThreadAdvance(benchmark::State& state)
{
   TSShape* shape = benchShape(state, "bench_skeleton.dts");
   if (!shape)
      return;
   // 100 instances of 100 threads each, over the four sequences.
   std::vector<std::unique_ptr<TSShapeInstance>> instances;
   for (U32 i = 0; i < 100; i++)
   {
      instances.emplace_back(new TSShapeInstance(shape, false));
      for (U32 t = 0; t < 100; t++)
         instances.back()->setSequence(instances.back()->addThread(), S32(t % shape->sequences.size()),
                                       F32(t) / 100.0f);
   }
   for (auto _ : state)
      for (auto& instance : instances)
         instance->advanceTime(1.0f / 60.0f);
   state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ThreadAdvance)->Unit(benchmark::kMicrosecond);

// ---- on a display ----

const S32 WindowWidth = 800, WindowHeight = 600;

/// A hidden window of 800 x 600 with a current context, the binding table and its extensions,
/// textures uploading and the shape layer started.
bool haveContext()
{
   static bool ready = [] {
      startSim();
      if (!openBenchWindow(WindowWidth, WindowHeight))
         return false;
      ResourceManagerImpl::create();
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(WindowWidth, WindowHeight);
      TSShapeInstance::init();
      return true;
   }();
   return ready;
}

/// The window's view: 90 degrees, looking along +y from the origin, lit by one light.
void setView()
{
   glViewport(0, 0, WindowWidth, WindowHeight);
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   dglSetFrustum(-0.1f, 0.1f, -0.075f, 0.075f, 0.1f, 200.0f, false);
   glMatrixMode(GL_MODELVIEW);
   MatrixF camera(Point3F(0, 0, 0), Point3F(0, 0, 0));
   camera.inverse();
   dglLoadMatrix(camera);
   glEnable(GL_DEPTH_TEST);
   glEnable(GL_LIGHTING);
   glEnable(GL_LIGHT0);
   glClearColor(0, 0, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

/// The 200 places, a grid of 20 x 10 in front of the camera.
Point3F place(U32 i) { return Point3F(-19.0f + 2.0f * F32(i % 20), 25.0f, -9.0f + 2.0f * F32(i / 20)); }

/// A 64 x 64 texture of two colours, registered under the name the grid's material carries.
TextureHandle& gridTexture()
{
   static TextureHandle texture = [] {
      GBitmap* bitmap = new GBitmap(64, 64, false, GBitmap::RGB);
      for (U32 y = 0; y < 64; y++)
         for (U32 x = 0; x < 64; x++)
         {
            U8* p = bitmap->getAddress(S32(x), S32(y));
            p[0] = ((x / 8 + y / 8) & 1) ? 200 : 40;
            p[1] = 120;
            p[2] = U8(x * 4);
         }
      return TextureHandle("grid.png", bitmap, TexMesh, true);
   }();
   return texture;
}

void BM_DrawInstances(benchmark::State& state)
{
   if (!haveContext())
      return state.SkipWithError("no display");
   TSShape* shape = benchShape(state, "bench_mesh.dts");
   if (!shape)
      return;
   gridTexture();
   std::vector<std::unique_ptr<TSShapeInstance>> instances;
   for (U32 i = 0; i < 200; i++)
   {
      instances.emplace_back(new TSShapeInstance(shape, true));
      instances.back()->setCurrentDetail(0);
   }
   U64 frames = 0, pushes = 0, binds = 0, draws = 0, calls = 0;
   for (auto _ : state)
   {
      setView();
      const GLCallCounts counts;
      for (U32 i = 0; i < instances.size(); i++)
      {
         glPushMatrix();
         const Point3F at = place(i);
         glTranslatef(at.x, at.y, at.z);
         instances[i]->render();
         glPopMatrix();
      }
      glFinish();
      frames++;
      pushes += GLCallCounts::of(GLIndex_glPushMatrix);
      binds += GLCallCounts::of(GLIndex_glBindTexture);
      draws += GLCallCounts::of(GLIndex_glDrawElements);
      calls += GLCallCounts::total();
   }
   state.counters["draws_per_frame"] = F64(draws) / F64(frames);
   state.counters["pushes_per_frame"] = F64(pushes) / F64(frames);
   state.counters["binds_per_frame"] = F64(binds) / F64(frames);
   state.counters["gl_calls_per_frame"] = F64(calls) / F64(frames);
}
BENCHMARK(BM_DrawInstances)->Unit(benchmark::kMillisecond);

/// The same mesh arrays and texture drawn with nothing around them.
void BM_DrawPlainElements(benchmark::State& state)
{
   if (!haveContext())
      return state.SkipWithError("no display");
   TSShape* shape = benchShape(state, "bench_mesh.dts");
   if (!shape)
      return;
   const TSMesh* mesh = shape->meshes[0];
   std::vector<GLushort> indices;
   for (U32 i = 0; i < mesh->mIndices.size(); i++)
      indices.push_back(GLushort(mesh->mIndices[i]));
   const GLuint texture = gridTexture().getGLName();
   for (auto _ : state)
   {
      setView();
      // The state the shape's meshes draw in: textured, clockwise front faces culled.
      glEnable(GL_TEXTURE_2D);
      glEnable(GL_NORMALIZE);
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_NORMAL_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, mesh->mVerts.address());
      glNormalPointer(GL_FLOAT, 0, mesh->mNorms.address());
      glTexCoordPointer(2, GL_FLOAT, 0, mesh->mTVerts.address());
      for (U32 i = 0; i < 200; i++)
      {
         glPushMatrix();
         const Point3F at = place(i);
         glTranslatef(at.x, at.y, at.z);
         glBindTexture(GL_TEXTURE_2D, texture);
         glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
         glPopMatrix();
      }
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisableClientState(GL_NORMAL_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
      glFrontFace(GL_CCW);
      glDisable(GL_CULL_FACE);
      glDisable(GL_NORMALIZE);
      glDisable(GL_TEXTURE_2D);
      glFinish();
   }
}
BENCHMARK(BM_DrawPlainElements)->Unit(benchmark::kMillisecond);

/// The camera of picture i of 8 equator views x 3 polar steps plus the two poles.
MatrixF pictureCamera(U32 i)
{
   const F32 polarAngle = 0.4f;
   if (i >= 24)
      return TSLastDetail::pictureCamera(0.0f, i == 24 ? HalfPi : -HalfPi);
   const F32 z = F32(i / 3) * TwoPi / 8.0f - Pi;
   const F32 x = -HalfPi + polarAngle + F32(i % 3) * (HalfPi - polarAngle);
   return TSLastDetail::pictureCamera(z, x);
}

void BM_BillboardPictures(benchmark::State& state)
{
   if (!haveContext())
      return state.SkipWithError("no display");
   if (!gGLCaps.framebufferObjects)
      return state.SkipWithError("no framebuffer objects");
   TSShape* shape = benchShape(state, "bench_mesh.dts");
   if (!shape)
      return;
   gridTexture();
   TSShapeInstance instance(shape, true);
   for (auto _ : state)
   {
      const TSLastDetail billboard(&instance, 8, 1, 0.4f, true, 0, 128);
      benchmark::DoNotOptimize(billboard.getPicture(25));
   }
   state.counters["k"] = F32(TSLastDetail::chooseScale(128, 128, WindowWidth, WindowHeight, true));
}
BENCHMARK(BM_BillboardPictures)->Unit(benchmark::kMillisecond);

/// The same 26 pictures drawn in the window's back buffer on black and on white, read back
/// from it, combined, given their mips and registered as textures.
void BM_BillboardWindowReadBack(benchmark::State& state)
{
   if (!haveContext())
      return state.SkipWithError("no display");
   TSShape* shape = benchShape(state, "bench_mesh.dts");
   if (!shape)
      return;
   gridTexture();
   TSShapeInstance instance(shape, true);
   const U32 k = 2, size = 128 * k;
   std::vector<U8> black(size * size * 3), white(size * size * 3);
   for (auto _ : state)
   {
      std::vector<std::unique_ptr<TextureHandle>> pictures;
      for (U32 i = 0; i < 26; i++)
      {
         const F32 r = shape->radius;
         glViewport(0, 0, GLsizei(size), GLsizei(size));
         glMatrixMode(GL_PROJECTION);
         glLoadIdentity();
         dglSetFrustum(-r, r, -r, r, 1.0f, 20.0f * r, true);
         glMatrixMode(GL_MODELVIEW);
         MatrixF placed = pictureCamera(i);
         placed.setPosition(shape->center - placed.getColumn(1) * (10.0f * r));
         placed.inverse();
         dglLoadMatrix(placed);
         glDisable(GL_CULL_FACE);
         glDisable(GL_LIGHTING);
         glEnable(GL_DEPTH_TEST);
         glDepthFunc(GL_LEQUAL);
         for (U32 pass = 0; pass < 2; pass++)
         {
            const F32 c = pass ? 1.0f : 0.0f;
            glClearColor(c, c, c, c);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            instance.renderDetail(0, 0.0f);
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, GLsizei(size), GLsizei(size), GL_RGB, GL_UNSIGNED_BYTE,
                         pass ? white.data() : black.data());
         }
         GBitmap* picture = TSLastDetail::combinePictures(black.data(), white.data(), 128, 128, k, true);
         picture->extrudeMipLevels();
         pictures.emplace_back(new TextureHandle(TextureManager::registerTexture(nullptr, picture, true)));
      }
      benchmark::DoNotOptimize(pictures.back().get());
   }
}
BENCHMARK(BM_BillboardWindowReadBack)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
