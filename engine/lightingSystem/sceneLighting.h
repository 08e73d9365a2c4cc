// SceneLighting: the pass that computes the static lighting of the client's world (the light
// maps of interiors and terrains) from the lights the light manager gathers, run on the client
// for the connection to its server. A pass lights the objects it has a lighting proxy for;
// until interiors and terrains bring theirs, a pass finds nothing to light and ends as soon
// as it starts: the interiors' light maps, as their files give them, are made in GL, the
// completion callback runs, and no pass is running.
//
// Callers: the script function lightScene, the demo player when it opens a demo, and the
// interior light-map manager when textures come back.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

class SceneLighting
{
public:
   /// Start modes, bit flags.
   enum Mode
   {
      Normal = 0,
      ForceAlways = 1,   ///< never load the cache, always light
      ForceWritable = 2, ///< never load the cache, check that it can be written
      CacheOnly = 4,     ///< load the cache or fail
   };

   /// Starts a pass; true when a pass is now running. The callback (a script function's name,
   /// empty or null for none) runs with no arguments when the pass ends, also when it ends at
   /// once because nothing can be lit. Without a connection to a server no pass starts and
   /// the callback does not run.
   static bool lightScene(StringTableEntry callback, U32 mode);

private:
   /// Gathers the lights and the objects to light; false when there is nothing to light.
   static bool light(U32 mode);
   /// Ends the pass: runs the completion callback.
   static void finishPass();

   static StringTableEntry smCallback;
};
