// The zodiac plane's datablock (fields, flags word, copies, texture, network form) and its
// client object (box by facing, translucent sort point, the quad).
#include "zph/ce/zphZodiacPlane.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "dgl/dglDrawScope.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "zph/ce/zphZodiac.h"
#include <cmath>
#include <cstdio>

IMPLEMENT_CO_DATABLOCK(zphZodiacPlaneData);
ConsoleDatablockType(zphZodiacPlaneData)
IMPLEMENT_CONOBJECT(zphZodiacPlane);

namespace
{
// Eight names for six directions: "front" and "back" are second names for forward and backward.
const EnumTable::Enums FaceEnums[] = {
   {zphZodiacPlaneData::FaceUp, "up"},           {zphZodiacPlaneData::FaceDown, "down"},
   {zphZodiacPlaneData::FaceForward, "forward"}, {zphZodiacPlaneData::FaceBackward, "backward"},
   {zphZodiacPlaneData::FaceRight, "right"},     {zphZodiacPlaneData::FaceLeft, "left"},
   {zphZodiacPlaneData::FaceForward, "front"},   {zphZodiacPlaneData::FaceBackward, "back"},
};
// The count must match the rows of FaceEnums when a name is added or removed.
const EnumTable FaceTable(8, FaceEnums);

/// The axis a facing direction lies on: 2 (z) for up and down, 1 (y) for forward and backward,
/// 0 (x) for right and left.
U32 faceAxis(S32 faceDir)
{
   // Depends on the facing values running in pairs: up and down, forward and backward, right and
   // left. Corners is indexed by the same values, so a reordering must change both.
   return faceDir <= zphZodiacPlaneData::FaceDown ? 2 : (faceDir <= zphZodiacPlaneData::FaceBackward ? 1 : 0);
}

/// The quad's corners on the unit square (plus or minus 0.5), per facing direction, wound
/// clockwise seen from the side the plane faces.
const F32 Corners[6][4][3] = {
   {{0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}},
   {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}},
   {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}},
   {{0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}},
   {{0, 0.5f, -0.5f}, {0, -0.5f, -0.5f}, {0, -0.5f, 0.5f}, {0, 0.5f, 0.5f}},
   {{0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0.5f, 0.5f}, {0, -0.5f, 0.5f}},
};
// Shared by all six rows of Corners, whose corners each start at the lower right as seen from the
// faced side. The image therefore reads the right way round from that side in every direction.
const F32 CornerUV[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};

void setBlend(U32 blend)
{
   // The values are those of the blend bits in the flags word. Mode 1 adds the source weighted by
   // its alpha, mode 2 darkens what is behind by the source colour, and anything else is ordinary
   // alpha blending.
   if (blend == 1)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   else if (blend == 2)
      glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
   else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
} // namespace

// ---- Datablock -------------------------------------------------------------------------------

zphZodiacPlaneData::zphZodiacPlaneData() : texture(StringTable->insert(""))
{
   // Brings the flags word in line with the default field values, for a datablock whose fields are
   // never set.
   fieldsToFlags();
}

zphZodiacPlaneData::zphZodiacPlaneData(const zphZodiacPlaneData& source, bool clone)
   : GameBaseData(source, clone), texture(source.texture), radius(source.radius), startAngle(source.startAngle),
     rotationRate(source.rotationRate), growInTime(source.growInTime), shrinkOutTime(source.shrinkOutTime),
     growthRate(source.growthRate), color(source.color), doubleSided(source.doubleSided), faceDir(source.faceDir),
     useFullTransform(source.useFullTransform), mTexture(source.mTexture), mFlags(source.mFlags),
     mBadPacket(source.mBadPacket)
{
   // The blend and trackOrientConstraint fields are missing from the list above on purpose of this
   // call: they are rebuilt from the copied flags word.
   flagsToFields();
}

void zphZodiacPlaneData::registerFields()
{
   Parent::registerFields();
   typedef zphZodiacPlaneData D;
   addField("texture", TypeFilename, Offset(texture, D));
   addField("radius", TypeF32, Offset(radius, D));
   addField("startAngle", TypeF32, Offset(startAngle, D));
   addField("rotationRate", TypeF32, Offset(rotationRate, D));
   addField("growInTime", TypeF32, Offset(growInTime, D));
   addField("shrinkOutTime", TypeF32, Offset(shrinkOutTime, D));
   addField("growthRate", TypeF32, Offset(growthRate, D));
   addField("color", TypeColorF, Offset(color, D));
   addField("blend", TypeEnum, Offset(blend, D), 1, &zphZodiacBlendTable());
   addField("trackOrientConstraint", TypeBool, Offset(trackOrientConstraint, D));
   addField("doubleSided", TypeBool, Offset(doubleSided, D));
   addField("faceDir", TypeEnum, Offset(faceDir, D), 1, &FaceTable);
   addField("useFullTransform", TypeBool, Offset(useFullTransform, D));
}

