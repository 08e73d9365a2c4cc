// Interior rendering, on the generated interiors of bench/interior/README.md. Targets: the
// frame's surface list of a 20,000-surface, 64-zone interior seen down its whole chain of
// portals under a millisecond; the zone rectangles of a 64-zone chain and of a 16-zone grid
// (where many portal paths lead to each zone) under half a millisecond. With a display (run
// under xvfb-run), frames drawn by the client scene in a window: the draw calls of a frame
// beside their lower bound, the number of (texture, light map) runs in the drawn order, and the
// frame's time beside the floor of one glDrawElements of the same triangles and beside the GL
// cost of one glDrawElements per run with its texture switches; 100 placed
// instances of a 1,014-surface interior beside 100 times one; and a dynamic light that stays
// where it is (its surfaces come from the light cache) beside one that moves every frame (the
// surfaces in its box are searched again); and one light update period of an animated light
// whose 256 rectangles go up one by one beside whole light-map uploads (should win by the area
// ratio, 256); and one view drawn through the shader kit's materials beside the same view on the
// fixed-function units (expected 2 to 5 times their cost on the software rasteriser). Without a
// display those report why they skipped.
#include "benchWindow.h"
#include "../tests/consoleStart.h"
#include "../tests/sceneGraph/sceneGLRecorder.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorResource.h"
#include "Lumenforge/lfInterior.h"
#include "Lumenforge/shaderKit.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/sceneLighting.h"
#include "platform/glApi.h"
#include "platform/glOutline.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "sim/netStringTable.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{
// The resource manager takes mods below the working directory: the benchmarks run in the
// folder's parent with the folder as their one mod.
const std::string BenchDir = "interior";

/// The console, the simulation and a resource manager that reads interiors and pictures from
/// the benchmark folder, once.
void startResources()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   if (chdir(VELMAR_BENCH_DIF "/..") != 0)
      std::abort();
   startSim();
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".dif", InteriorResource::create);
   ResourceManager->registerExtension(".png", constructBitmapPNG);
   const char* mods[] = {BenchDir.c_str()};
   ResourceManager->setModPaths(1, mods);
   TextureManager::create();
}

/// Detail level 0 of a benchmark interior, loaded and prepared once.
Interior& prepared(const char* name)
{
   static std::vector<std::pair<std::string, std::unique_ptr<InteriorResource>>> loaded;
   startResources();
   for (auto& [file, resource] : loaded)
      if (file == name)
         return *resource->getDetailLevel(0);
   std::ifstream in(BenchDir + "/" + name + ".dif", std::ios::binary);
   std::stringstream bytes;
   bytes << in.rdbuf();
   const std::string data = bytes.str();
   MemStream stream(U32(data.size()), const_cast<char*>(data.data()), true, false);
   std::unique_ptr<InteriorResource> resource(static_cast<InteriorResource*>(InteriorResource::create(stream)));
   if (!resource || !resource->getDetailLevel(0)->prepForRender(BenchDir.c_str()))
      std::abort();
   loaded.emplace_back(name, std::move(resource));
   return *loaded.back().second->getDetailLevel(0);
}

/// A scene state of a camera at the point looking along +y turned by yaw about z, with a 90
/// degree frustum over a 64 x 64 viewport and zones enough for every interior here.
std::unique_ptr<SceneState> stateAt(const Point3F& camera, F32 yaw = 0)
{
   MatrixF cameraToWorld(Point3F(0, 0, yaw));
   cameraToWorld.setPosition(camera);
   MatrixF worldToCamera = cameraToWorld;
   worldToCamera.inverse();
   glMatrixMode(GL_MODELVIEW);
   dglLoadMatrix(worldToCamera);
   return std::make_unique<SceneState>(nullptr, 80, -0.1, 0.1, -0.1, 0.1, 0.1, 1000.0, RectI(0, 0, 64, 64), camera,
                                       worldToCamera, 900, 1000, ColorF(0, 0, 0, 1), 0, nullptr, TextureHandle(),
                                       1.0f);
}

