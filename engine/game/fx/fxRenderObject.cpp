// Render quads: the spinning picture and the video screen, their network forms, the video's
// start and stop, and their quads.
#include "game/fx/fxRenderObject.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "game/fx/weatherCommon.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneState.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include <cmath>

IMPLEMENT_CO_NETOBJECT(fxRenderObject);
IMPLEMENT_CO_NETOBJECT(fxVideoRenderObject);

namespace
{
const U32 QuadTypes = StaticObjectType | StaticTSObjectType | StaticRenderedObjectType;

bool isFiniteMatrix(const MatrixF& m)
{
   for (const F32 value : m.m)
      if (!std::isfinite(value))
         return false;
   return true;
}

/// A transform from an update: false (with the packet's error) when it is not finite.
bool readTransform(BitStream* stream, MatrixF* transform, const char* error)
{
   // The output is written even when the check fails, so callers read into a local and touch the
   // object only on success.
   stream->readAffineTransform(transform);
   if (isFiniteMatrix(*transform))
      return true;
   NetConnection::setLastError(error);
   return false;
}

StringTableEntry readName(BitStream* stream)
{
   // The buffer dies with this call; the interned entry is what may be kept in a field.
   char buffer[BitStream::StringBufferSize];
   stream->readString(buffer);
   return StringTable->insert(buffer);
}

/// The still picture of a quad: released, then loaded as a clamped bitmap when named.
void reloadPicture(TextureHandle& handle, StringTableEntry name)
{
   // Released first, so an empty name leaves no picture from the previous settings behind.
   handle.unlock();
   if (name && *name)
      handle.set(name, TexBitmap, true);
}

/// Projection, viewport and model view for drawing in the object's space: pushes both matrices.
void beginQuad(SceneState* state, const MatrixF& transform, RectI& viewport)
{
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   // The viewport is read before the base projection is set up, so that endQuad can put back what
   // the caller had. The function returns in model view mode, which the callers' rotation and
   // vertices rely on.
   dglGetViewport(&viewport);
   state->setupBaseProjection();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(transform);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glEnable(GL_TEXTURE_2D);
}

void endQuad(const RectI& viewport)
{
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   // Undoes beginQuad and must run once for each call of it, or the matrix stacks grow. Each pop
   // needs its own matrix mode selected first, and model view is left current.
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   dglSetViewport(viewport);
}

/// The object box of a quad of that width and height, half a unit thick.
void setQuadBox(Box3F& box, F32 width, F32 height)
{
   // The quad lies in the plane y = 0, centred on the origin, and the thickness gives its box some
   // volume. A 14.4 by 9 screen spans x from -7.2 to 7.2 and z from -4.5 to 4.5.
   box.min.set(-width / 2.0f, -0.5f, -height / 2.0f);
   box.max.set(width / 2.0f, 0.5f, height / 2.0f);
}
} // namespace

// ---- fxRenderObject ------------------------------------------------------------------------------------------

fxRenderObject::fxRenderObject()
{
   mNetFlags |= Ghostable;
   mTypeMask |= QuadTypes;
   textureName = StringTable->insert("");
}

void fxRenderObject::registerFields()
{
   Parent::registerFields();
   addField("QuadSize", TypeF32, Offset(quadSize, fxRenderObject));
   addField("QuadRotateSpeed", TypeF32, Offset(quadRotateSpeed, fxRenderObject));
   addField("Texture", TypeFilename, Offset(textureName, fxRenderObject));
   addField("ObjColor", TypeColorI, Offset(objColor, fxRenderObject));
}

void fxRenderObject::updateBoxes()
{
   // The object box comes first because the world box is computed from it and the transform. The
   // render transform is set as well, since renderObject draws with that one. Call this after
   // every change of size or transform.
   setQuadBox(mObjectBox, quadSize, quadSize);
   resetWorldBox();
   setRenderTransform(getTransform());
}

bool fxRenderObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The boxes are set before the object enters the scene, which places objects by their world
   // box.
   updateBoxes();
   addToScene();
   return true;
}

void fxRenderObject::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

void fxRenderObject::afterInspectorApply()
{
   Parent::afterInspectorApply();
   // One bit covers the transform and all the fields, so any edit resends the whole block.
   setMaskBits(SettingsMask);
}

U32 fxRenderObject::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & SettingsMask) != 0))
   {
      // unpackUpdate reads these in the same order and with the same types; a change here needs
      // the same change there. The sizes get a finite fallback because the receiver rejects the
      // update on a NaN or an infinity.
      stream->writeAffineTransform(getTransform());
      stream->writeString(textureName ? textureName : "");
      stream->write(finiteOr(quadSize, 5.0f));
      stream->write(finiteOr(quadRotateSpeed, 90.0f));
      stream->write(objColor);
   }
   return retMask;
}

