/*
 * Lights a mission's terrain and interiors as a chain of simulation events, or restores the result
 * from a cache file. lightScene makes the pass object; light gathers proxies, names the cache file
 * and tries to read it before posting the first step. runStep carries out one step per event and
 * the steps post their successors: first vector lights on terrain, then the remaining work object
 * by object. Statics hold the running pass, its callback and its options, so one pass runs at a
 * time. Completion, termination and a false return from light go through endPass, which purges the
 * cache directory and runs the callback.
 */
#include "lightingSystem/sceneLighting.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "game/gameConnection.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "lightingSystem/interiorProxy.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfLightMap.h"
#include "lightingSystem/qfRelightFilter.h"
#include "lightingSystem/terrainProxy.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"
#include "terrain/terrData.h"
#include <algorithm>

SceneLighting* SceneLighting::smRunning = nullptr;
StringTableEntry SceneLighting::smCallback = nullptr;
U32 SceneLighting::smMissionCRC = 0xFFFFFFFF;
// Filled by the constructor and used to name, read and write the cache file, so a quality
// preference changed during a pass cannot mix two settings in one file.
PersistInfo::Options SceneLighting::smPassOptions;
bool SceneLighting::smVertexLightingAtStart = false;
void (*SceneLighting::smPaint)() = nullptr;

namespace
{
F32 sLightingProgress = 0.0f;
// Script sets this to stop a pass. It is tested when a step begins, so a stop waits for the step
// in progress, and lightScene clears it so that an old request does not end a new pass.
bool sTerminateLighting = false;
bool sVariablesBound = false;
/// Time a step 5 lights for before it hands on to the next event.
const U32 ObjectStepBudgetMs = 500;
const char* const DashesLine = "//-----------------------------------------------";

/// One step of a pass, run on the pass object when it falls due.
class qfSceneLightingProcessEvent : public SimEvent
{
public:
   qfSceneLightingProcessEvent(S32 lightIndex, S32 objectIndex, U32 step)
      : mLightIndex(lightIndex), mObjectIndex(objectIndex), mStep(step)
   {
   }
   void process(SimObject* object) override
   {
      // The cast holds because postStep, the one place that creates this event, posts it to the
      // pass itself.
      static_cast<SceneLighting*>(object)->runStep(mLightIndex, mObjectIndex, mStep);
   }

private:
   S32 mLightIndex;
   S32 mObjectIndex;
   U32 mStep;
};

F32 secondsSince(U32 startTick)
{
   // The subtraction is unsigned, so it survives a wrap of the tick counter: from 4294967290 to 4
   // is 10 ms, or 0.01 seconds.
   return F32(Platform::getRealMilliseconds() - startTick) / 1000.0f;
}
} // namespace

U32 SceneLighting::missionChunkCRC()
{
   // Mixing in the format version makes a new version change both the mission chunk's CRC and,
   // through makeCacheName, the file name. Were the version 3 and the mission CRC 0x10, the result
   // would be 0x13.
   return U32(PersistInfo::Version) ^ smMissionCRC;
}

// ---------------------------------------------------------------------------------------------
// Proxies

SceneLighting::ObjectProxy::ObjectProxy(SceneObject* object) : mObject(object) {}

SceneLighting::ObjectProxy::~ObjectProxy() {}

bool SceneLighting::ObjectProxy::validate()
{
   mChunkCRC = computeValidationCrc();
   // Zero stands for failure, so gatherObjects skips an object whose CRC comes out as 0.
   return mChunkCRC != 0;
}

bool SceneLighting::ObjectProxy::restoreFromChunk(PersistInfo::PersistChunk& chunk)
{
   mChunkCRC = chunk.mChunkCRC;
   return true;
}

bool SceneLighting::ObjectProxy::storeToChunk(PersistInfo::PersistChunk& chunk)
{
   chunk.mChunkCRC = mChunkCRC;
   return true;
}

// ---------------------------------------------------------------------------------------------
// The pass object

