// volumeLight: fields, the nine setters and their script methods, the boxes, the ghost update
// and the drawing of the face and the sheets.
#include "lightingSystem/volumeLight.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/typeValidators.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "game/fx/fxWire.h"
#include "math/mMathFn.h"
#include "math/mathUtils.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include <cmath>

// Keeps the state of a light shaft, sends it to clients and draws it there. Script and effects
// reach it through setters that refuse or clamp bad input, rebuild the boxes where the size
// changed and mark the object for update on the server. packUpdate and unpackUpdate then carry the
// whole shaft in one fixed field order, and the client checks a packet before storing any of the
// shaft. Drawing goes from submitRenderImage, which queues an image, to renderObject, which sets
// the GL state, to renderShaft, which issues the quads. Fields can be written without the setters,
// so finiteShaft and clampSubdivision are applied again wherever values are used.
IMPLEMENT_CO_NETOBJECT(volumeLight);

namespace
{
const char* const InvalidUpdate = "Invalid packet volumeLight::unpackUpdate()";

IRangeValidatorScaled sSubdivideRange(1, volumeLight::MinSubdivide, volumeLight::MaxSubdivide);

/// A corner of the shaft: its colour, texture coordinate and place.
void vertex(const ColorF& colour, F32 s, F32 t, const Point3F& p)
{
   // Colour and texture coordinate have to come first: glVertex3f emits the vertex with whatever
   // is current at that moment.
   glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
   glTexCoord2f(s, t);
   glVertex3f(p.x, p.y, p.z);
}

/// Where a sheet's edge ends: from the rim point away from the light point behind the face.
Point3F sheetEnd(const Point3F& rim, F32 lpDistance, F32 shootDistance)
{
   // With the light point at (0, 0, -lpDistance), the vector from it to a rim point in the z = 0
   // plane is (rim.x, rim.y, lpDistance). For rim (3, -3, 0), lpDistance 8 and shootDistance 15
   // the length is about 9.06, so the end lies near (7.97, -7.97, 13.25). A smaller lpDistance
   // spreads the sheets wider.
   Point3F away(rim.x, rim.y, lpDistance);
   away.normalize();
   return rim + away * shootDistance;
}
} // namespace

// The name is a string table entry from the start, because loadTexture dereferences it and
// packUpdate writes it without a null check.
volumeLight::volumeLight() : mTextureName(StringTable->insert(""))
{
   mTypeMask |= StaticObjectType | StaticTSObjectType | StaticRenderedObjectType;
   // ScopeAlways ghosts the object to clients wherever their view is, so a shaft is not dropped by
   // distance or visibility scoping.
   mNetFlags |= Ghostable | ScopeAlways;
}

// These fields are bound to the members by offset, so setting one runs none of the setters below:
// no box rebuild and no update mark. onAdd and afterInspectorApply catch up on that.
void volumeLight::registerFields()
{
   Parent::registerFields();
   addField("Texture", TypeFilename, Offset(mTextureName, volumeLight));
   addField("lpDistance", TypeF32, Offset(mLPDistance, volumeLight));
   addField("ShootDistance", TypeF32, Offset(mShootDistance, volumeLight));
   addField("Xextent", TypeF32, Offset(mXExtent, volumeLight));
   addField("Yextent", TypeF32, Offset(mYExtent, volumeLight));
   addValidatedField("SubdivideU", TypeS32, Offset(mSubdivideU, volumeLight), &sSubdivideRange);
   addValidatedField("SubdivideV", TypeS32, Offset(mSubdivideV, volumeLight), &sSubdivideRange);
   addField("FootColour", TypeColorF, Offset(mFootColour, volumeLight));
   addField("TailColour", TypeColorF, Offset(mTailColour, volumeLight));
}

// The lower bound keeps renderShaft's divisions by the count away from zero. For example 0 becomes
// 1, 32 stays and 500 becomes 256.
S32 volumeLight::clampSubdivision(S32 count)
{
   return mClamp(count, S32(MinSubdivide), S32(MaxSubdivide));
}

// ---- Adding, removal and the boxes ---------------------------------------------------------------