void BM_SetupRenderLists(benchmark::State& state)
{
   Interior& interior = prepared("benchZoneChain");
   SceneGLRecorder gl;
   gl.install();
   const Point3F camera(0, -6, 2);
   std::unique_ptr<SceneState> scene = stateAt(camera);
   // Every zone of the chain renders, as the rectangles through its holes give it.
   interior.setupRenderState(scene.get(), 0, interior.getZoneForPoint(camera), 1, MatrixF(true), Point3F(1, 1, 1), true,
                             false, false);
   Interior::RenderInfo info;
   info.state = scene.get();
   info.baseZone = 1;
   for (auto _ : state)
   {
      interior.setupRenderLists(info, scene.get(), camera, Point3F(0, 1, 0), Point3F(0, 0, 1), 0, Point3F(1, 1, 1));
      benchmark::DoNotOptimize(Interior::smRenderState.surfaceCount);
      FrameAllocator::setWaterMark(0);
   }
   state.counters["surfaces"] = F64(interior.mSurfaces.size());
   state.counters["listed"] = F64(Interior::smRenderState.surfaceCount);
   SceneGLRecorder::uninstall();
}
BENCHMARK(BM_SetupRenderLists)->Unit(benchmark::kMicrosecond);

/// The zone rectangles of the interior from the camera, each iteration a whole render set-up.
void prepZoneRects(benchmark::State& state, const char* name, const Point3F& camera, F32 yaw)
{
   Interior& interior = prepared(name);
   SceneGLRecorder gl;
   gl.install();
   std::unique_ptr<SceneState> scene = stateAt(camera, yaw);
   const S32 start = interior.getZoneForPoint(camera);
   for (auto _ : state)
   {
      interior.setupRenderState(scene.get(), 0, start, 1, MatrixF(true), Point3F(1, 1, 1), true, false, false);
      gl.log.clear();
   }
   U32 rendered = 0;
   for (const Interior::PortalRenderInfo& info : Interior::smRenderState.portalInfo)
      rendered += info.render ? 1 : 0;
   state.counters["zones"] = F64(interior.getNumZones());
   state.counters["rendered"] = F64(rendered);
   state.counters["visits"] = F64(Interior::smRenderState.zoneVisits);
   SceneGLRecorder::uninstall();
}

void BM_PrepZoneRectsChain64(benchmark::State& state)
{
   prepZoneRects(state, "benchPortalChain", Point3F(0, -6, 2), 0);
}
BENCHMARK(BM_PrepZoneRectsChain64)->Unit(benchmark::kMicrosecond);

void BM_PrepZoneRectsGrid16(benchmark::State& state)
{
   // In the corner room, looking diagonally across the grid.
   prepZoneRects(state, "benchPortalGrid", Point3F(2, 2, 2), 0.7853982f);
}
BENCHMARK(BM_PrepZoneRectsGrid16)->Unit(benchmark::kMicrosecond);

// ---- Frames in a window ----------------------------------------------------------------------

const S32 ViewSize = 256;

/// A light of the client's frame that the light manager asks for its record.
class BenchLight : public SimObject
{
public:
   LightRecord record;
   void registerLights(LightManager* manager, bool) override { manager->addLight(&record); }
};

/// The client world: a hidden window with a current context, both scene graphs, and a local
/// connection whose server ghosts what the benchmarks place. False without a display.
class World
{
public:
   static World* get()
   {
      static World* world = nullptr;
      static bool tried = false;
      if (!tried)
      {
         tried = true;
         World* made = new World;
         if (made->start())
            world = made;
      }
      return world;
   }

   /// Places the interior at each position and ghosts them; answers the ghosts.
   std::vector<InteriorInstance*> place(const char* name, const std::vector<Point3F>& positions)
   {
      std::vector<InteriorInstance*> servers;
      for (const Point3F& position : positions)
      {
         InteriorInstance* interior = new InteriorInstance;
         interior->setDataField(StringTable->insert("interiorFile"), nullptr, (BenchDir + "/" + name + ".dif").c_str());
         MatrixF placement(true);
         placement.setPosition(position);
         interior->setTransform(placement);
         if (!interior->registerObject())
            std::abort();
         Sim::getRootGroup()->addObject(interior);
         servers.push_back(interior);
      }
      // A packet carries a few initial updates: exchange until every ghost is there.
      std::vector<InteriorInstance*> ghosts;
      for (U32 round = 0; round < 200 && ghosts.size() < servers.size(); round++)
      {
         exchange(2);
         ghosts.clear();
         for (InteriorInstance* server : servers)
            if (InteriorInstance* ghost = ghostOf(server))
               ghosts.push_back(ghost);
      }
      if (ghosts.size() < servers.size())
         std::abort();
      SceneLighting::lightScene(nullptr, 0);
      mPlaced.insert(mPlaced.end(), servers.begin(), servers.end());
      return ghosts;
   }