SceneLighting::SceneLighting()
{
   // A negative quality is raised to 0 before the conversion; -1 would otherwise become 4294967295
   // and select the "-raw" cache name.
   smPassOptions.quality = U32(getMax(LightManager::getLightingProfileQuality(), 0));
   smPassOptions.vertexLighting = InteriorInstance::smVertexLighting;
   // Kept apart from the live setting so that finishPass can tell whether vertex lighting was
   // switched while the pass ran.
   smVertexLightingAtStart = InteriorInstance::smVertexLighting;
   if (!sVariablesBound)
   {
      sVariablesBound = true;
      Con::addVariable("SceneLighting::lightingProgress", TypeF32, &sLightingProgress);
      Con::addVariable("SceneLighting::terminateLighting", TypeBool, &sTerminateLighting);
   }
}

SceneLighting::~SceneLighting()
{
   for (ObjectProxy* proxy : mSceneObjects)
      delete proxy;
}

void SceneLighting::onRemove()
{
   // A pass can be removed after another has taken its place, for example when its callback
   // started one. The test keeps the old pass from clearing the new one's pointer.
   if (smRunning == this)
      smRunning = nullptr;
   sLightingProgress = 0.0f;
   Parent::onRemove();
}

bool SceneLighting::lightScene(StringTableEntry callback, U32 mode)
{
   if (smRunning)
   {
      // A running pass uploads its light maps when it ends; textures coming back meanwhile
      // need nothing more.
      if (mode & CacheOnly)
         return false;
      Con::errorf("SceneLighting:: forcing restart of lighting!");
      // The old pass is deleted without finishPass, so its callback does not run and it writes no
      // cache file. This happens before the new pass is built, whose constructor overwrites the
      // shared options.
      SceneLighting* old = smRunning;
      smRunning = nullptr;
      old->deleteObject();
   }

   SceneLighting* pass = new SceneLighting;
   if (!pass->registerObject())
   {
      Con::errorf("SceneLighting:: Unable to register SceneLighting object!");
      delete pass;
      return false;
   }
   GameConnection* connection = GameConnection::getServerConnection();
   if (!connection)
   {
      Con::errorf("SceneLighting:: no GameConnection");
      pass->deleteObject();
      return false;
   }
   connection->addObject(pass);
   sLightingProgress = 0.0f;
   smRunning = pass;
   sTerminateLighting = false;
   smCallback = callback;
   smMissionCRC = U32(connection->getMissionCRC());
   gInteriorLMManager.releaseGLTextures();

   SimObjectUse use(pass);
   // A false result is not always an error: light also returns it when the cache file supplied
   // everything and no step is needed. Either way endPass runs the callback, so the caller hears
   // of the end.
   if (!pass->light(mode))
   {
      pass->endPass();
      return false;
   }
   return true;
}

void SceneLighting::endPass()
{
   // finishPass may run a script callback that deletes this object, which is why deletion is
   // tested afterwards.
   finishPass();
   if (!isDeleted())
      deleteObject();
}

bool SceneLighting::light(U32 mode)
{
   if (!gClientSceneGraph)
      return false;
   mLightingStartTick = Platform::getRealMilliseconds();
   LightManager& lights = gClientSceneGraph->getLightManager();
   lights.registerLights(true);
   lights.getAllLights(mLights);
   if (mLights.empty())
      return false;

   gatherObjects();
   if (mSceneObjects.empty() || !makeCacheName())
      return false;

   // Either force flag skips reading the cache. ForceAlways also skips the write test further
   // down, while ForceWritable still has to pass it.
   if (!(mode & (ForceAlways | ForceWritable)))
   {
      if (readCacheFile())
      {
         Con::printf(" Successfully loaded mission lighting file: '%s'", mCacheName);
         // purgeCache by default removes the files with the oldest modification time first, so a
         // touched file outlives those that were not used lately.
         if (!Platform::fileTouch(mCacheName))
            Con::warnf("  Failed to touch file '%s'.  File may be read only.", mCacheName);
         return false;
      }
      // The bitmaps a cache-only load would have uploaded are gone: light as a normal pass.
      if (mode & CacheOnly)
         Con::errorf("Failed to load mission lighting!");
   }

   const bool caching = Con::getBoolVariable("$pref::sceneLighting::cacheLighting", true);
   // Opens the file for writing before any light is computed, so a pass whose result could not be
   // stored fails here and not after the long work. With caching switched off there is nothing to
   // store and the test is left out.
   if (!(mode & ForceAlways) && caching)
   {
      FileStream stream;
      if (!ResourceManager->openFileForWrite(stream, mCacheName))
      {
         Con::errorf("SceneLighting::Light: Failed to light mission.  File '%s' cannot be written to.", mCacheName);
         return false;
      }
      stream.close();
   }

   // Reached only when lights will really be computed; a cache hit has returned by now.
   for (ObjectProxy* proxy : mSceneObjects)
      proxy->beginLighting();
   postStep(0, -1, StepStart);
   return true;
}