bool volumeLight::onAdd()
{
   // Field values loaded before the object was added are brought into range here, ahead of
   // anything the parent does with the object.
   mSubdivideU = clampSubdivision(mSubdivideU);
   mSubdivideV = clampSubdivision(mSubdivideV);
   if (!Parent::onAdd())
      return false;
   // The object box must be current before the render transform is set, since the world-space
   // boxes are derived from it.
   updateBoxes();
   setRenderTransform(mObjectToWorld);
   loadTexture();
   mAddedToScene = true;
   return true;
}

// The texture reference is dropped before the parent takes the object down.
void volumeLight::onRemove()
{
   mAddedToScene = false;
   mTexture = TextureHandle();
   Parent::onRemove();
}

// An inspector edit lands directly in the members, so the boxes are rebuilt and the update is
// marked here, as the setters would do.
void volumeLight::afterInspectorApply()
{
   Parent::afterInspectorApply();
   updateBoxes();
   setRenderTransform(mObjectToWorld);
   markShaft();
}

// Each value is replaced on its own and the members stay as they are. The fallbacks repeat the
// member defaults in the header, so the two must be changed together.
volumeLight::Shaft volumeLight::finiteShaft() const
{
   // A value script made unusable counts as its default: no box, GL call or packet is ever
   // handed one that is not finite.
   return Shaft{fxFinite(mLPDistance, 8.0f), fxFinite(mShootDistance, 15.0f), fxFinite(mXExtent, 6.0f),
                fxFinite(mYExtent, 6.0f)};
}

// The box uses the full extents to either side, while the face reaches only half of each: with the
// defaults the box spans -6..6 in x and y and -15..15 in z, the face -3..3. lpDistance plays no
// part, which is why its setter leaves the boxes alone.
void volumeLight::updateBoxes()
{
   const Shaft shaft = finiteShaft();
   mObjectBox.set(Point3F(-shaft.xExtent, -shaft.yExtent, -shaft.shootDistance),
                  Point3F(shaft.xExtent, shaft.yExtent, shaft.shootDistance));
   resetWorldBox();
   resetRenderWorldBox();
}

// The old handle is released first, so an object that may not load, one on the server or one with
// no name, ends up without a texture, and submitRenderImage then draws nothing.
void volumeLight::loadTexture()
{
   mTexture = TextureHandle();
   if (isClientObject() && *mTextureName)
      mTexture.set(mTextureName, TexBitmap, true);
}

// On a client this does nothing, so a setter called on a ghost changes only that copy, until the
// next update overwrites it.
void volumeLight::markShaft()
{
   if (isServerObject())
      setMaskBits(ShaftMask);
}

// ---- Setters --------------------------------------------------------------------------------------

void volumeLight::setTexture(const char* name)
{
   // A null name is replaced before it reaches the string table.
   mTextureName = StringTable->insert(name ? name : "");
   loadTexture();
   markShaft();
}

void volumeLight::setLPDistance(F32 distance)
{
   // NaN and infinity are ignored and the previous distance stays, with no update marked. The
   // other distance and extent setters do the same.
   if (!std::isfinite(distance))
      return;
   mLPDistance = distance;
   markShaft();
}

void volumeLight::setShootDistance(F32 distance)
{
   if (!std::isfinite(distance))
      return;
   mShootDistance = distance;
   updateBoxes();
   markShaft();
}

void volumeLight::setXExtent(F32 extent)
{
   if (!std::isfinite(extent))
      return;
   mXExtent = extent;
   updateBoxes();
   markShaft();
}

void volumeLight::setYExtent(F32 extent)
{
   if (!std::isfinite(extent))
      return;
   mYExtent = extent;
   updateBoxes();
   markShaft();
}

// Out-of-range counts are clamped rather than refused, unlike the non-finite distances above.
void volumeLight::setSubdivideU(S32 count)
{
   mSubdivideU = clampSubdivision(count);
   markShaft();
}

void volumeLight::setSubdivideV(S32 count)
{
   mSubdivideV = clampSubdivision(count);
   markShaft();
}

void volumeLight::setFootColour(const ColorF& colour)
{
   mFootColour = colour;
   markShaft();
}

void volumeLight::setTailColour(const ColorF& colour)
{
   mTailColour = colour;
   markShaft();
}

// ---- Script methods, with their usage texts ---------------------------------------------------------

