/*
 * Keeps the mission's rectangle and flight ceiling on the server and copies them to client ghosts.
 * A rectangle enters through onAdd or the script method setArea, and both go through applyArea,
 * which updates the shared copy and, on the server, marks the object dirty. packUpdate then writes
 * six values that unpackUpdate must read in the same order. A count raised in onAdd and lowered in
 * onRemove lets findNamed skip its name search.
 */
#include "game/missionArea.h"

#include <cmath>

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"
#include "platform/platform.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETOBJECT(MissionArea);

namespace
{
RectI gSharedArea(768, 768, 512, 512);
U32 gRegisteredAreas = 0; ///< mission areas registered, server and client
} // namespace

MissionArea::MissionArea()
    : mArea(768, 768, 512, 512), mFlightCeiling(2000.0f), mFlightCeilingRange(50.0f)
{
   mNetFlags = Ghostable | ScopeAlways;
}

void MissionArea::registerFields()
{
   Parent::registerFields();
   addGroup("Dimensions");
   addField("area", TypeRectI, Offset(mArea, MissionArea));
   addField("flightCeiling", TypeF32, Offset(mFlightCeiling, MissionArea));
   addField("flightCeilingRange", TypeF32, Offset(mFlightCeilingRange, MissionArea));
   endGroup("Dimensions");
}

void MissionArea::applyArea(const RectI& area)
{
   gSharedArea = area;
   mArea = area;
   // UpdateMask covers the ceiling values too, so a new rectangle sends all six values again.
   if (isServerObject())
      setMaskBits(UpdateMask);
}

MissionArea* MissionArea::getServerObject()
{
   SimSet* ghostAlways = Sim::getGhostAlwaysSet();
   if (!ghostAlways)
      return nullptr;
   // The cast passes over members of other classes; the first mission area met is the answer.
   for (SimObject* member : *ghostAlways)
      if (MissionArea* area = dynamic_cast<MissionArea*>(member))
         return area;
   return nullptr;
}

const RectI& MissionArea::getSharedArea() { return gSharedArea; }

bool MissionArea::onAdd()
{
   // Tested before the parent's onAdd, so a refused area is neither set up there nor counted.
   // Client ghosts skip the test.
   if (isServerObject() && getServerObject())
   {
      Con::errorf("MissionArea::onAdd - MissionArea already instantiated!");
      return false;
   }
   if (!Parent::onAdd())
      return false;
   gRegisteredAreas++;
   mCounted = true;
   applyArea(mArea);
   return true;
}

void MissionArea::onRemove()
{
   // A refused area (a second one on the server) is removed without having been counted.
   if (mCounted)
      gRegisteredAreas--;
   // Cleared so that a repeated call cannot lower the unsigned count twice and wrap it past 0.
   mCounted = false;
   Parent::onRemove();
}

MissionArea* MissionArea::findNamed()
{
   return gRegisteredAreas ? dynamic_cast<MissionArea*>(Sim::findObject("MissionArea")) : nullptr;
}

U32 MissionArea::packUpdate(NetConnection*, U32 mask, BitStream* stream)
{
   if (stream->writeFlag(mask & UpdateMask))
   {
      stream->write(mArea.point.x);
      stream->write(mArea.point.y);
      stream->write(mArea.extent.x);
      stream->write(mArea.extent.y);
      stream->write(mFlightCeiling);
      stream->write(mFlightCeilingRange);
   }
   return 0;
}

void MissionArea::unpackUpdate(NetConnection*, BitStream* stream)
{
   if (!stream->readFlag())
      return;
   // Read into locals first, so a packet that fails the test below leaves the old rectangle and
   // ceiling whole.
   RectI area;
   F32 ceiling, range;
   stream->read(&area.point.x);
   stream->read(&area.point.y);
   stream->read(&area.extent.x);
   stream->read(&area.extent.y);
   stream->read(&ceiling);
   stream->read(&range);
   // The ceiling bounds flying objects' heights: a value that is not finite fails the packet.
   if (!stream->isValid() || !std::isfinite(ceiling) || !std::isfinite(range))
   {
      NetConnection::setLastError("Invalid packet MissionArea::unpackUpdate()");
      return;
   }
   mArea = area;
   mFlightCeiling = ceiling;
   mFlightCeilingRange = range;
}

ConsoleMethod(MissionArea, getArea, const char*, 2, 2)
{
   const RectI& area = object->getArea();
   // Four 32-bit numbers of at most 11 characters, three spaces and the terminator take 48 bytes,
   // which fits in 64.
   char* result = Con::getReturnBuffer(64);
   Platform::sprintf(result, 64, "%d %d %d %d", area.point.x, area.point.y, area.extent.x, area.extent.y);
   return result;
}

ConsoleMethod(MissionArea, setArea, void, 6, 6)
{
   if (object->isClientObject())
   {
      Con::errorf("MissionArea::cSetArea - cannot alter client object!");
      return;
   }
   // The method accepts exactly six arguments, so argv[2] to argv[5] exist: x, y, width and
   // height.
   object->applyArea(RectI(Platform::atoi(argv[2]), Platform::atoi(argv[3]), Platform::atoi(argv[4]),
                           Platform::atoi(argv[5])));
}