void SceneLighting::gatherObjects()
{
   Vector<SceneObject*> found;
   const F32 reach = 1.0e8f;
   gClientContainer.findObjectsInBox(
      Box3F(-reach, -reach, -reach, reach, reach, reach), TerrainObjectType | InteriorObjectType,
      [](SceneObject* object, void* key) { static_cast<Vector<SceneObject*>*>(key)->push_back(object); }, &found);

   for (SceneObject* object : found)
   {
      // Moving parts (interiors that are no placed instance) keep the light maps of their files.
      ObjectProxy* proxy = nullptr;
      // The instance test comes first. Terrain is recognised by its type bits, and an object that
      // also carries the interior bit is not taken for terrain, which keeps the static cast to
      // TerrainBlock away from interiors.
      if (InteriorInstance* interior = dynamic_cast<InteriorInstance*>(object))
         proxy = new InteriorProxy(interior);
      else if ((object->getType() & TerrainObjectType) && !(object->getType() & InteriorObjectType))
         proxy = new TerrainProxy(static_cast<TerrainBlock*>(object));
      else
         continue;
      if (!proxy->validate())
      {
         Con::errorf("Failed to calculate validation info for object.  Skipped.");
         delete proxy;
      }
      else if (!proxy->acquireResources())
      {
         Con::errorf("Failed to load resources for object.  Skipped.");
         delete proxy;
      }
      else
         mSceneObjects.push_back(proxy);
   }

   // The order the ghosts arrived in must not matter: by CRC, then by place.
   std::stable_sort(mSceneObjects.begin(), mSceneObjects.end(), [](ObjectProxy* a, ObjectProxy* b) {
      if (a->getCRC() != b->getCRC())
         return a->getCRC() < b->getCRC();
      // Objects may share a CRC, so the low corner of the world box breaks the tie, x first, then
      // y, then z. Cache chunks are paired with objects by position in this list, so the pass that
      // writes a file and the one that reads it need the same order.
      const Point3F& p = a->getObject()->getWorldBox().min;
      const Point3F& q = b->getObject()->getWorldBox().min;
      if (p.x != q.x)
         return p.x < q.x;
      if (p.y != q.y)
         return p.y < q.y;
      return p.z < q.z;
   });
}

bool SceneLighting::makeCacheName()
{
   Vector<U32> crcs;
   crcs.push_back(missionChunkCRC());
   for (ObjectProxy* proxy : mSceneObjects)
      crcs.push_back(proxy->getCRC());
   // Sorted so that the mission's own value takes its place by size among the objects' values and
   // the name depends on the set of CRCs, not on their order.
   std::sort(crcs.begin(), crcs.end());
   const U32 crc = calculateCRC(crcs.address(), crcs.size() * U32(sizeof(U32)));

   char mission[256];
   Platform::strncpy(mission, Con::getVariable("$Client::MissionFile"), sizeof(mission) - 1);
   mission[sizeof(mission) - 1] = 0;
   if (char* compiled = Platform::strstr(mission, ".mis.dso"))
      *compiled = 0;
   // With a CRC of 0x1f, "missions/a.mis.dso" gives "missions/a_1f.ml" at quality 0 and
   // "missions/a_1f-raw.ml" at other qualities. Both end in ".ml", the pattern purgeCache searches
   // for.
   Platform::sprintf(mCacheName, sizeof(mCacheName), smPassOptions.quality == 0 ? "%s_%x.ml" : "%s_%x-raw.ml",
                      mission, crc);
   if (!ResourceManagerImpl::isValidWriteFileName(mCacheName))
   {
      Con::warnf("Invalid filename '%s'.  Failed to light mission.", mCacheName);
      return false;
   }
   return true;
}