bool zphZodiacPlaneData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // The server needs no texture, and only a client receives packets, so the remaining checks are
   // for clients.
   if (server)
      return true;
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphZodiacPlaneData::unpackData()");
      return false;
   }
   if (texture[0])
      mTexture = TextureHandle(texture, TexMesh, false);
   return true;
}

void zphZodiacPlaneData::onFieldModified(const char* slotName)
{
   Parent::onFieldModified(slotName);
   // Runs after any field change, so code that reads the flags sees a new blend or orientation
   // setting at once.
   fieldsToFlags();
}

void zphZodiacPlaneData::fieldsToFlags()
{
   mFlags = (U32(blend) & BlendBits) | (trackOrientConstraint ? U32(TrackOrientConstraint) : 0);
}

void zphZodiacPlaneData::flagsToFields()
{
   blend = S32(mFlags & BlendBits);
   trackOrientConstraint = (mFlags & TrackOrientConstraint) != 0;
}

F32 zphZodiacPlaneData::calcRotationAngle(F32 elapsed, F32 rateFactor) const
{
   // The result keeps the sign of the sum: a rate of -90 over 5 seconds from 0 gives -450 and
   // returns -90, not 270.
   return std::fmod(rotationRate * elapsed * rateFactor + startAngle, 360.0f);
}

void zphZodiacPlaneData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // Refreshes the word before it is sent, since blend and trackOrientConstraint travel only
   // inside it.
   fieldsToFlags();
   stream->writeString(texture, 255);
   // The order and width of every write here must match unpackData, which reads the same six
   // values in the same order.
   for (F32 value : {radius, startAngle, rotationRate, growInTime, shrinkOutTime, growthRate})
      stream->write(value);
   stream->write(color);
   stream->write(mFlags);
   stream->write(U8(doubleSided ? 1 : 0));
   stream->writeFlag(useFullTransform);
   // Three bits hold 0 to 7, more than the six directions, which is why the reader checks the
   // range.
   stream->writeInt(faceDir, 3);
}

void zphZodiacPlaneData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   texture = stream->readSTString(true);
   for (F32* value : {&radius, &startAngle, &rotationRate, &growInTime, &shrinkOutTime, &growthRate})
      stream->read(value);
   stream->read(&color);
   stream->read(&mFlags);
   U8 sided = 0;
   stream->read(&sided);
   doubleSided = sided != 0;
   useFullTransform = stream->readFlag();
   faceDir = stream->readInt(3);
   // Lets go of the previous texture; preload then loads the one named by this packet.
   mTexture = TextureHandle();
   if (!stream->isValid() || faceDir > FaceLeft || (mFlags & BlendBits) == BlendBits)
   {
      // The flag makes preload refuse the datablock on the client. Until then faceDir and the
      // blend get valid values, as faceDir indexes the six rows of Corners.
      mBadPacket = true;
      faceDir = FaceUp;
      mFlags &= ~BlendBits;
   }
   // Comes last, so the fields are taken from the flags word after any correction.
   flagsToFields();
}

// ---- Object ----------------------------------------------------------------------------------

zphZodiacPlane::zphZodiacPlane()
{
   // Set at construction, so the object already counts as client-side when it is registered.
   setNetFlags(IsGhost);
}

bool zphZodiacPlane::onNewDataBlock(GameBaseData* dataBlock)
{
   // The cast gives null for a datablock of another type, and the change is then refused.
   mData = dynamic_cast<zphZodiacPlaneData*>(dataBlock);
   return mData && Parent::onNewDataBlock(dataBlock);
}

bool zphZodiacPlane::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (!mData && !onNewDataBlock(mDataBlock))
      return false;
   const F32 r = mData->radius, t = 0.01f;
   const U32 axis = faceAxis(mData->faceDir);
   // The box is a thin slab: radius 2 facing up gives 2 each way in x and y and 0.01 in z. The
   // small thickness keeps it from being completely flat. A direction out of range leaves the box
   // as it was.
   if (mData->faceDir >= zphZodiacPlaneData::FaceUp && mData->faceDir <= zphZodiacPlaneData::FaceLeft)
   {
      Point3F extent(r, r, r);
      extent[axis] = t;
      mObjectBox = Box3F(-extent, extent);
   }
   // The world box is derived from the object box, so it has to be refreshed before the scene
   // files the object by it.
   resetWorldBox();
   addToScene();
   return true;
}

