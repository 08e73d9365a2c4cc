// One-shot effects and marks on a client with a local connection to its own server.
// 100 explosions of 1,000 pieces of debris each (a small shape each) made in one frame, then one
// 32 ms frame of the 100,000 pieces (spin, gravity, one bounce ray each), with the allocations
// of a steady frame counted. 1,000 pieces moving over a floor, one bounce ray each a frame,
// against 1,000 bare Container::castRay calls of the same segments. 16,384 decals aged and
// drawn in one frame (on llvmpipe) against one pass over the records and one glDrawElements of
// the same quads.
// Targets: the moving pieces within 1.2x of the bare rays; the explosions' figures and the
// decals' ratio to the single draw reported.
#include "benchGameWorld.h"
#include "benchWindow.h"
#include "console/simSet.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/effectGenerators.h"
#include "game/fx/debris.h"
#include "game/fx/explosion.h"
#include "game/gameConnection.h"
#include "game/main.h"
#include "game/processList.h"
#include "platform/glApi.h"
#include "platform/memoryManager.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "sim/decalManager.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
const std::string ShapeDir = VELMAR_TEST_SHAPES;
const U32 FrameMs = 32;

/// A floor the pieces' rays hit: a client box of the interior type whose top is z = 0.
class ClientFloor : public TestBox
{
public:
   ClientFloor() : TestBox(Box3F(-2000, -2000, -2, 2000, 2000, 0), InteriorObjectType) { mNetFlags |= IsGhost; }
};

/// The shape world, the effect generators, a local connection to this program's server and the
/// client's floor, once.
void startWorld()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   startShapeWorld(ShapeDir);
   EffectGenerators::create();
   (new SimGroup)->registerObject("ClientMissionCleanup");
   GameConnection* client = new GameConnection;
   if (!client->registerObject() || client->connectLocal()[0] != '\0')
      std::abort();
   static_cast<GameConnection*>(client->getRemoteConnection())->activateGhosting();
   (new ClientFloor)->registerObject();
   Con::evaluate("datablock DebrisData(BenchPiece) { shapeFile = \"shapes/crate.dts\"; lifetime = 1000;"
                 " numBounces = 10000; elasticity = 0.5; friction = 0.2; minSpinSpeed = 100; maxSpinSpeed = 300; };"
                 "datablock ExplosionData(BenchBlast) { debris = BenchPiece; debrisNum = 1000;"
                 " debrisThetaMax = 90; debrisVelocity = 10; lifetimeMS = 1000000; };");
}

/// A datablock made ready as a client's preload makes it.
template <class T> T* clientData(const char* name)
{
   T* data = nullptr;
   char error[256] = "";
   if (!Sim::findObject(name, data) || !data->preload(false, error))
      std::abort();
   return data;
}

void clientFrame()
{
   gClientProcessList.advanceClientTime(FrameMs);
}

/// Deletes every effect of the class in the client's connection.
template <class T> void deleteAll()
{
   std::vector<T*> found;
   for (SimObject* member : *GameConnection::getServerConnection())
      if (T* object = dynamic_cast<T*>(member))
         found.push_back(object);
   for (T* object : found)
      object->deleteObject();
}

U32 countInConnection()
{
   U32 count = 0;
   for (SimObject* member : *GameConnection::getServerConnection())
      count += dynamic_cast<Debris*>(member) != nullptr;
   return count;
}

std::vector<Explosion*> explodeHundred(ExplosionData* data)
{
   std::vector<Explosion*> made;
   for (U32 i = 0; i < 100; i++)
   {
      const Point3F at(F32(i % 10) * 40.0f, F32(i / 10) * 40.0f, 20.0f);
      Explosion* explosion = new Explosion;
      explosion->setDataBlock(data);
      MatrixF transform(true);
      transform.setPosition(at);
      explosion->setTransform(transform);
      explosion->setInitialState(at, Point3F(0, 0, 1), 1.0f);
      if (!explosion->registerObject())
         std::abort();
      made.push_back(explosion);
   }
   return made;
}

void reportAllocations(benchmark::State& state, U64 before)
{
   state.counters["allocations"] = double(MemoryManager::engine().getBlocksAllocated() - before);
}