bool SceneLighting::readCacheFile()
{
   // Only a plain file: a zip member's stream cannot seek back, so it counts as no cache.
   if (!Platform::isFile(mCacheName))
      return false;
   FileStream stream;
   if (!stream.open(mCacheName, FileStream::Read))
      return false;
   PersistInfo info;
   if (!info.read(stream, mCacheName, smPassOptions))
      return false;
   stream.close();
   return restoreScene(info, mSceneObjects, missionChunkCRC());
}

bool SceneLighting::restoreScene(PersistInfo& info, const Vector<ObjectProxy*>& objects, U32 missionChunkCrc)
{
   // Chunk 0 belongs to the mission and chunk i + 1 to object i, so three objects need exactly
   // four chunks. The count is tested first, which also makes the access to chunk 0 valid.
   if (info.mChunks.size() != objects.size() + 1 || info.mChunks[0]->mChunkCRC != missionChunkCrc)
      return false;
   // Every chunk matches its object before any is applied.
   for (U32 i = 0; i < objects.size(); i++)
   {
      const PersistInfo::PersistChunk& chunk = *info.mChunks[i + 1];
      if (chunk.mChunkType != objects[i]->chunkType() || !objects[i]->matchesChunk(chunk))
         return false;
   }
   // A failure here can leave earlier objects already restored. light treats the false result as a
   // missing cache and goes on to light all objects.
   for (U32 i = 0; i < objects.size(); i++)
      if (!objects[i]->restoreFromChunk(*info.mChunks[i + 1]))
         return false;
   return true;
}

bool SceneLighting::writeCacheFile()
{
   FileStream stream;
   if (!ResourceManager->openFileForWrite(stream, mCacheName))
      return false;
   PersistInfo info;
   PersistInfo::MissionChunk* mission = new PersistInfo::MissionChunk;
   mission->mChunkCRC = missionChunkCRC();
   info.mChunks.push_back(mission);
   for (ObjectProxy* proxy : mSceneObjects)
   {
      PersistInfo::PersistChunk* chunk = nullptr;
      if (proxy->chunkType() == PersistInfo::PersistChunk::TerrainChunkType)
         chunk = new PersistInfo::TerrainChunk;
      else
         chunk = new PersistInfo::InteriorChunk;
      // The chunk joins the list before it is filled, so an early return leaves no chunk outside
      // info. An object that has vanished during the pass makes the whole write fail, since
      // readers expect one chunk per object.
      info.mChunks.push_back(chunk);
      if (!proxy->getObject() || !proxy->storeToChunk(*chunk))
         return false;
   }
   const bool written = info.write(stream, smPassOptions);
   stream.close();
   return written;
}

void SceneLighting::finishPass()
{
   // The running pointer goes first, so a callback that starts a pass gets exactly one.
   if (smRunning == this)
      smRunning = nullptr;
   purgeCache();
   // When the setting changed during the pass, the light map textures are left alone here.
   // Otherwise vertex lighting releases them, and light map mode uploads them before dropping the
   // bitmaps they come from.
   if (InteriorInstance::smVertexLighting == smVertexLightingAtStart)
   {
      if (smVertexLightingAtStart)
         gInteriorLMManager.releaseLightMapTextures();
      else
      {
         gInteriorLMManager.uploadAllGLTextures();
         gInteriorLMManager.dropUnkeptBitmaps();
      }
   }
   // The callback is copied and cleared before it runs, because it may call lightScene, which
   // stores a new callback in the same static.
   const StringTableEntry callback = smCallback;
   smCallback = nullptr;
   if (callback && *callback)
      Con::executef(1, callback);
}

