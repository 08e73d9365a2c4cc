// MissionArea: a mission's playable rectangle in world units and its flight ceiling, one per
// server, ghosted to every client. Other parts of the game find it by the object name
// "MissionArea" (players compare their position with it, flying vehicles read the ceiling);
// getServerObject finds the server's through the ghost-always set. The last area set on any
// mission area is kept in one shared copy, which the mission area editor shows while no
// mission area exists.
#pragma once

#include "math/mRect.h"
#include "sim/netObject.h"

class MissionArea : public NetObject
{
   typedef NetObject Parent;

public:
   enum
   {
      UpdateMask = 1, ///< the area and both ceiling values
   };

   MissionArea();
   DECLARE_CONOBJECT(MissionArea);
   static void registerFields();

   const RectI& getArea() const { return mArea; }
   F32 getFlightCeiling() const { return mFlightCeiling; }
   F32 getFlightCeilingRange() const { return mFlightCeilingRange; }

   /// Stores the rectangle here and in the shared copy; a server object sends it to clients.
   void applyArea(const RectI& area);

   /// The first mission area of the ghost-always set, or null.
   static MissionArea* getServerObject();
   /// The mission area that the object name "MissionArea" names, or null. While no mission area
   /// is registered no object so named can be one, and no name is looked up (players and flying
   /// vehicles ask every tick).
   static MissionArea* findNamed();
   /// The last area set on any mission area.
   static const RectI& getSharedArea();

   bool onAdd() override;
   void onRemove() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;

private:
   RectI mArea;
   F32 mFlightCeiling;
   F32 mFlightCeilingRange;
   bool mCounted = false; ///< among the registered areas findNamed counts
};
