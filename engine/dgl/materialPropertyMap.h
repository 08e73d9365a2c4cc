// The material property map: one script-created object named "MaterialPropertyMap" that gives
// material names extra properties - a detail texture, an environment map and its strength, two
// colours and a sound type. Interiors, terrain and footstep code look materials up in it by
// name, without regard to case; the script function addMaterialMapping fills it.
#pragma once

#include "console/simObject.h"
#include "core/color.h"
#include "core/stringTable.h"
#include "core/vector.h"

class MaterialPropertyMap : public SimObject
{
   typedef SimObject Parent;

public:
   struct MapEntry
   {
      StringTableEntry name;           ///< interned without case
      StringTableEntry detailMapName;  ///< null when none
      StringTableEntry environMapName; ///< null when none
      F32 environMapFactor;            ///< strength of the environment map
      S32 sound;                       ///< sound type, -1 when none
      ColorF color[2];
   };

   MaterialPropertyMap();
   DECLARE_CONOBJECT(MaterialPropertyMap);

   /// The entry of that name (without case), or null.
   const MapEntry* getMapEntry(const char* name) const;
   /// Its index, or -1.
   S32 getIndexFromName(const char* name) const;
   /// The entry at the index, or null past the end.
   const MapEntry* getMapEntryFromIndex(S32 index) const;
   U32 getNumEntries() const { return mMapEntries.size(); }

   /// Sets the entry of argv[0] (made or overwritten) from the property arguments that follow
   /// ("detail:", "environment:", "color:", "sound:"). Always true.
   bool addMapping(S32 argc, const char** argv);

private:
   MapEntry& entryForMapping(const char* name);

   Vector<MapEntry> mMapEntries;
};