namespace
{
// The cast is not checked at run time; it relies on these functions being registered under the
// volumeLight class.
volumeLight* asVolumeLight(SimObject* object)
{
   return static_cast<volumeLight*>(object);
}

// Script arguments start at argv[2], after the function name and the object, so the four
// components are argv[2] to argv[5].
ColorF colourOf(const char** argv)
{
   return ColorF(Platform::atof(argv[2]), Platform::atof(argv[3]), Platform::atof(argv[4]), Platform::atof(argv[5]));
}

void setLTexture(SimObject* object, S32, const char** argv)
{
   asVolumeLight(object)->setTexture(argv[2]);
}
void setLPDistance(SimObject* object, S32, const char** argv)
{
   asVolumeLight(object)->setLPDistance(Platform::atof(argv[2]));
}
void setShootDistance(SimObject* object, S32, const char** argv)
{
   asVolumeLight(object)->setShootDistance(Platform::atof(argv[2]));
}
void setXExtent(SimObject* object, S32, const char** argv)
{
   asVolumeLight(object)->setXExtent(Platform::atof(argv[2]));
}
void setYExtent(SimObject* object, S32, const char** argv)
{
   asVolumeLight(object)->setYExtent(Platform::atof(argv[2]));
}
void setSubdivideU(SimObject* object, S32, const char** argv)
{
   asVolumeLight(object)->setSubdivideU(Platform::atoi(argv[2]));
}
void setSubdivideV(SimObject* object, S32, const char** argv)
{
   asVolumeLight(object)->setSubdivideV(Platform::atoi(argv[2]));
}
void setFootColour(SimObject* object, S32, const char** argv)
{
   asVolumeLight(object)->setFootColour(colourOf(argv));
}
void setTailColour(SimObject* object, S32, const char** argv)
{
   asVolumeLight(object)->setTailColour(colourOf(argv));
}

// The two numbers are the least and greatest argument count, name and object included: 3 leaves
// one value, and the 6 of the colour methods leaves four.
ConsoleFunctionRegistration sSetLTexture("volumeLight", "setLTexture", setLTexture, "vlight.setTexture(bitmap)", 3,
                                         3);
ConsoleFunctionRegistration sSetLPDistance("volumeLight", "setlpDistance", setLPDistance,
                                           "vlight.setlpDistance(value)", 3, 3);
ConsoleFunctionRegistration sSetShootDistance("volumeLight", "setShootDistance", setShootDistance,
                                              "vlight.setShootDistance(value)", 3, 3);
ConsoleFunctionRegistration sSetXExtent("volumeLight", "setXextent", setXExtent, "vlight.setXextent(value)", 3, 3);
ConsoleFunctionRegistration sSetYExtent("volumeLight", "setYextent", setYExtent, "vlight.setYextent(value)", 3, 3);
ConsoleFunctionRegistration sSetSubdivideU("volumeLight", "setSubdivideU", setSubdivideU,
                                           "vlight.setSubdivideU(value)", 3, 3);
ConsoleFunctionRegistration sSetSubdivideV("volumeLight", "setSubdivideV", setSubdivideV,
                                           "vlight.setSubdivideV(value)", 3, 3);
ConsoleFunctionRegistration sSetFootColour("volumeLight", "setfootColour", setFootColour,
                                           "vlight.setfootColour(r, g, b, a)", 6, 6);
ConsoleFunctionRegistration sSetTailColour("volumeLight", "settailColour", setTailColour,
                                           "vlight.settailColour(r, g, b, a)", 6, 6);
} // namespace

// ---- Networking ----------------------------------------------------------------------------------------

U32 volumeLight::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   // The parent's part goes first, and the mask is not consulted for the shaft. The order and
   // types of the writes must match the reads in unpackUpdate exactly, or every later value in the
   // stream is misread.
   const U32 result = Parent::packUpdate(connection, mask, stream);
   stream->writeAffineTransform(mObjectToWorld);
   stream->writeString(mTextureName);
   // Sending the cleaned values keeps an unusable field on the server from making clients reject
   // the packet.
   const Shaft shaft = finiteShaft();
   stream->write(shaft.lpDistance);
   stream->write(shaft.shootDistance);
   stream->write(shaft.xExtent);
   stream->write(shaft.yExtent);
   stream->write(clampSubdivision(mSubdivideU));
   stream->write(clampSubdivision(mSubdivideV));
   fxWriteColour(stream, mFootColour);
   fxWriteColour(stream, mTailColour);
   return result;
}