   /// Gives the server object of a placed ghost its scale, and the ghost with it.
   void setScale(InteriorInstance* ghost, const Point3F& scale)
   {
      for (SimObjectPtr<InteriorInstance>& object : mPlaced)
         if (object && ghostOf(object) == ghost)
            object->setScale(scale);
      exchange(4);
   }

   /// Switches the first triggerable light of every placed instance on, on both sides.
   void activateFirstLight()
   {
      for (SimObjectPtr<InteriorInstance>& object : mPlaced)
         if (object)
            object->activateLightByIndex(0, 0);
      exchange(4);
   }

   /// Deletes what the benchmarks placed, on both sides.
   void clear()
   {
      for (SimObjectPtr<InteriorInstance>& object : mPlaced)
         if (object)
            object->deleteObject();
      mPlaced.clear();
      exchange(4);
   }

   /// One frame of the client scene from the camera (looking along +y), finished.
   static void render(const Point3F& camera)
   {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      setCamera(camera);
      gClientSceneGraph->renderScene();
      glFinish();
   }

   static void setCamera(const Point3F& camera)
   {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      dglSetViewport(RectI(0, 0, ViewSize, ViewSize));
      dglSetFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 1000);
      glMatrixMode(GL_MODELVIEW);
      MatrixF worldToCamera(true);
      worldToCamera.setPosition(-camera);
      dglLoadMatrix(worldToCamera);
   }

private:
   bool start()
   {
      startResources();
      if (!openBenchWindow(ViewSize, ViewSize))
         return false;
      Platform::setWindowSize(ViewSize, ViewSize);
      TextureManager::resurrect();
      NetStringTable::create();
      MoveManager::init();
      SceneGraphWorld::create();
      // Every instance of the widest benchmark lies inside the visible distance.
      gClientSceneGraph->setVisibleDistance(2000);
      gClientSceneGraph->setFogDistance(2000);
      Con::setVariable("$Pref::Server::Password", "");
      GameConnection* client = new GameConnection;
      if (!client->registerObject())
         return false;
      mClient = client;
      if (client->connectLocal()[0])
         return false;
      mServer = static_cast<GameConnection*>(client->getRemoteConnection());
      mServer->activateGhosting();
      // The ghost-always phase ends before anything is placed.
      exchange(4);
      return true;
   }

   InteriorInstance* ghostOf(InteriorInstance* server)
   {
      const S32 index = mServer->getGhostIndex(server);
      return index < 0 ? nullptr : dynamic_cast<InteriorInstance*>(mClient->resolveGhost(index));
   }

   void exchange(U32 count)
   {
      for (U32 i = 0; i < count; i++)
      {
         NetObject::collectDirtyMasks();
         mServer->checkPacketSend(true);
         mClient->checkPacketSend(true);
      }
   }

   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
   std::vector<SimObjectPtr<InteriorInstance>> mPlaced;
};

/// The client world, or null with the benchmark skipped when there is no display.
World* worldOrSkip(benchmark::State& state)
{
   World* world = World::get();
   if (!world)
      state.SkipWithError("no display");
   return world;
}

/// The runs of equal (texture, light map) in the drawn order of the last render list: the
/// fewest draw calls that can draw it.
U32 runsOfLastList(const Interior& interior)
{
   const Interior::RenderState& rs = Interior::smRenderState;
   U32 runs = 0;
   U32 lastTexture = ~0u, lastLightMap = ~0u;
   for (U32 i = 0; i < rs.surfaceCount; i++)
   {
      const U32 surface = rs.surfaces[i];
      const U32 texture = interior.mSurfaces[surface].textureIndex;
      const U32 lightMap = interior.mNormalLMapIndices[surface];
      if (texture != lastTexture || lightMap != lastLightMap)
         runs++;
      lastTexture = texture;
      lastLightMap = lightMap;
   }
   return runs;
}