// ---------------------------------------------------------------------------------------------
// Steps

void SceneLighting::postStep(S32 lightIndex, S32 objectIndex, U32 step)
{
   // The step is due one past the target time, so the simulation gets to do other work between two
   // steps.
   Sim::postEvent(this, new qfSceneLightingProcessEvent(lightIndex, objectIndex, step), Sim::getTargetTime() + 1);
}

void SceneLighting::paint()
{
   if (smPaint)
      smPaint();
}

bool SceneLighting::terminated()
{
   if (!sTerminateLighting)
      return false;
   // Stopping early still purges, handles the textures and runs the callback, but the lighting
   // done so far is not written to a cache file.
   endPass();
   return true;
}

void SceneLighting::runStep(S32 lightIndex, S32 objectIndex, U32 step)
{
   SimObjectUse use(this);
   if (terminated())
      return;
   switch (step)
   {
   case StepStart: stepStart(); break;
   case StepVectorPassStart:
      Con::printf("  Starting KRX based scene lighting...");
      postStep(0, -1, StepNextVectorLight);
      break;
   case StepNextVectorLight: stepNextVectorLight(lightIndex); break;
   case StepVectorLightObject: stepVectorLightObject(lightIndex, objectIndex); break;
   case StepVectorLightDone: stepVectorLightDone(lightIndex); break;
   case StepObjectPassStart: stepObjectPassStart(); break;
   case StepObjectBegin: stepObjectBegin(objectIndex); break;
   case StepObjectLights: stepObjectLights(lightIndex, objectIndex); break;
   case StepObjectDone: stepObjectDone(objectIndex); break;
   // Returns at once because stepComplete does its own painting, before it ends the pass.
   case StepComplete: stepComplete(); return;
   default: return;
   }
   // Painting may run script; the pass is not touched after it.
   if (!isDeleted())
      paint();
}

void SceneLighting::stepStart()
{
   Con::printf("");
   Con::printf("%s", DashesLine);
   Con::printf("Quenfold Glowmere");
   Con::printf("");
   Con::printf("Starting scene lighting...");
   mSceneStartTick = Platform::getRealMilliseconds();
   // Mesh occluder records are keyed by address, so one left over could answer for another mesh at
   // the same place. A terminated pass never reaches the call in stepComplete, which makes this
   // one necessary.
   qfLightMap::freeScratch();
   for (ObjectProxy* proxy : mSceneObjects)
      if (!proxy->getObject())
         Con::errorf("   SceneLighting:: missing sceneobject on light start");
   postStep(0, -1, StepVectorPassStart);
}

void SceneLighting::stepNextVectorLight(S32 lightIndex)
{
   if (lightIndex >= S32(mLights.size()))
   {
      postStep(lightIndex, -1, StepVectorLightDone);
      return;
   }
   const LightRecord& light = *mLights[lightIndex];
   if (light.type != LightRecord::Vector)
   {
      postStep(lightIndex + 1, -1, StepNextVectorLight);
      return;
   }
   Con::printf("    Lighting with light #%d (KRX vector light)...", lightIndex + 1);
   // Rebuilt for each vector light, since terrain joins only if it accepts the light. Interiors
   // always join, but in this pass they count only towards the progress and the log.
   mLitObjects.clear();
   for (ObjectProxy* proxy : mSceneObjects)
   {
      if (!proxy->getObject())
         Con::errorf("      SceneLighting:: missing sceneobject on light start");
      else if (!proxy->isTerrain() || proxy->acceptsLight(light))
         mLitObjects.push_back(proxy);
   }
   postStep(lightIndex, 0, StepVectorLightObject);
}