void BM_HundredExplosionsOfAThousandPiecesMade(benchmark::State& state)
{
   startWorld();
   ExplosionData* blast = clientData<ExplosionData>("BenchBlast");
   U32 pieces = 0;
   for (auto _ : state)
   {
      explodeHundred(blast);
      state.PauseTiming();
      pieces = countInConnection();
      deleteAll<Debris>();
      deleteAll<Explosion>();
      state.ResumeTiming();
   }
   state.counters["pieces"] = pieces;
   state.SetItemsProcessed(S64(state.iterations()) * pieces);
}
BENCHMARK(BM_HundredExplosionsOfAThousandPiecesMade)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FrameOfAHundredThousandPieces(benchmark::State& state)
{
   startWorld();
   explodeHundred(clientData<ExplosionData>("BenchBlast"));
   clientFrame();
   const U64 before = MemoryManager::engine().getBlocksAllocated();
   for (auto _ : state)
      clientFrame();
   reportAllocations(state, before);
   state.counters["pieces"] = countInConnection();
   state.SetItemsProcessed(S64(state.iterations()) * countInConnection());
   deleteAll<Debris>();
   deleteAll<Explosion>();
}
BENCHMARK(BM_FrameOfAHundredThousandPieces)->Unit(benchmark::kMillisecond);

// ---- Bounce rays -------------------------------------------------------------------------------

const U32 MovingPieces = 1000;

/// Where piece i starts and how it moves: sideways half a unit over the floor, so that every
/// frame's ray is cast and none hits.
Point3F pieceStart(U32 i)
{
   return Point3F(F32(i % 40) * 50.0f - 1000.0f, F32(i / 40) * 50.0f - 600.0f, 0.5f + benchUnit(i));
}
Point3F pieceVelocity(U32 i)
{
   return Point3F(3.0f + benchUnit(i + 7), 2.0f * benchUnit(i + 11) - 1.0f, 0.0f);
}

void BM_ThousandMovingPieces(benchmark::State& state)
{
   startWorld();
   Con::evaluate("datablock DebrisData(BenchGlider) { lifetime = 1000; gravModifier = 0; };");
   DebrisData* glider = clientData<DebrisData>("BenchGlider");
   std::vector<Debris*> pieces;
   for (U32 i = 0; i < MovingPieces; i++)
   {
      Debris* piece = new Debris;
      piece->setDataBlock(glider);
      piece->init(pieceStart(i), pieceVelocity(i));
      if (!piece->registerObject())
         std::abort();
      pieces.push_back(piece);
   }
   // Without gravity every ray runs sideways; each frame starts the pieces where they began.
   for (auto _ : state)
   {
      for (Debris* piece : pieces)
         piece->advanceTime(FrameMs / 1000.0f);
      state.PauseTiming();
      for (U32 i = 0; i < MovingPieces; i++)
      {
         MatrixF transform(true);
         transform.setPosition(pieceStart(i));
         pieces[i]->setRenderTransform(transform);
      }
      state.ResumeTiming();
   }
   for (Debris* piece : pieces)
      piece->deleteObject();
   state.SetItemsProcessed(S64(state.iterations()) * MovingPieces);
}
BENCHMARK(BM_ThousandMovingPieces)->Unit(benchmark::kMicrosecond);

void BM_ThousandBareRays(benchmark::State& state)
{
   startWorld();
   const F32 seconds = FrameMs / 1000.0f;
   for (auto _ : state)
      for (U32 i = 0; i < MovingPieces; i++)
      {
         const Point3F start = pieceStart(i);
         RayInfo hit;
         benchmark::DoNotOptimize(gClientContainer.castRay(start, start + pieceVelocity(i) * seconds,
                                                           TerrainObjectType | InteriorObjectType | WaterObjectType, &hit));
      }
   state.SetItemsProcessed(S64(state.iterations()) * MovingPieces);
}
BENCHMARK(BM_ThousandBareRays)->Unit(benchmark::kMicrosecond);

// ---- Decals ------------------------------------------------------------------------------------

const S32 WindowWidth = 800, WindowHeight = 600;
const U32 DecalCount = 16384;

bool haveContext()
{
   static bool sReady = [] {
      startWorld();
      if (!openBenchWindow(WindowWidth, WindowHeight))
         return false;
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(WindowWidth, WindowHeight);
      return true;
   }();
   return sReady;
}

/// An 8 x 8 white texture.
TextureHandle whiteTexture()
{
   GBitmap* bitmap = new GBitmap(8, 8);
   for (U32 i = 0; i < 8 * 8 * 3; i++)
      bitmap->getWritableBits()[i] = 255;
   return TextureHandle("benchDecalWhite", bitmap, TexRegistered);
}

