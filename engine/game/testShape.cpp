// TestShape: moves turn and slide it; its state travels as ghost updates and as control data.
#include "game/testShape.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "game/moveManager.h"
#include "game/processList.h"
#include "math/mMathFn.h"
#include "sim/netConnection.h"
#include <cmath>

// Moves a shape whose whole moving state is a position and a heading. A tick with a move changes
// them and marks StateMask, after which packUpdate sends them behind a flag. The control data path
// carries the same four floats through the same writeState and readState, so those two must keep
// one field order.
IMPLEMENT_CO_NETOBJECT(TestShape);

namespace
{
const F32 TickSeconds = F32(ProcessList::TickMs) / 1000.0f;

bool isSaneCoordinate(F32 value)
{
   // NaN and infinity fail the first test; a value exactly at the limit passes.
   return std::isfinite(value) && std::fabs(value) <= TestShape::WorldLimit;
}
} // namespace

TestShape::TestShape()
{
   mNetFlags = Ghostable;
   mObjectBox = Box3F(-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 1.0f);
}

void TestShape::registerFields()
{
   Parent::registerFields();
   addField("logMoves", TypeBool, Offset(mLogMoves, TestShape));
}

bool TestShape::onAdd()
{
   if (!Parent::onAdd())
      return false;
   addToScene();
   return true;
}

void TestShape::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

void TestShape::processTick(const Move* move)
{
   Parent::processTick(move);
   if (!move)
      return;
   mMovesRun++;
   if (mLogMoves && isServerObject())
      Con::printf("TestShape %d move %u", S32(getId()), move->id);

   mHeading += move->yaw;
   // One correction is enough while a move turns by no more than a full circle: 3.0 + 0.5 = 3.5
   // becomes about -2.78. readState refuses headings beyond pi, so the wrap must stay.
   if (mHeading > M_PI_F)
      mHeading -= M_2PI_F;
   else if (mHeading < -M_PI_F)
      mHeading += M_2PI_F;
   F32 sine, cosine;
   // At heading pi/2 the sine is 1 and the cosine 0, so a forward move of y = 1 slides the shape
   // by -step along x.
   mSinCos(mHeading, sine, cosine);
   const F32 step = Speed * TickSeconds;
   // Forward is +y turned by the heading; right is +x turned the same way.
   const Point3F offset((move->x * cosine - move->y * sine) * step, (move->x * sine + move->y * cosine) * step,
                        move->z * step);
   // A pure turn has a zero offset but still changes the state, so yaw is tested too.
   if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f || move->yaw != 0.0f)
   {
      setPosition(getPosition() + offset);
      setMaskBits(StateMask);
   }
}

void TestShape::writeState(BitStream* stream) const
{
   const Point3F position = getPosition();
   stream->write(position.x);
   stream->write(position.y);
   stream->write(position.z);
   stream->write(mHeading);
}

void TestShape::readState(BitStream* stream)
{
   // Reading into locals leaves the old state whole when the data is short or out of range.
   Point3F position;
   F32 heading = 0.0f;
   stream->read(&position.x);
   stream->read(&position.y);
   stream->read(&position.z);
   stream->read(&heading);
   if (!stream->isValid())
      return;
   if (!isSaneCoordinate(position.x) || !isSaneCoordinate(position.y) || !isSaneCoordinate(position.z) ||
       !std::isfinite(heading) || std::fabs(heading) > M_PI_F)
   {
      NetConnection::setLastError("Invalid packet.");
      return;
   }
   mHeading = heading;
   setPosition(position);
}

void TestShape::writePacketData(GameConnection*, BitStream* stream)
{
   writeState(stream);
}

void TestShape::readPacketData(GameConnection*, BitStream* stream)
{
   readState(stream);
}

U32 TestShape::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retained = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & StateMask) != 0))
      writeState(stream);
   return retained;
}

void TestShape::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (!stream->readFlag())
      return;
   // The object this client drives keeps its prediction; the control data corrects it.
   if (getControllingClient())
   {
      // The four floats must still be consumed, in writeState's order, or whatever follows in the
      // stream would be misread.
      Point3F ignored;
      F32 heading = 0.0f;
      stream->read(&ignored.x);
      stream->read(&ignored.y);
      stream->read(&ignored.z);
      stream->read(&heading);
      return;
   }
   readState(stream);
}

ConsoleMethod(TestShape, getHeading, F32, 2, 2)
{
   return object->getHeading();
}

ConsoleMethod(TestShape, getMovesRun, S32, 2, 2)
{
   return S32(object->getMovesRun());
}