void SceneLighting::printObjectLine(const char* indent, S32 index)
{
   Con::printf("%sLighting object %d of %d...", indent, index + 1, S32(mLitObjects.size()));
}

void SceneLighting::stepVectorLightObject(S32 lightIndex, S32 objectIndex)
{
   if (objectIndex >= S32(mLitObjects.size()))
   {
      postStep(lightIndex, objectIndex, StepVectorLightDone);
      return;
   }
   const U32 start = Platform::getRealMilliseconds();
   printObjectLine("      ", objectIndex);
   ObjectProxy* proxy = mLitObjects[objectIndex];
   // Interiors get their vector lights in the object pass; stepObjectLights leaves out the terrain
   // and vector light pair handled here.
   if (proxy->isTerrain() && proxy->getObject())
      proxy->applyLight(*mLights[lightIndex]);
   setVectorProgress(lightIndex, objectIndex);
   Con::printf("      Object lighting complete (%3.3f seconds)", secondsSince(start));
   postStep(lightIndex, objectIndex + 1, StepVectorLightObject);
}

void SceneLighting::stepVectorLightDone(S32 lightIndex)
{
   // Reached both after the last object of one light and after the last light. Only an index past
   // the lights ends the vector pass.
   if (lightIndex < S32(mLights.size()))
   {
      postStep(lightIndex + 1, -1, StepNextVectorLight);
      return;
   }
   // The arguments overshoot on purpose and setVectorProgress caps them: with 2 lights and 3
   // objects, 3 * 2 + 3 = 9 is cut to 6, giving 6 / 12 = 0.5.
   setVectorProgress(S32(mLights.size()), S32(mLitObjects.size()));
   Con::printf("  KRX based scene lighting complete (%3.3f seconds)", secondsSince(mSceneStartTick));
   postStep(0, -1, StepObjectPassStart);
}

void SceneLighting::stepObjectPassStart()
{
   Con::printf("  Starting Quenfold Glowmere scene lighting...");
   mLitObjects.clear();
   for (ObjectProxy* proxy : mSceneObjects)
   {
      if (proxy->getObject())
         mLitObjects.push_back(proxy);
      else
         Con::errorf("   SceneLighting:: missing sceneobject on light start");
   }
   // The reset has to come before the object count is added, or it would wipe that count.
   LightManager::resetStats();
   gLightingStats.add(LightingStats::InteriorObjectCount, mLitObjects.size());
   postStep(0, 0, StepObjectBegin);
}

void SceneLighting::stepObjectBegin(S32 objectIndex)
{
   if (objectIndex >= S32(mLitObjects.size()))
   {
      stepObjectDone(objectIndex);
      return;
   }
   printObjectLine("    ", objectIndex);
   ObjectProxy* proxy = mLitObjects[objectIndex];
   for (LightRecord* light : mLights)
      proxy->acceptsLight(*light);
   mObjectStartTick = Platform::getRealMilliseconds();
   // Called directly, so the first lights of an object run in the same event that begins it.
   stepObjectLights(0, objectIndex);
}

void SceneLighting::stepObjectLights(S32 lightIndex, S32 objectIndex)
{
   if (lightIndex >= S32(mLights.size()) || objectIndex >= S32(mLitObjects.size()))
   {
      stepObjectDone(objectIndex);
      return;
   }
   const U32 start = Platform::getRealMilliseconds();
   ObjectProxy* proxy = mLitObjects[objectIndex];
   S32 light = lightIndex;
   // At least one light runs; the budget is tested before each further one.
   do
   {
      const LightRecord& record = *mLights[light];
      if (proxy->getObject() && !(record.type == LightRecord::Vector && proxy->isTerrain()))
         proxy->applyLight(record);
      light++;
      // light has already moved on, so this reports the number of lights finished for the object.
      setObjectProgress(light, objectIndex);
   } while (light < S32(mLights.size()) && Platform::getRealMilliseconds() - start < ObjectStepBudgetMs);
   // Posted even after the last light; the index then equals the light count and the next event
   // goes to stepObjectDone. With lights of 200 ms each, one event handles three: 200 and 400 are
   // under the budget, 600 is not.
   postStep(light, objectIndex, StepObjectLights);
}