void zphZodiacPlane::onRemove()
{
   // Undoes onAdd in reverse: out of the scene first, then the parent's clean-up.
   removeFromScene();
   Parent::onRemove();
}

Point3F zphZodiacPlane::sortPoint(const Point3F& camera) const
{
   const Point3F& scale = getScale();
   // The largest scale stands for all three axes, treating the plane as an evenly scaled disc.
   const F32 s = std::max(scale.x, std::max(scale.y, scale.z));
   if (s < 1e-6f)
   {
      // A plane scaled to nothing: the point of its box nearest the camera.
      const Box3F& box = getWorldBox();
      // Clamps the camera to the box on each axis; this branch also avoids the division by a
      // near-zero scale below.
      Point3F nearest;
      for (U32 i = 0; i < 3; i++)
         nearest[i] = std::min(std::max(camera[i], box.min[i]), box.max[i]);
      return nearest;
   }
   Point3F local;
   getRenderWorldTransform().mulP(camera, &local);
   local /= s;
   // Drops the camera onto the plane, then pulls it in to the disc's edge if it lies outside.
   // Facing up at the origin with scale 2 and currentRadius 1, a camera at (6, 0, 4) becomes (3,
   // 0, 2), (3, 0, 0), (1, 0, 0) and finally (2, 0, 0).
   local[faceAxis(mData->faceDir)] = 0;
   if (local.len() > currentRadius)
   {
      local.normalize();
      local *= currentRadius;
   }
   local *= s;
   Point3F world;
   getRenderTransform().mulP(local, &world);
   return world;
}

bool zphZodiacPlane::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // The state and key pair stops a second image when the same traversal reaches the object again,
   // for example through another zone.
   if (!visible || !mData || (mLastRenderState == state && mLastTraversalKey == traversalKey))
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   // Gives planes that share a datablock the same key, and with it the same texture.
   image->textureSortKey = U32(mData->getId());
   image->poly[0] = sortPoint(state->getCameraPosition());
   state->insertRenderImage(image);
   return false;
}

void zphZodiacPlane::renderObject(SceneState* state, SceneRenderImage*)
{
   const DglDrawScope scope;
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);
   dglMultMatrix(getRenderTransform());
   // Called last, so the scale applies to the quad first, in its own space, before rotation and
   // position.
   glScalef(getScale().x, getScale().y, getScale().z);
   renderBegin();
   renderQuad();
   renderEnd();
}

void zphZodiacPlane::renderBegin() const
{
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glBindTexture(GL_TEXTURE_2D, mData->getTexture().getGLName());
   glEnable(GL_BLEND);
   setBlend(mData->getFlags() & zphZodiacPlaneData::BlendBits);
   if (!mData->doubleSided)
   {
      // The corners are wound clockwise from the faced side, so clockwise has to count as front or
      // the visible side would be culled.
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      glEnable(GL_CULL_FACE);
   }
   // Translucent surfaces leave depth alone so that they do not hide others drawn after them.
   glDepthMask(GL_FALSE);
}

void zphZodiacPlane::renderQuad() const
{
   // The corners lie at 0.5, so the side is twice the radius: currentRadius 3 gives a side of 6
   // and corners at 3.
   const F32 side = currentRadius * 2.0f;
   const F32(&corners)[4][3] = Corners[mData->faceDir];
   glColor4f(color.red, color.green, color.blue, color.alpha);
   glBegin(GL_QUADS);
   for (U32 i = 0; i < 4; i++)
   {
      glTexCoord2f(CornerUV[i][0], CornerUV[i][1]);
      glVertex3f(corners[i][0] * side, corners[i][1] * side, corners[i][2] * side);
   }
   glEnd();
}

void zphZodiacPlane::renderEnd() const
{
   // Sets fixed values instead of saved ones, so the front face returns to counter-clockwise and
   // culling ends up off whatever they were before renderBegin.
   glDepthMask(GL_TRUE);
   glDisable(GL_ALPHA_TEST);
   glDisable(GL_CULL_FACE);
   glFrontFace(GL_CCW);
   glDisable(GL_BLEND);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDisable(GL_TEXTURE_2D);
}