/// A camera 60 units over the floor looking straight down over the whole window.
std::unique_ptr<SceneState> cameraState()
{
   MatrixF worldToCamera(Point3F(-M_PI_F / 2.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 60.0f));
   worldToCamera.inverse();
   glMatrixMode(GL_MODELVIEW);
   dglLoadMatrix(worldToCamera);
   return std::make_unique<SceneState>(nullptr, 1, -0.1, 0.1, -0.075, 0.075, 0.1, 1000.0,
                                       RectI(0, 0, WindowWidth, WindowHeight), Point3F(0, 0, 60), worldToCamera, 900,
                                       1000, ColorF(0, 0, 0, 1), 0, nullptr, TextureHandle(), 1.0f);
}

/// Where decal i lies: a grid of 128 x 128 over 64 units of floor.
Point3F decalAt(U32 i)
{
   return Point3F(F32(i % 128) * 0.5f - 32.0f, F32(i / 128) * 0.5f - 32.0f, 0.0f);
}

void BM_SixteenThousandDecalsAgedAndDrawn(benchmark::State& state)
{
   if (!haveContext())
   {
      state.SkipWithError("no display");
      return;
   }
   Con::evaluate("$pref::Decal::maxNumDecals = 16384;"
                 "datablock DecalData(BenchScorch) { sizeX = 0.2; sizeY = 0.2; LifeSpan = 100000000; textureName = \"none\"; };");
   DecalData* scorch = nullptr;
   Sim::findObject("BenchScorch", scorch);
   scorch->texture = whiteTexture();
   DecalManager decals;
   for (U32 i = 0; i < DecalCount; i++)
      decals.addDecal(decalAt(i), Point3F(0, 0, 1), scorch);
   std::unique_ptr<SceneState> scene = cameraState();
   decals.ageDecals();
   for (auto _ : state)
   {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      decals.ageDecals();
      decals.renderObject(scene.get(), nullptr);
      glFinish();
   }
   state.counters["decals"] = decals.getDecals().size();
   state.counters["batches"] = decals.getLastBatchCount();
   state.SetItemsProcessed(S64(state.iterations()) * DecalCount);
}
BENCHMARK(BM_SixteenThousandDecalsAgedAndDrawn)->Unit(benchmark::kMillisecond);

/// One pass reading every record, then the same quads from one prepared array in one call.
void BM_OnePassAndOneDrawOfTheSameQuads(benchmark::State& state)
{
   if (!haveContext())
   {
      state.SkipWithError("no display");
      return;
   }
   const TextureHandle white = whiteTexture();
   std::vector<DecalRecord> records(DecalCount);
   std::vector<DecalVertex> vertices;
   std::vector<U32> indices;
   for (U32 i = 0; i < DecalCount; i++)
   {
      const Point3F at = decalAt(i);
      const F32 corner[4][2] = {{0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}, {-0.2f, -0.2f}};
      const U32 first = U32(vertices.size());
      for (U32 c = 0; c < 4; c++)
      {
         records[i].corners[c].set(at.x + corner[c][0], at.y + corner[c][1], 0.008f);
         vertices.push_back({records[i].corners[c].x, records[i].corners[c].y, 0.008f, F32(c >= 2), F32(c == 1 || c == 2),
                             {255, 255, 255, 255}});
      }
      for (const U32 k : {0u, 1u, 2u, 2u, 3u, 0u})
         indices.push_back(first + k);
   }
   std::unique_ptr<SceneState> scene = cameraState();
   for (auto _ : state)
   {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      F32 sum = 0.0f;
      for (const DecalRecord& record : records)
         sum += record.alpha + record.corners[0].x;
      benchmark::DoNotOptimize(sum);
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      scene->setupBaseProjection();
      glMatrixMode(GL_MODELVIEW);
      glEnable(GL_TEXTURE_2D);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glBindTexture(GL_TEXTURE_2D, white.getGLName());
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      glVertexPointer(3, GL_FLOAT, sizeof(DecalVertex), &vertices[0].x);
      glTexCoordPointer(2, GL_FLOAT, sizeof(DecalVertex), &vertices[0].u);
      glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(DecalVertex), vertices[0].color);
      glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.data());
      glDisableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisable(GL_BLEND);
      glDisable(GL_TEXTURE_2D);
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      glFinish();
   }
   state.SetItemsProcessed(S64(state.iterations()) * DecalCount);
}
BENCHMARK(BM_OnePassAndOneDrawOfTheSameQuads)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