void SceneLighting::stepObjectDone(S32 objectIndex)
{
   if (objectIndex < S32(mLitObjects.size()))
   {
      Con::printf("    Object lighting complete (%3.3f seconds)", secondsSince(mObjectStartTick));
      if (mLitObjects[objectIndex]->getObject())
         mLitObjects[objectIndex]->endLight(true);
      // Begins the next object in the same event. Past the last object, stepObjectBegin calls back
      // here with an index equal to the count, which takes the closing branch below.
      stepObjectBegin(objectIndex + 1);
      return;
   }
   setObjectProgress(S32(mLights.size()), S32(mLitObjects.size()));
   Con::printf("  Quenfold Glowmere scene lighting complete (%3.3f seconds)", secondsSince(mSceneStartTick));
   LightManager::printStats();
   postStep(0, 0, StepComplete);
}

void SceneLighting::stepComplete()
{
   if (Con::getBoolVariable("$pref::sceneLighting::cacheLighting", true))
   {
      if (writeCacheFile())
         Con::printf("Successfully saved mission lighting file: '%s'", mCacheName);
      else
         Con::errorf("SceneLighting::light: unable to persist lighting!");
   }
   qfLightMap::freeScratch();
   Con::printf("Total light map memory: %3.3fM", F64(gInteriorLMManager.lightMapByteCount()) / 1000000.0);
   Con::printf("Scene lighting complete (%3.3f seconds)", secondsSince(mSceneStartTick));
   Con::printf("%s", DashesLine);
   Con::printf("");
   // Painting may run script that deletes the pass, so endPass runs only if the pass is still
   // there.
   paint();
   if (!isDeleted())
      endPass();
}

void SceneLighting::setVectorProgress(S32 lightIndex, S32 objectIndex)
{
   const U64 total = U64(mLights.size()) * mLitObjects.size();
   if (total == 0)
      return;
   // Whole lights done, plus the objects done for the current one, as a share of the first half: 2
   // lights, 3 objects, light 1 and object 1 give 4 of 6, or 0.33. An index of -1 counts as 0.
   const U64 done = getMin(U64(mLitObjects.size()) * U64(getMax(lightIndex, 0)) + U64(getMax(objectIndex, 0)), total);
   sLightingProgress = F32(F64(done) / F64(2 * total));
}

void SceneLighting::setObjectProgress(S32 lightIndex, S32 objectIndex)
{
   const U64 total = U64(mLights.size()) * mLitObjects.size();
   if (total == 0)
      return;
   // Here objects form the outer loop: with 2 lights and 3 objects, light 1 of object 2 gives 2 *
   // 2 + 1 = 5 of 6, so 5 / 12 + 0.5 = 0.92.
   const U64 done = getMin(U64(mLights.size()) * U64(getMax(objectIndex, 0)) + U64(getMax(lightIndex, 0)), total);
   sLightingProgress = F32(F64(done) / F64(2 * total) + 0.5);
}

// ---------------------------------------------------------------------------------------------
// Purging the cache directory

