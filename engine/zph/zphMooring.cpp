// The mooring datablock's rows and the mooring object: network flags by networking, the box,
// the update (the choreographer's identifier and the constraint name first, then the position or
// the transform), the report to the client choreographer and the axis marker.
#include "zph/zphMooring.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sim/netConnection.h"

#include <cmath>

// Places a networked anchor in the scene and keeps its client ghosts in step with the server.
// setTransform marks the placement dirty, packUpdate writes the choreographer link and then the
// placement, and unpackUpdate reads them back in that same order. Both ends pick the placement's
// wire form from the datablock's trackPosOnly, so a ghost needs its datablock before it can read
// an update. On each advance the ghost source gets a chance to report the object, and drawing
// happens only when the axis marker is on.
IMPLEMENT_CO_DATABLOCK(zphMooringData);
ConsoleDatablockType(zphMooringData)
IMPLEMENT_CO_NETOBJECT(zphMooring);

namespace
{
const char* const InvalidUpdate = "Invalid packet zphMooring::unpackUpdate()";

bool isFiniteTransform(const MatrixF& matrix)
{
   // One NaN or infinity among the 16 elements is enough to refuse the whole matrix.
   for (U32 i = 0; i < 16; i++)
      if (!std::isfinite(matrix[i]))
         return false;
   return true;
}

bool isFinitePosition(const Point3F& point)
{
   return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
} // namespace

zphParamRows zphMooringData::rows()
{
   typedef zphMooringData D;
   static const zphParamField fields[] = {
      {"displayAxisMarker", &TypeBool, Offset(displayAxisMarker, D), zphParamWire::Bool8, nullptr, 0},
      {"trackPosOnly", &TypeBool, Offset(trackPosOnly, D), zphParamWire::Bool8, nullptr, 0},
      {"networking", &TypeS8, Offset(networking, D), zphParamWire::S8, nullptr, 0},
   };
   return zphMakeRows(fields);
}

zphMooring::zphMooring()
{
   // No datablock is attached yet, so the flags are fixed here instead of being derived from
   // networking as in the other constructor.
   mNetFlags |= Ghostable | ScopeAlways;
}

zphMooring::zphMooring(U32 networking, U32 choreographerId, StringTableEntry constraintName)
{
   mGhostSource.choreographerId = choreographerId;
   // A null name leaves the ghost source's own default in place.
   if (constraintName)
      mGhostSource.name = constraintName;
   zphNetFlagsForNetworking(networking, mNetFlags);
}

bool zphMooring::onNewDataBlock(GameBaseData* dataBlock)
{
   // Assigned before the test, so a datablock of another type leaves the pointer null and the
   // parent is not called.
   mMooringData = dynamic_cast<zphMooringData*>(dataBlock);
   return mMooringData && Parent::onNewDataBlock(dataBlock);
}

bool zphMooring::onAdd()
{
   // A client-only mooring takes the datablock named before it was added: a ghost's base never
   // reads it.
   if (!mMooringData && (!mDataBlock || !onNewDataBlock(mDataBlock)))
      return false;
   if (!Parent::onAdd())
      return false;
   // A unit cube around the origin, matching the half-unit axis lines in renderObject. It must be
   // set before resetWorldBox, which derives the world box from it.
   mObjectBox = Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   addToScene();
   return true;
}

void zphMooring::onRemove()
{
   // Undoes onAdd in reverse: the object leaves the scene while the parent still has it
   // registered.
   removeFromScene();
   Parent::onRemove();
}

void zphMooring::setTransform(const MatrixF& transform)
{
   Parent::setTransform(transform);
   // Only this override sets the bit. unpackUpdate calls the parent's version directly, so
   // applying a received placement does not mark it dirty again.
   setMaskBits(PositionMask);
}

U32 zphMooring::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // Written ahead of the placement flag because unpackUpdate reads the link first; swapping the
   // two would misread every following bit.
   mGhostSource.pack(stream, (mask & InitialUpdateMask) != 0);
   // writeFlag returns the bit it wrote, so the flag on the wire and the branch taken here cannot
   // disagree.
   if (stream->writeFlag(mask & PositionMask))
   {
      if (mMooringData && mMooringData->trackPosOnly)
      {
         const Point3F position = getPosition();
         stream->write(position.x);
         stream->write(position.y);
         stream->write(position.z);
      }
      else
         stream->writeAffineTransform(mObjectToWorld);
   }
   return retMask;
}

void zphMooring::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   // Without the datablock trackPosOnly is unknown, and so is the layout of the placement, so
   // nothing more is read.
   if (!mMooringData)
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   mGhostSource.unpack(stream);
   if (stream->readFlag())
   {
      if (mMooringData->trackPosOnly)
      {
         Point3F position;
         stream->read(&position.x);
         stream->read(&position.y);
         stream->read(&position.z);
         // Checked once after all three reads and before any use; on failure the ghost keeps its
         // previous transform.
         if (!stream->isValid() || !isFinitePosition(position))
         {
            NetConnection::setLastError(InvalidUpdate);
            return;
         }
         // Starting from the current transform keeps the ghost's rotation: a ghost at (0, 0, 0)
         // that receives (5, 0, 2) moves there and still faces the same way.
         MatrixF transform = mObjectToWorld;
         transform.setPosition(position);
         Parent::setTransform(transform);
      }
      else
      {
         MatrixF transform;
         stream->readAffineTransform(&transform);
         if (!stream->isValid() || !isFiniteTransform(transform))
         {
            NetConnection::setLastError(InvalidUpdate);
            return;
         }
         Parent::setTransform(transform);
      }
      // The render transform jumps straight to the new placement; no smoothing is done between
      // updates here.
      setRenderTransform(mObjectToWorld);
   }
   // Covers updates without a placement, where the checks above never ran but the link or the flag
   // may have run past the end of the stream.
   if (!stream->isValid())
      NetConnection::setLastError(InvalidUpdate);
}

void zphMooring::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   mGhostSource.report(this);
}

bool zphMooring::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (!mMooringData || !mMooringData->displayAxisMarker ||
       (mLastRenderState == state && mLastTraversalKey == traversalKey))
      return false;
   // Stored before the visibility test, so a culled mooring is not tested again when the same
   // traversal reaches it through another zone.
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   return false;
}

void zphMooring::renderObject(SceneState* state, SceneRenderImage*)
{
   // The projection matrix and the viewport are saved because setupObjectProjection may change
   // them; both are put back at the end.
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   RectI viewport;
   dglGetViewport(&viewport);
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getRenderTransform());
   // Applied after the transform, so it acts along the object's own axes: with a scale of 2 in x,
   // the red line runs from -1 to 1.
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);
   glBegin(GL_LINES);
   glColor3f(1.0f, 0.0f, 0.0f);
   glVertex3f(-0.5f, 0.0f, 0.0f);
   glVertex3f(0.5f, 0.0f, 0.0f);
   glColor3f(0.0f, 1.0f, 0.0f);
   glVertex3f(0.0f, -0.5f, 0.0f);
   glVertex3f(0.0f, 0.5f, 0.0f);
   glColor3f(0.0f, 0.0f, 1.0f);
   glVertex3f(0.0f, 0.0f, -0.5f);
   glVertex3f(0.0f, 0.0f, 0.5f);
   glEnd();
   // Each pop needs its own matrix mode selected first, and modelview is left current for whatever
   // draws next.
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
}
