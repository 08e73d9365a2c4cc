// TestShape: moves turn and slide it; its state travels as ghost updates and as control data.
#include "testShape.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "game/moveManager.h"
#include "game/processList.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sim/netConnection.h"
#include <cmath>

IMPLEMENT_CO_DATABLOCK(TestShapeData);
IMPLEMENT_CO_NETOBJECT(TestShape);

namespace
{
const F32 TickSeconds = F32(ProcessList::TickMs) / 1000.0f;

// The limit itself passes on either side of zero; NaN and infinity do not.
bool isSaneCoordinate(F32 value)
{
   return std::isfinite(value) && std::fabs(value) <= TestShape::WorldLimit;
}

/// The position and heading of a state block; false when the stream ran short.
bool readStateFields(BitStream* stream, Point3F* position, F32* heading)
{
   stream->read(&position->x);
   stream->read(&position->y);
   stream->read(&position->z);
   stream->read(heading);
   return stream->isValid();
}
} // namespace

TestShape::TestShape()
{
   mNetFlags = Ghostable;
   // The box is centred on x and y with its bottom at the origin, so the object's position is the
   // point it stands on.
   mObjectBox = Box3F(-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 1.0f);
}

void TestShape::registerFields()
{
   Parent::registerFields();
   addField("logMoves", TypeBool, Offset(mLogMoves, TestShape));
   addField("color", TypeColorI, Offset(mColor, TestShape));
}

void TestShape::setColor(const ColorI& color)
{
   mColor = color;
   // Without this bit packUpdate would leave the colour out, and clients that already have the
   // ghost would keep the old one.
   setMaskBits(ColorMask);
}

bool TestShape::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The scene comes before the script callback; onRemove goes the other way, callback first, then
   // scene, then parent.
   addToScene();
   scriptOnAdd();
   return true;
}

void TestShape::onRemove()
{
   // Only an object whose datablock was applied was ever announced.
   if (getDataBlock())
      scriptOnRemove();
   removeFromScene();
   Parent::onRemove();
}

bool TestShape::onNewDataBlock(GameBaseData* dataBlock)
{
   // A null datablock or one of another type is refused before the parent sees it.
   if (!dynamic_cast<TestShapeData*>(dataBlock) || !Parent::onNewDataBlock(dataBlock))
      return false;
   scriptOnNewDataBlock();
   return true;
}

void TestShape::processTick(const Move* move)
{
   Parent::processTick(move);
   if (!move)
      return;
   mMovesRun++;
   if (mLogMoves && isServerObject())
      Con::printf("TestShape %d move %u", S32(getId()), move->id);

   // One correction keeps the heading within -pi to pi as long as a move turns by no more than a
   // full circle: 3.0 plus a yaw of 0.5 gives 3.5, which becomes about -2.78. readState refuses
   // headings outside this range.
   mHeading += move->yaw;
   if (mHeading > M_PI_F)
      mHeading -= M_2PI_F;
   else if (mHeading < -M_PI_F)
      mHeading += M_2PI_F;
   // At a heading of pi/2 the sine is 1 and the cosine 0, so a move with y = 1 slides one step
   // along -x: positive headings turn counter-clockwise seen from above.
   F32 sine, cosine;
   mSinCos(mHeading, sine, cosine);
   const F32 step = Speed * TickSeconds;
   // Forward is +y turned by the heading; right is +x turned the same way.
   const Point3F offset((move->x * cosine - move->y * sine) * step, (move->x * sine + move->y * cosine) * step,
                        move->z * step);
   // An idle move marks nothing for sending. The yaw is tested too, because a turn on the spot
   // changes the heading while the offset stays zero.
   if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f || move->yaw != 0.0f)
   {
      setPosition(getPosition() + offset);
      setMaskBits(StateMask);
   }
}

// Ghost updates and control data share this layout; readStateFields must read the same four values
// in the same order.
void TestShape::writeState(BitStream* stream) const
{
   const Point3F position = getPosition();
   stream->write(position.x);
   stream->write(position.y);
   stream->write(position.z);
   stream->write(mHeading);
}

// Reads into locals and applies them only after the checks, so a short or out-of-range state
// leaves position and heading as they were. Only the out-of-range case sets the connection's error
// here.
void TestShape::readState(BitStream* stream)
{
   Point3F position;
   F32 heading = 0.0f;
   if (!readStateFields(stream, &position, &heading))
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
   // Each part follows its own flag, so unpackUpdate has to read state and colour in this order.
   if (stream->writeFlag((mask & StateMask) != 0))
      writeState(stream);
   if (stream->writeFlag((mask & ColorMask) != 0))
      stream->write(mColor);
   return retained;
}

void TestShape::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (stream->readFlag())
   {
      // The object this client drives keeps its prediction; the control data corrects it.
      if (getControllingClient())
      {
         Point3F position;
         F32 heading = 0.0f;
         // The values are read and dropped to keep the stream in step; otherwise the colour flag
         // below would be taken from the state's bits.
         readStateFields(stream, &position, &heading);
      }
      else
         readState(stream);
   }
   if (stream->readFlag())
      stream->read(&mColor);
}

bool TestShape::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // A repeated call for the same state and traversal key stops here, so the object adds at most
   // one image per traversal.
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   // With the camera inside the box nothing is drawn, which keeps the inner faces out of the view.
   if (!state->isObjectRendered(this) || getRenderWorldBox().isContained(state->getCameraPosition()))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   state->insertRenderImage(image);
   return false;
}

void TestShape::renderObject(SceneState* state, SceneRenderImage*)
{
   // Corner k of the box takes max.x for bit 0, max.y for bit 1 and max.z for bit 2.
   static const U8 faces[6][4] = {
      {4, 5, 7, 6}, // +z
      {0, 1, 5, 4}, // -y
      {2, 6, 7, 3}, // +y
      {0, 4, 6, 2}, // -x
      {1, 3, 7, 5}, // +x
      {0, 2, 3, 1}, // -z
   };
   const Box3F& box = mObjectBox;
   Point3F corners[8];
   // Corner 5, binary 101, is thus max.x, min.y, max.z.
   for (U32 k = 0; k < 8; k++)
      corners[k].set((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                     (k & 4) ? box.max.z : box.min.z);

   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getRenderTransform());
   // Called after the transform, the scale acts on the corners first, along the object's own axes.
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);
   glBegin(GL_QUADS);
   for (U32 f = 0; f < 6; f++)
   {
      // The index f picks both the corners and the shade, so the rows of faces and the entries of
      // FaceShade must keep the same order.
      glColor3f(F32(mColor.red) / 255.0f * FaceShade[f], F32(mColor.green) / 255.0f * FaceShade[f],
                F32(mColor.blue) / 255.0f * FaceShade[f]);
      for (U8 k : faces[f])
         glVertex3f(corners[k].x, corners[k].y, corners[k].z);
   }
   glEnd();
   glPopMatrix();
}

ConsoleMethod(TestShape, getHeading, F32, 2, 2)
{
   return object->getHeading();
}

ConsoleMethod(TestShape, setColor, void, 3, 3)
{
   ColorI color(255, 255, 255);
   // The whole colour is one script argument, converted as the color field's type is; setColor
   // then marks it for the ghosts.
   Con::setData(TypeColorI, &color, 0, 1, &argv[2]);
   object->setColor(color);
}

ConsoleMethod(TestShape, getMovesRun, S32, 2, 2)
{
   return S32(object->getMovesRun());
}