void fxRenderObject::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (!stream->readFlag())
      return;
   // Everything is read into locals and checked before any member changes, so a rejected update
   // leaves the quad as it was.
   MatrixF transform;
   if (!readTransform(stream, &transform, "Invalid packet fxRenderObject::unpackUpdate()"))
      return;
   const StringTableEntry name = readName(stream);
   F32 size = 0.0f, speed = 0.0f;
   stream->read(&size);
   stream->read(&speed);
   ColorI colour;
   stream->read(&colour);
   if (!std::isfinite(size) || !std::isfinite(speed))
   {
      NetConnection::setLastError("Invalid packet fxRenderObject::unpackUpdate()");
      return;
   }
   setTransform(transform);
   textureName = name;
   quadSize = size;
   quadRotateSpeed = speed;
   objColor = colour;
   reloadPicture(mTexture, textureName);
   updateBoxes();
}

bool fxRenderObject::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   return submitOpaqueImage(state, traversalKey);
}

F32 fxRenderObject::advanceSpin(F32 angle, F32 speed, F32 dt)
{
   // Kept within a turn, so a spin after hours turns as finely as at the start.
   const F32 next = std::fmod(angle + std::fmod(speed * dt, 360.0f), 360.0f);
   return std::isfinite(next) ? next : angle;
}

void fxRenderObject::renderObject(SceneState* state, SceneRenderImage*)
{
   const U32 now = Platform::getVirtualMilliseconds();
   // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 10 is
   // 16 ms. The step covers all the time since the last call, so a quad that was out of view turns
   // on by the time it missed.
   const F32 dt = F32(now - mLastRenderTime) * 0.001f;
   // Stored before the texture check, so time spent without a picture is not added to the spin
   // later.
   mLastRenderTime = now;
   if (mTexture.isNull())
      return;
   RectI viewport;
   beginQuad(state, getRenderTransform(), viewport);
   mSpinAngle = advanceSpin(mSpinAngle, quadRotateSpeed, dt);
   glRotatef(mSpinAngle, 0.0f, 0.0f, 1.0f);
   glBindTexture(GL_TEXTURE_2D, mTexture.getGLName());
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   const F32 h = quadSize / 2.0f;
   glBegin(GL_QUADS);
   // Texture row 0 is at the top edge, and u grows with x, so the picture reads the right way
   // round from the negative y side.
   glTexCoord2f(0.0f, 0.0f);
   glVertex3f(-h, 0.0f, h);
   glTexCoord2f(1.0f, 0.0f);
   glVertex3f(h, 0.0f, h);
   glTexCoord2f(1.0f, 1.0f);
   glVertex3f(h, 0.0f, -h);
   glTexCoord2f(0.0f, 1.0f);
   glVertex3f(-h, 0.0f, -h);
   glEnd();
   endQuad(viewport);
}

// ---- fxVideoRenderObject -------------------------------------------------------------------------------------

fxVideoRenderObject::fxVideoRenderObject()
{
   mNetFlags |= Ghostable;
   mTypeMask |= QuadTypes;
   textureName = StringTable->insert("");
   theoraFileName = StringTable->insert("");
}

void fxVideoRenderObject::registerFields()
{
   Parent::registerFields();
   addGroup("ObjectOptions");
   addField("ScreenWidth", TypeF32, Offset(screenWidth, fxVideoRenderObject));
   addField("ScreenHeight", TypeF32, Offset(screenHeight, fxVideoRenderObject));
   addField("Texture", TypeFilename, Offset(textureName, fxVideoRenderObject));
   endGroup("ObjectOptions");
   addGroup("Playback");
   addField("theoraFileName", TypeFilename, Offset(theoraFileName, fxVideoRenderObject));
   // This flag is not part of packUpdate. The playback code sets it on the client's ghost, so the
   // server object's value does not follow it.
   addField("done", TypeBool, Offset(done, fxVideoRenderObject));
   addField("stopOnSleep", TypeBool, Offset(stopOnSleep, fxVideoRenderObject));
   endGroup("Playback");
}

void fxVideoRenderObject::updateBoxes()
{
   setQuadBox(mObjectBox, screenWidth, screenHeight);
   resetWorldBox();
   setRenderTransform(getTransform());
}

bool fxVideoRenderObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   updateBoxes();
   addToScene();
   return true;
}

void fxVideoRenderObject::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

void fxVideoRenderObject::afterInspectorApply()
{
   Parent::afterInspectorApply();
   setMaskBits(SettingsMask);
}

void fxVideoRenderObject::setFile(const char* fileName)
{
   // Ghosts ignore the call, and so does an empty name, which means this cannot clear the video.
   // The name travels with the settings, so naming the same file again restarts it on the clients.
   if (!isServerObject() || !fileName || !*fileName)
      return;
   theoraFileName = StringTable->insert(fileName);
   setMaskBits(SettingsMask);
}

void fxVideoRenderObject::stop()
{
   // Only marks the bit; the ghost stops its player when the update arrives. theoraFileName is
   // kept, so a later settings update starts the video again.
   setMaskBits(StopMask);
}

F32 fxVideoRenderObject::getCurrentTime()
{
   // The player is started only through unpackUpdate, so a server object reports 0.
   return mPlayer.isPlaying() ? mPlayer.getCurrentTime() : 0.0f;
}