/// The triangles of the last render list as one index list over the interior's points.
std::vector<GLuint> trianglesOfLastList(const Interior& interior)
{
   const Interior::RenderState& rs = Interior::smRenderState;
   std::vector<GLuint> indices;
   for (U32 i = 0; i < rs.surfaceCount; i++)
   {
      const Interior::Surface& surface = interior.mSurfaces[rs.surfaces[i]];
      for (U32 k = 2; k < surface.windingCount; k++)
      {
         // Each winding is a strip: triangle k - 2 is its points k - 2, k - 1 and k.
         const U32* w = &interior.mWindings[surface.windingStart];
         indices.push_back(w[k - 2]);
         indices.push_back(w[k - 1]);
         indices.push_back(w[k]);
      }
   }
   return indices;
}

void BM_FrameOfRuns(benchmark::State& state)
{
   World* world = worldOrSkip(state);
   if (!world)
      return;
   InteriorInstance* ghost = world->place("benchRuns", {Point3F(0, 0, 0)})[0];
   const Point3F camera(0, -10, 0);
   GLOutline::enableMetrics(true);
   World::render(camera);
   const Interior& interior = *ghost->getDetailInterior(0);
   const U32 runs = runsOfLastList(interior);
   const U32 listed = Interior::smRenderState.surfaceCount;
   for (auto _ : state)
      World::render(camera);
   state.counters["drawCalls"] = F64(Con::getIntVariable("$OpenGL::primCount2"));
   state.counters["runs"] = F64(runs);
   state.counters["listed"] = F64(listed);
   state.counters["triangles"] = F64(Con::getIntVariable("$OpenGL::triCount2"));
   GLOutline::enableMetrics(false);
   world->clear();
}
BENCHMARK(BM_FrameOfRuns)->Unit(benchmark::kMicrosecond);

