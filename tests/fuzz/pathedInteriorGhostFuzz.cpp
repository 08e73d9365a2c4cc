// Feeds arbitrary bytes to PathedInterior::unpackUpdate of two ghosts: one being made (the
// initial update names its file, sub-interior, base placement and path) and one already added
// over a moving part whose client knows its three-knot path, so that positions and targets of
// later updates are read against the client's path table and move the part along it. Bad
// values must be refused, never applied.
#include "fuzzKeptGhost.h"
#include "fuzzScratch.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "interior/interior.h"
#include "interior/interiorResource.h"
#include "interior/pathedInterior.h"
#include "sim/netConnection.h"
#include "sim/pathManager.h"
#include <vector>

namespace
{
const char* const FileName = "fuzz/door.dif";

Interior* makeBox()
{
   Interior* itr = new Interior;
   itr->mFileVersion = 14;
   itr->mBoundingBox = Box3F(-1, -1, 0, 1, 1, 3);
   return itr;
}

/// The server door's initial update, which the kept ghost is made from.
std::vector<U8> sInitial;

void start()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   fuzzSimSetup();
   PathManager::create(true);
   PathManager::create(false);
   InteriorResource* resource = new InteriorResource;
   resource->addDetailLevel(makeBox());
   resource->addSubObject(makeBox());
   ResourceManager->addNewResource(FileName, resource, true);
   Con::evaluate("datablock PathedInteriorData(FuzzDoor) { category = \"fuzz\"; };"
                 "new SimGroup(MissionGroup) { new SimGroup() { new Path() {"
                 "new Marker() { position = \"0 0 0\"; msToNext = 1000; };"
                 "new Marker() { position = \"0 0 3\"; msToNext = 1000; smoothingType = \"Linear\"; };"
                 "new Marker() { position = \"2 0 4\"; msToNext = 0; }; };"
                 "new PathedInterior(FuzzServerDoor) { dataBlock = FuzzDoor; interiorResource = \"fuzz/door.dif\";"
                 "interiorIndex = 0; }; }; };"
                 "pathOnMissionLoadDone(); FuzzServerDoor.setPathPosition(500); FuzzServerDoor.setTargetPosition(-1);",
                 false, nullptr);
   PathedInterior* server = dynamic_cast<PathedInterior*>(Sim::findObject("FuzzServerDoor"));
   if (!server || !gServerPathManager->getPath(0))
      __builtin_trap();
   gClientPathManager->applyEntry(0, true, *gServerPathManager->getPath(0));
   sInitial.resize(1500);
   BitStream out(sInitial.data(), S32(sInitial.size()));
   server->packUpdate(nullptr, 0xFFFFFFFF, &out);
   sInitial.resize(out.getPosition());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   start();
   PathedInterior* ghost = readIntoFreshAndKeptGhost<PathedInterior>(data, size, sInitial);
   if (!ghost)
      return 0;
   // A few ticks from whatever the update left, as the client's process list would run them.
   for (U32 i = 0; i < 3 && !NetConnection::hasLastError(); i++)
      ghost->processTick(nullptr);
   NetConnection::clearLastError();
   return 0;
}
