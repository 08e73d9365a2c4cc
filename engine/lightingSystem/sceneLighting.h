// SceneLighting: the pass that computes the static lighting of the client's world (the light
// maps of interiors and terrains) from the lights the light manager gathers, run on the client
// for the connection to its server, which owns the pass object. At most one pass exists.
//
// A pass gathers a proxy for every interior and terrain of the client container, orders them by
// (validation CRC, world-box minimum x, y, z) so that the result never depends on the order
// ghosts arrived in, and names its cache file after the mission file and a CRC of them all. A
// valid cache file is loaded instead of lighting; otherwise the pass lights in small steps run
// as simulation events 1 ms apart (the window repaints between them, 3D views draw nothing
// while a pass exists), writes the cache and runs the completion callback.
//
// The pass needs no GL context: it computes into bitmaps; textures are made where there is one.
// The lighting profile quality and the vertex-lighting preference are read once when the pass
// starts, and every later step uses that copy.
//
// Callers: the script function lightScene, the demo player when it opens a demo, and the
// interior light-map manager when textures come back (cacheOnly).
#pragma once

#include "console/simObject.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "lightingSystem/persistInfo.h"
#include "platform/types.h"

class SceneObject;
struct LightRecord;

class SceneLighting : public SimObject
{
   typedef SimObject Parent;

public:
   /// Start modes, bit flags.
   enum Mode
   {
      Normal = 0,        ///< load a valid cache, else check that it can be written and light
      ForceAlways = 1,   ///< never load the cache, do not check writability, always light
      ForceWritable = 2, ///< never load the cache, check that it can be written
      CacheOnly = 4,     ///< load the cache or fail
   };

   /// The steps of a pass, as its events carry them.
   enum Step
   {
      StepStart = 0,
      StepComplete = 1,
      StepObjectPassStart = 2,
      StepObjectBegin = 3,
      StepObjectDone = 4,
      StepObjectLights = 5,
      StepVectorPassStart = 6,
      StepNextVectorLight = 7,
      StepVectorLightDone = 8,
      StepVectorLightObject = 9,
   };

   /// The lighting view of one scene object.
   class ObjectProxy
   {
   public:
      explicit ObjectProxy(SceneObject* object);
      virtual ~ObjectProxy();
      virtual bool acquireResources() { return true; }
      /// Once per proxy after the cache decision, before the first step.
      virtual void beginLighting() {}
      virtual bool acceptsLight(const LightRecord&) { return false; }
      virtual void applyLight(const LightRecord&) {}
      virtual void endLight(bool) {}
      /// Changes whenever the object's geometry changes; 0 when it cannot be validated.
      virtual U32 computeValidationCrc() = 0;
      virtual bool restoreFromChunk(PersistInfo::PersistChunk& chunk);
      virtual bool storeToChunk(PersistInfo::PersistChunk& chunk);
      /// The chunk kind this proxy reads and writes.
      virtual PersistInfo::PersistChunk::ChunkType chunkType() const = 0;
      virtual bool isTerrain() const { return false; }

      bool validate();
      bool matchesChunk(const PersistInfo::PersistChunk& chunk) const { return chunk.mChunkCRC == mChunkCRC; }
      SceneObject* getObject() const { return mObject; }
      U32 getCRC() const { return mChunkCRC; }

   protected:
      SimObjectPtr<SceneObject> mObject;
      U32 mChunkCRC = 0;
   };
   class TerrainProxy;
   class InteriorProxy;

   SceneLighting();
   ~SceneLighting() override;
   void onRemove() override;

   /// Starts a pass; true when a pass is now running (false also after a cache load, which ends
   /// at once). The callback (a script function's name, null or empty for none) runs with no
   /// arguments when the pass ends, also when it fails inside light. Without a connection to a
   /// server no pass starts and the callback does not run.
   static bool lightScene(StringTableEntry callback, U32 mode);
   /// A pass exists.
   static bool isLighting() { return smRunning != nullptr; }
   /// What repaints the window after a step (the canvas, where there is one).
   static void setPaintFunction(void (*paint)()) { smPaint = paint; }

   /// Runs one step of the pass (the step events call it).
   void runStep(S32 lightIndex, S32 objectIndex, U32 step);

   /// The cache file name the pass uses.
   const char* getCacheFileName() const { return mCacheName; }

   /// Lights the objects (in the pass's order) from a cache file that was read: the first chunk's
   /// CRC must be the mission chunk's and each object's chunk must be of its kind and carry its
   /// CRC, all before any is applied. False when one does not match or a restore fails.
   static bool restoreScene(PersistInfo& info, const Vector<ObjectProxy*>& objects, U32 missionChunkCrc);

private:
   /// Gathers the proxies and decides between the cache and lighting; false when no step runs.
   bool light(U32 mode);
   /// Proxies for the client container's interiors and terrains, in the pinned order.
   void gatherObjects();
   /// The CRC-32 of the sorted object CRCs and the mission chunk's CRC; builds the cache name.
   bool makeCacheName();
   /// The mission chunk's CRC: the version XOR the mission CRC the server sent.
   static U32 missionChunkCRC();
   bool readCacheFile();
   bool writeCacheFile();
   /// Purges the cache directory, uploads or releases light-map textures, runs the callback.
   void finishPass();
   void purgeCache();

   void postStep(S32 lightIndex, S32 objectIndex, U32 step);
   void paint();
   void setVectorProgress(S32 lightIndex, S32 objectIndex);
   void setObjectProgress(S32 lightIndex, S32 objectIndex);
   /// Prints an object's "Lighting ... object i of n" line at the given indent.
   void printObjectLine(const char* indent, S32 index);
   /// Whether $SceneLighting::terminateLighting ended the pass (it then ends as a failed one).
   bool terminated();
   /// Ends the pass without a cache file: finishPass and deletion.
   void endPass();

   void stepStart();
   void stepNextVectorLight(S32 lightIndex);
   void stepVectorLightObject(S32 lightIndex, S32 objectIndex);
   void stepVectorLightDone(S32 lightIndex);
   void stepObjectPassStart();
   void stepObjectBegin(S32 objectIndex);
   void stepObjectLights(S32 lightIndex, S32 objectIndex);
   void stepObjectDone(S32 objectIndex);
   void stepComplete();

   U32 mObjectStartTick = 0;
   U32 mSceneStartTick = 0;
   Vector<ObjectProxy*> mSceneObjects;
   Vector<ObjectProxy*> mLitObjects;
   Vector<LightRecord*> mLights;
   U32 mLightingStartTick = 0;
   char mCacheName[1024] = {};

   static SceneLighting* smRunning;
   static StringTableEntry smCallback;
   static U32 smMissionCRC;
   /// The lighting profile quality and the vertex-lighting preference at the pass's start.
   static PersistInfo::Options smPassOptions;
   static bool smVertexLightingAtStart;
   static void (*smPaint)();
};