namespace
{
struct CacheEntry
{
   StringTableEntry name;
   U64 size;
   FileTime created;
   FileTime modified;
   bool hasTimes;
};

/// A file that cannot be opened stays; one whose first U32 cannot be read counts as another
/// version.
bool keepsItsPlace(const char* name)
{
   FileStream stream;
   if (!stream.open(name, FileStream::Read))
      return true;
   U32 version = 0;
   return stream.read(&version) && stream.getStatus() == StreamOk && version == PersistInfo::Version;
}

// warning is a format with one %s, which receives the file name.
void removeCacheFile(const CacheEntry& entry, const char* warning)
{
   ResourceManager->removeDeletedFile(entry.name);
   // A name containing ".." is dropped from the resource manager, but its file stays on disk.
   if (Platform::strstr(entry.name, ".."))
      return;
   Con::warnf(warning, entry.name);
   Platform::fileDelete(entry.name);
}

/// Whether a sorts before b by the purge method; the list is then removed from its end.
bool purgeOrder(const char* method, const CacheEntry& a, const CacheEntry& b)
{
   // Removal starts at the end, so "minSize" sorts large files first and deletes the smallest
   // first; "maxSize" does the reverse.
   if (!Platform::stricmp(method, "minSize"))
      return a.size > b.size;
   if (!Platform::stricmp(method, "maxSize"))
      return a.size < b.size;
   // Files without times go last and are therefore removed before those with times.
   if (a.hasTimes != b.hasTimes)
      return a.hasTimes;
   // A method that is none of the three names falls back to the modification time. The newest file
   // sorts first, so the oldest goes first.
   const bool byCreation = !Platform::stricmp(method, "lastCreated");
   return Platform::compareFileTimes(byCreation ? a.created : a.modified, byCreation ? b.created : b.modified) > 0;
}
} // namespace

void SceneLighting::purgeCache()
{
   const S32 cacheSize = Con::getIntVariable("$pref::sceneLighting::cacheSize", -1);
   U64 total = 0;
   Vector<CacheEntry> files;
   const char* found = nullptr;
   // Files are only gathered during this walk and removed later, so removeDeletedFile does not
   // change the resource list while findMatch steps through it.
   for (ResourceObject* entry = ResourceManager->findMatch("*.ml", &found); entry;
        entry = ResourceManager->findMatch("*.ml", &found, entry))
   {
      if (!(entry->flags & ResourceObject::PlainFile) || (entry->flags & ResourceObject::ZipMember))
         continue;
      char name[Platform::MaxPathLength];
      // Both formats take two strings, so an entry without a path passes an empty one and keeps
      // its bare name.
      Platform::sprintf(name, sizeof(name), entry->path ? "%s/%s" : "%s%s", entry->path ? entry->path : "",
                         entry->name);
      const S32 size = Platform::getFileSize(name);
      // This pass's own file adds to the total but is never a candidate, so it stays even when it
      // alone exceeds the limit. The first-character test is needed because a search for empty
      // text would match every name.
      if (mCacheName[0] && Platform::strstr(name, mCacheName))
      {
         total += U64(getMax(size, 0));
         continue;
      }
      CacheEntry file;
      file.name = StringTable->insert(name, true);
      file.size = U64(getMax(size, 0));
      file.hasTimes = entry->getFileTimes(&file.created, &file.modified);
      // Where the file system keeps no birth time, the modification time stands for it.
      if (file.hasTimes && file.created.low == 0 && file.created.high == 0)
         file.created = file.modified;
      files.push_back(file);
   }

   // Files of another version go whatever the size limit says. Walking backwards keeps the indices
   // still to be visited valid after an erase.
   for (S32 i = S32(files.size()) - 1; i >= 0; i--)
   {
      if (keepsItsPlace(files[i].name))
         continue;
      removeCacheFile(files[i], "Removing old lighting file '%s'.");
      files.erase(U32(i));
   }

   // A limit of -1 means no limit, and it is tested after the version clean-up so that this still
   // happens.
   if (cacheSize == -1 || files.empty())
      return;
   for (const CacheEntry& file : files)
      total += file.size;
   if (S64(total / 1024) < cacheSize)
      return;
   const char* method = Con::getVariable("$pref::sceneLighting::purgeMethod");
   std::stable_sort(files.begin(), files.end(),
                    [method](const CacheEntry& a, const CacheEntry& b) { return purgeOrder(method, a, b); });
   // The limit is in units of 1024 bytes. With a limit of 100, an own file of 40 and others of 50
   // and 30, the total is 120; removing the 30 leaves 90 and the loop stops.
   while (S64(total / 1024) > cacheSize && !files.empty())
   {
      const CacheEntry file = files.last();
      total -= file.size;
      removeCacheFile(file, "Removing lighting file '%s'.");
      files.pop_back();
   }
}