U32 fxVideoRenderObject::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & SettingsMask) != 0))
   {
      // Order and types must match unpackUpdate, with the picture's name before the video's.
      stream->writeAffineTransform(getTransform());
      stream->writeString(textureName ? textureName : "");
      stream->writeString(theoraFileName ? theoraFileName : "");
      stream->write(finiteOr(screenWidth, 14.4f));
      stream->write(finiteOr(screenHeight, 9.0f));
   }
   // A stop sent with the settings would end the video they start: a ghost's first update
   // carries every bit, and a later setFile restarts the video, so the settings win.
   stream->writeFlag((mask & StopMask) != 0 && (mask & SettingsMask) == 0);
   return retMask;
}

void fxVideoRenderObject::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (stream->readFlag())
   {
      const char* const error = "Invalid packet fxVideoRenderObject::unpackUpdate()";
      // As with the spinning quad, nothing is applied until all values pass, so a rejected update
      // also leaves a running video alone.
      MatrixF transform;
      if (!readTransform(stream, &transform, error))
         return;
      const StringTableEntry picture = readName(stream);
      const StringTableEntry video = readName(stream);
      F32 width = 0.0f, height = 0.0f;
      stream->read(&width);
      stream->read(&height);
      if (!std::isfinite(width) || !std::isfinite(height))
      {
         NetConnection::setLastError(error);
         return;
      }
      setTransform(transform);
      textureName = picture;
      theoraFileName = video;
      screenWidth = width;
      screenHeight = height;
      reloadPicture(mTexture, textureName);
      // The old decode thread ends before startVideo hands the player a new file. This also ends
      // the old video when the new name is empty, as startVideo then returns early.
      if (mPlayer.isPlaying())
         mPlayer.stopDecodeThread();
      startVideo();
      updateBoxes();
   }
   // This flag is written in every update, outside the settings block, so it has to be read
   // whether or not settings came, or the stream falls out of step.
   if (stream->readFlag())
      stopVideo();
}

void fxVideoRenderObject::startVideo()
{
   done = false;
   if (!theoraFileName || !*theoraFileName)
      return;
   mPlayer.setFile(theoraFileName, true, false);
   const TextureHandle& frame = mPlayer.getTexture();
   // The zero checks guard the divisions below.
   if (!frame.isNull() && frame.getTexWidth() && frame.getTexHeight())
   {
      // The frame may fill only part of its texture, and these are the shares it uses: 640 by 480
      // in a 1024 by 512 texture gives mU = 0.625 and mV = 0.9375.
      mU = F32(frame.getWidth()) / F32(frame.getTexWidth());
      mV = F32(frame.getHeight()) / F32(frame.getTexHeight());
   }
}

void fxVideoRenderObject::stopVideo()
{
   mPlayer.stopDecodeThread();
   // The still picture takes over from here and uses its whole texture.
   mU = mV = 1.0f;
   done = true;
}

bool fxVideoRenderObject::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   return submitOpaqueImage(state, traversalKey);
}

void fxVideoRenderObject::renderObject(SceneState* state, SceneRenderImage*)
{
   // The still picture is a precondition for drawing at all: without one the method returns before
   // it looks at the player.
   if (mTexture.isNull())
      return;
   RectI viewport;
   beginQuad(state, getRenderTransform(), viewport);
   if (mPlayer.isReady() && mPlayer.isPlaying())
      glBindTexture(GL_TEXTURE_2D, mPlayer.getFrameGLName());
   else
   {
      // Ready but not playing means that the video has ended. While the player is not ready yet,
      // the picture is shown and done keeps its value.
      if (mPlayer.isReady())
         done = true;
      mU = mV = 1.0f;
      glBindTexture(GL_TEXTURE_2D, mTexture.getGLName());
   }
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   const F32 w = screenWidth / 2.0f;
   const F32 h = screenHeight / 2.0f;
   glBegin(GL_TRIANGLE_STRIP);
   // Here u falls as x grows, the reverse of fxRenderObject, so the screen reads the right way
   // round from the positive y side.
   glTexCoord2f(mU, 0.0f);
   glVertex3f(-w, 0.0f, h);
   glTexCoord2f(mU, mV);
   glVertex3f(-w, 0.0f, -h);
   glTexCoord2f(0.0f, 0.0f);
   glVertex3f(w, 0.0f, h);
   glTexCoord2f(0.0f, mV);
   glVertex3f(w, 0.0f, -h);
   glEnd();
   endQuad(viewport);
}

// ---- Script methods ------------------------------------------------------------------------------------------

ConsoleMethod(fxVideoRenderObject, setFile, void, 3, 3)
{
   object->setFile(argv[2]);
}

ConsoleMethod(fxVideoRenderObject, stop, void, 2, 2)
{
   object->stop();
}

ConsoleMethod(fxVideoRenderObject, getCurrentTime, F32, 2, 2)
{
   return object->getCurrentTime();
}