/// The floors of the frame above, drawing the same triangles straight through GL. Range 0: one
/// glDrawElements, untextured. Range 1: the GL cost of the runs alone, one glDrawElements per
/// run of eight surfaces with unit 0 and unit 1 each switching between two 8 x 8 textures as
/// the runs do.
void BM_FrameFloor(benchmark::State& state)
{
   World* world = worldOrSkip(state);
   if (!world)
      return;
   const bool perRun = state.range(0) != 0;
   InteriorInstance* ghost = world->place("benchRuns", {Point3F(0, 0, 0)})[0];
   const Point3F camera(0, -10, 0);
   World::render(camera);
   const Interior& interior = *ghost->getDetailInterior(0);
   const std::vector<GLuint> indices = trianglesOfLastList(interior);
   GLuint textures[4];
   glGenTextures(4, textures);
   std::vector<U8> texels(8 * 8 * 3, 200);
   for (GLuint name : textures)
   {
      glBindTexture(GL_TEXTURE_2D, name);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 8, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
   }
   const U32 run = perRun ? 8 * 3 : U32(indices.size()); // indices of one draw call
   for (auto _ : state)
   {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      World::setCamera(camera);
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(3, GL_FLOAT, sizeof(Interior::PointRecord), &interior.mPoints[0].point);
      glClientActiveTextureARB(GL_TEXTURE0_ARB);
      if (perRun)
      {
         glEnableClientState(GL_TEXTURE_COORD_ARRAY);
         glTexCoordPointer(2, GL_FLOAT, sizeof(Interior::PointRecord), &interior.mPoints[0].point);
         for (U32 unit = 0; unit < 2; unit++)
         {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glEnable(GL_TEXTURE_2D);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
         }
      }
      for (U32 start = 0, r = 0; start < indices.size(); start += run, r++)
      {
         if (perRun)
         {
            glActiveTextureARB(GL_TEXTURE0_ARB);
            glBindTexture(GL_TEXTURE_2D, textures[r % 2]);
            glActiveTextureARB(GL_TEXTURE1_ARB);
            glBindTexture(GL_TEXTURE_2D, textures[2 + (r / 2) % 2]);
         }
         glDrawElements(GL_TRIANGLES, GLsizei(getMin(run, U32(indices.size()) - start)), GL_UNSIGNED_INT,
                        indices.data() + start);
      }
      glDisable(GL_TEXTURE_2D);
      glActiveTextureARB(GL_TEXTURE0_ARB);
      glDisable(GL_TEXTURE_2D);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
      glFinish();
   }
   glDeleteTextures(4, textures);
   state.counters["drawCalls"] = F64((indices.size() + run - 1) / run);
   state.counters["triangles"] = F64(indices.size() / 3);
   world->clear();
}
BENCHMARK(BM_FrameFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// Frames of count instances of the 1,000-surface interior side by side, all in view.
void BM_FrameOfInstances(benchmark::State& state)
{
   World* world = worldOrSkip(state);
   if (!world)
      return;
   const S32 count = S32(state.range(0));
   std::vector<Point3F> positions;
   for (S32 i = 0; i < count; i++)
      positions.push_back(Point3F(F32(i % 10) * 55 - 275, F32(i / 10) * 55, 0));
   world->place("benchTown", positions);
   const Point3F camera(0, -350, 60);
   for (auto _ : state)
      World::render(camera);
   state.counters["instances"] = F64(count);
   world->clear();
}
BENCHMARK(BM_FrameOfInstances)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

/// Frames of the city with one dynamic point light among its buildings, reaching 30 units;
/// range 0 keeps it still, so the instance's light cache answers, range 1 moves it every frame.
void BM_FrameWithDynamicLight(benchmark::State& state)
{
   World* world = worldOrSkip(state);
   if (!world)
      return;
   world->place("benchCity", {Point3F(0, 0, 0)});
   BenchLight* light = new BenchLight;
   light->record.type = LightRecord::Point;
   light->record.colour = ColorF(1, 0, 0, 1);
   light->record.radius = 30;
   light->record.position.set(25, 20, 1);
   if (!light->registerObject())
      std::abort();
   Sim::getLightSet()->addObject(light);
   const bool moving = state.range(0) != 0;
   const Point3F camera(25, -10, 3);
   U32 frame = 0;
   for (auto _ : state)
   {
      if (moving)
      {
         light->record.position.x = (frame & 1) ? 25.5f : 25.0f;
         light->record.changeStamp++;
      }
      World::render(camera);
      frame++;
   }
   light->deleteObject();
   world->clear();
}
BENCHMARK(BM_FrameWithDynamicLight)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// Frames of the town of BM_FrameOfInstances with a 256-unit mirror (alpha 0) standing behind
/// it and facing the camera: arg 1 puts the mirror in view, so each frame also traverses and
/// draws the scene reflected in it; arg 0 puts it behind the camera, where it makes no image.
/// The difference is the extra traversal of a visible mirror.
void BM_FrameWithMirror(benchmark::State& state)
{
   World* world = worldOrSkip(state);
   if (!world)
      return;
   world->place("benchTown", {Point3F(0, 0, 0)});
   const bool visible = state.range(0) != 0;
   InteriorInstance* mirror = world->place("benchMirror", {Point3F(0, visible ? 150 : -1000, 60)})[0];
   world->setScale(mirror, Point3F(4, 1, 4));
   const Point3F camera(0, -350, 60);
   for (auto _ : state)
      World::render(camera);
   // What the centre of the view shows: the reflected town or the fog behind it, with the
   // mirror in view; the town's own walls or the clear colour without.
   U8 centre[3] = {};
   glReadPixels(ViewSize / 2, ViewSize / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
   state.counters["mirrorVisible"] = visible ? 1 : 0;
   state.counters["centreRGB"] = F64(centre[0] << 16 | centre[1] << 8 | centre[2]);
   world->clear();
}
BENCHMARK(BM_FrameWithMirror)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// One light update period of an animated light over 256 quads, each lighting a 16 x 16
/// rectangle of one 256 x 256 light map: the light advances by 66 ms (its colour changes, so
/// every rectangle is merged again) and the frame draws. Arg 0 uploads each rectangle by
/// itself; arg 1 ($pref::OpenGL::disableSubImage) uploads the whole light map for each, 256
/// times the texels.
void BM_AnimatedLightPeriod(benchmark::State& state)
{
   World* world = worldOrSkip(state);
   if (!world)
      return;
   InteriorInstance* ghost = world->place("benchLights", {Point3F(0, 0, 0)})[0];
   world->activateFirstLight();
   const bool whole = state.range(0) != 0;
   Con::setBoolVariable("$pref::OpenGL::disableSubImage", whole);
   const Point3F camera(0, -12, 0);
   for (auto _ : state)
   {
      ghost->advanceAllLights(66);
      World::render(camera);
   }
   Con::setBoolVariable("$pref::OpenGL::disableSubImage", false);
   state.counters["rectangles"] = 256;
   world->clear();
}
BENCHMARK(BM_AnimatedLightPeriod)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// The shader kit started over the window once, with the Shaders mod's programs and a copy of
/// benchRuns in "interior/lit" whose two textures have materials through the mod's interior
/// program (the plain benchRuns has none, so it keeps the fixed-function units: the mod's map
/// makers are taken away, so that no material is generated for it).
bool startMaterials()
{
   static bool started = false, ok = false;
   if (started)
      return ok;
   started = true;
   namespace fs = std::filesystem;
   const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
   fs::create_directories(BenchDir + "/lit");
   for (const char* file : {"benchRuns.dif", "white.png", "red.png"})
      fs::copy(BenchDir + "/" + file, BenchDir + "/lit/" + file, options);
   fs::copy(VELMAR_SHADERS_MOD, "Shaders", options);
   const char* mods[] = {BenchDir.c_str(), "Shaders"};
   ResourceManager->setModPaths(2, mods);
   if (!initShaderKit())
      return false;
   std::ifstream main("Shaders/main.cs");
   std::string script((std::istreambuf_iterator<char>(main)), std::istreambuf_iterator<char>());
   for (const char* texture : {"white", "red"})
      script += std::string("new Material() { mapTo = \"interior/lit/") + texture +
                "\"; Shader20 = InteriorParallax20; textures[0] = \"Lightmap\"; textures[1] = \"interior/lit/" +
                texture + "\"; textures[2] = \"interior/lit/white\"; textures[3] = \"Fog\"; samplers[0] = "
                "\"LightMap\"; samplers[1] = \"BaseTexture\"; samplers[2] = \"NormalMap\"; samplers[3] = "
                "\"FogTexture\"; };";
   // Without the map makers the plain copy finds no material and generates none.
   script += "InteriorHeightMapMaterial.delete(); InteriorNormalMapMaterial.delete();";
   Con::evaluate(script.c_str());
   ok = true;
   return ok;
}

/// One view of benchRuns (1,000 surfaces, 125 runs) from the front. Arg 0: the fixed-function
/// units (light map times texture, doubled); arg 1: the same interior drawn through its
/// materials, one program bind per run, the four-component arrays and the frame on units 1, 2
/// and 4. Expect the material path at 2 to 5 times the fixed-function cost on the software
/// rasteriser.
void BM_FrameMaterialPath(benchmark::State& state)
{
   World* world = worldOrSkip(state);
   if (!world)
      return;
   if (!startMaterials())
   {
      state.SkipWithError("no shader kit");
      return;
   }
   const bool materials = state.range(0) != 0;
   InteriorInstance* ghost = world->place(materials ? "lit/benchRuns" : "benchRuns", {Point3F(0, 0, 0)})[0];
   const Point3F camera(0, -10, 0);
   World::render(camera);
   if (ghost->getDetailInterior(0)->mShaderData->isEnabled() != materials)
   {
      state.SkipWithError("the interior did not take the path asked for");
      world->clear();
      return;
   }
   for (auto _ : state)
      World::render(camera);
   state.counters["surfaces"] = F64(Interior::smRenderState.surfaceCount);
   world->clear();
}
BENCHMARK(BM_FrameMaterialPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