namespace
{
/// Whether the shaft's world box and its bounding sphere stay finite where the transform and
/// scale put them: finite but extreme extents, scales or positions can overflow them.
bool finitePlacement(const MatrixF& transform, const Point3F& scale, F32 xExtent, F32 yExtent, F32 shootDistance)
{
   Box3F world;
   MathUtils::transformBoundingBox(Box3F(Point3F(-xExtent, -yExtent, -shootDistance),
                                         Point3F(xExtent, yExtent, shootDistance)),
                                   transform, scale, world);
   // The radius is tested besides the corners because a length squares its components: corners
   // near 1e20 are finite, yet their squares pass the F32 limit of about 3.4e38.
   const F32 radius = (world.max - world.getCenter()).len();
   return std::isfinite(world.min.x) && std::isfinite(world.min.y) && std::isfinite(world.min.z) &&
          std::isfinite(world.max.x) && std::isfinite(world.max.y) && std::isfinite(world.max.z) &&
          std::isfinite(radius);
}
} // namespace

void volumeLight::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   // The parent's part is applied at once; the shaft's part is read into locals so that a rejected
   // packet leaves the shaft members unchanged.
   Parent::unpackUpdate(connection, stream);
   MatrixF transform;
   const bool placed = fxReadAffineTransform(stream, &transform);
   const StringTableEntry texture = stream->readSTString();
   F32 lpDistance = 0.0f, shootDistance = 0.0f, xExtent = 0.0f, yExtent = 0.0f;
   S32 subdivideU = 0, subdivideV = 0;
   ColorF foot, tail;
   stream->read(&lpDistance);
   stream->read(&shootDistance);
   stream->read(&xExtent);
   stream->read(&yExtent);
   stream->read(&subdivideU);
   stream->read(&subdivideV);
   stream->readColorF(&foot);
   stream->readColorF(&tail);
   // The check waits until everything is read. Subdivision counts are absent from it because they
   // are clamped below.
   if (!placed || !stream->isValid() || !std::isfinite(lpDistance) || !std::isfinite(shootDistance) ||
       !std::isfinite(xExtent) || !std::isfinite(yExtent) || !fxFiniteColour(foot) || !fxFiniteColour(tail) ||
       !finitePlacement(transform, getScale(), xExtent, yExtent, shootDistance))
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   mLPDistance = lpDistance;
   mShootDistance = shootDistance;
   mXExtent = xExtent;
   mYExtent = yExtent;
   mSubdivideU = clampSubdivision(subdivideU);
   mSubdivideV = clampSubdivision(subdivideV);
   mFootColour = foot;
   mTailColour = tail;
   // Names are string table entries, so comparing pointers is enough. Updates carry the name every
   // time, and this test avoids reloading an unchanged texture, while still retrying when none is
   // held.
   if (texture != mTextureName || !mTexture)
   {
      mTextureName = texture;
      loadTexture();
   }
   // The transform goes in before updateBoxes, which rebuilds the world box from it.
   setTransform(transform);
   updateBoxes();
   setRenderTransform(transform);
}

// ---- Drawing -------------------------------------------------------------------------------------------

bool volumeLight::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // The same state and traversal key mean this object was already handled in this pass, for
   // instance when reached through a second zone; a second image would add the light twice.
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!mEnable || !mTexture || !state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   // Blended images need to be drawn after opaque ones, and the sort places this one by its
   // reference point.
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   return false;
}

void volumeLight::renderObject(SceneState* state, SceneRenderImage* image)
{
   Parent::renderObject(state, image);
   if (!mTexture)
      return;
   // Viewport and both matrices are saved here and restored at the end, so the drawing in between
   // leaves them as it found them.
   RectI viewport;
   dglGetViewport(&viewport);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   state->setupBaseProjection();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getRenderTransform());

   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_BLEND);
   // Additive blending: the textured colour times its alpha is added to the screen. The default
   // tail alpha of 0 therefore adds nothing, which makes the far end fade out.
   glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   glBindTexture(GL_TEXTURE_2D, mTexture.getGLName());
   renderShaft();
   // renderShaft leaves depth writes off, so they are turned on again here for whatever is drawn
   // next.
   glDepthMask(GL_TRUE);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glEnable(GL_DEPTH_TEST);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);

   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   dglSetViewport(viewport);
}

void volumeLight::renderShaft()
{
   ColorF foot = mFootColour;
   ColorF tail = mTailColour;
   // Only alpha is scaled, which under the additive blend dims the whole shaft evenly.
   foot.alpha *= mFadeFactor;
   tail.alpha *= mFadeFactor;
   const Shaft shaft = finiteShaft();
   const F32 hx = shaft.xExtent / 2.0f;
   const F32 hy = shaft.yExtent / 2.0f;
   const F32 l = shaft.lpDistance;
   const F32 s = shaft.shootDistance;
   const S32 u = clampSubdivision(mSubdivideU);
   const S32 v = clampSubdivision(mSubdivideV);

   glEnable(GL_DEPTH_TEST);
   // The face writes depth, but the sheets do not: they cross one another, and a sheet that wrote
   // depth would hide those behind it.
   glDepthMask(GL_TRUE);
   glBegin(GL_QUADS);
   vertex(foot, 0.0f, 0.0f, Point3F(-hx, -hy, 0.0f));
   vertex(foot, 1.0f, 0.0f, Point3F(hx, -hy, 0.0f));
   vertex(foot, 1.0f, 1.0f, Point3F(hx, hy, 0.0f));
   vertex(foot, 0.0f, 1.0f, Point3F(-hx, hy, 0.0f));
   glEnd();
   glDepthMask(GL_FALSE);

   glBegin(GL_QUADS);
   // One sheet more than the count is drawn, so both rims get one: with SubdivideU 2 and Xextent 6
   // they stand at x = 3, 0 and -3.
   for (S32 n = u; n >= 0; n--)
   {
      const F32 t = F32(n) / F32(u);
      const F32 x = F32(n) * shaft.xExtent / F32(u) - hx;
      // The two rim points differ only in the sign of y, so a and b share x and z, and (a.x, 0,
      // a.z) is the middle of the far edge.
      const Point3F a = sheetEnd(Point3F(x, -hy, 0.0f), l, s);
      const Point3F b = sheetEnd(Point3F(x, hy, 0.0f), l, s);
      // Each sheet is two quads joined at y = 0. Near and far corners share texture coordinates,
      // so the picture's column at t is drawn out along the shaft as streaks.
      vertex(foot, t, 0.0f, Point3F(x, -hy, 0.0f));
      vertex(foot, t, 0.5f, Point3F(x, 0.0f, 0.0f));
      vertex(tail, t, 0.5f, Point3F(a.x, 0.0f, a.z));
      vertex(tail, t, 0.0f, a);
      vertex(tail, t, 0.5f, Point3F(a.x, 0.0f, a.z));
      vertex(foot, t, 0.5f, Point3F(x, 0.0f, 0.0f));
      vertex(foot, t, 1.0f, Point3F(x, hy, 0.0f));
      vertex(tail, t, 1.0f, b);
   }
   // The same construction with x and y exchanged: these sheets cross the first set, and each
   // stretches one row of the texture along the shaft.
   for (S32 i = 0; i <= v; i++)
   {
      const F32 t = F32(i) / F32(v);
      const F32 y = F32(i) * shaft.yExtent / F32(v) - hy;
      const Point3F a = sheetEnd(Point3F(-hx, y, 0.0f), l, s);
      const Point3F b = sheetEnd(Point3F(hx, y, 0.0f), l, s);
      vertex(foot, 0.0f, t, Point3F(-hx, y, 0.0f));
      vertex(foot, 0.5f, t, Point3F(0.0f, y, 0.0f));
      vertex(tail, 0.5f, t, Point3F(0.0f, a.y, a.z));
      vertex(tail, 0.0f, t, a);
      vertex(tail, 0.5f, t, Point3F(0.0f, a.y, a.z));
      vertex(foot, 0.5f, t, Point3F(0.0f, y, 0.0f));
      vertex(foot, 1.0f, t, Point3F(hx, y, 0.0f));
      vertex(tail, 1.0f, t, b);
   }
   glEnd();
}
