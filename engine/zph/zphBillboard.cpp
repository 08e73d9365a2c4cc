// The billboard datablock (fields, blend resolution, wire) and the billboard object (box,
// render image, the camera-facing quad with its render state).
#include "zph/zphBillboard.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "game/fx/particleEmitter.h"
#include "math/mathTypes.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "zph/zphWire.h"

IMPLEMENT_CO_DATABLOCK(zphBillboardData);
ConsoleDatablockType(zphBillboardData)
IMPLEMENT_CO_NETOBJECT(zphBillboard);

namespace
{
// These are the GL blend factor numbers themselves: resolveBlend stores them in the S32 fields and
// setupRenderState hands them to glBlendFunc with no more than a cast.
enum : S32
{
   GlZero = 0,
   GlOne = 1,
   GlSrcAlpha = 0x0302,
   GlOneMinusSrcAlpha = 0x0303,
};

// The enum values also index the Functions array in setupRenderState, so a new function needs an
// entry in both places, a new count in the table below and a new upper limit in unpackData.
const EnumTable::Enums TextureFunctionEnums[] = {
   {zphBillboardData::TexReplace, "replace"},
   {zphBillboardData::TexModulate, "modulate"},
   {zphBillboardData::TexAdd, "add"},
};
const EnumTable TextureFunctionTable(3, TextureFunctionEnums);

// A linear search by value, not by name; unpackData uses it to accept only factors that the script
// tables list.
bool inTable(const EnumTable& table, S32 value)
{
   for (S32 i = 0; i < table.size; i++)
      if (table.table[i].index == value)
         return true;
   return false;
}

/// A factor as the 16 bits of its field (an unset or unknown one as unset).
U32 factorBits(S32 value)
{
   // 0x0302 passes unchanged, while -1 or 0x10000 becomes 0xFFFF. The unset mark is itself 0xFFFF,
   // so it survives the trip in 16 bits.
   return value >= 0 && value <= 0xFFFF ? U32(value) : U32(zphBillboardData::BlendFactorUnset);
}
} // namespace

// Style undefined with both factors unset resolves to normal blending at preload.
zphBillboardData::zphBillboardData()
   : color(1.0f, 1.0f, 1.0f, 1.0f), texture(nullptr), dimensions(1.0f, 1.0f), blendStyle(BlendUndefined),
     srcBlendFactor(BlendFactorUnset), dstBlendFactor(BlendFactorUnset), textureFunction(TexModulate)
{
   // The order is (0,0), (0,1), (1,1), (1,0); drawQuad relies on it when it pairs coordinates with
   // corners.
   textureCoords[0].set(0.0f, 0.0f);
   textureCoords[1].set(0.0f, 1.0f);
   textureCoords[2].set(1.0f, 1.0f);
   textureCoords[3].set(1.0f, 0.0f);
}

zphBillboardData::zphBillboardData(const zphBillboardData& source, bool clone)
   : GameBaseData(source, clone), color(source.color), texture(source.texture), dimensions(source.dimensions),
     blendStyle(source.blendStyle), srcBlendFactor(source.srcBlendFactor), dstBlendFactor(source.dstBlendFactor),
     textureFunction(source.textureFunction), textureHandle(source.textureHandle)
{
   // An array member cannot be copied from another array in the initializer list, so the
   // coordinates are copied here.
   for (U32 i = 0; i < 4; i++)
      textureCoords[i] = source.textureCoords[i];
}

void zphBillboardData::registerFields()
{
   Parent::registerFields();
   typedef zphBillboardData D;
   addField("color", TypeColorF, Offset(color, D));
   addField("texture", TypeFilename, Offset(texture, D));
   addField("dimensions", TypePoint2F, Offset(dimensions, D));
   addField("textureCoords", TypePoint2F, Offset(textureCoords, D), 4);
   addField("blendStyle", TypeEnum, Offset(blendStyle, D), 1, &ParticleEmitterData::blendStyleTable());
   addField("srcBlendFactor", TypeEnum, Offset(srcBlendFactor, D), 1, &ParticleEmitterData::srcFactorTable());
   addField("dstBlendFactor", TypeEnum, Offset(dstBlendFactor, D), 1, &ParticleEmitterData::dstFactorTable());
   addField("textureFunction", TypeEnum, Offset(textureFunction, D), 1, &TextureFunctionTable);
}

// Settles style and factors together, and gives the same result when run again. On a client the
// style arrives undefined: an additive datablock sends 0x0302 and 1, both count as set, the style
// becomes BlendUser and the pair is kept as received.
void zphBillboardData::resolveBlend()
{
   const bool srcSet = srcBlendFactor != BlendFactorUnset;
   const bool dstSet = dstBlendFactor != BlendFactorUnset;
   // An incomplete user style drops to undefined and so ends in the default case below, which also
   // overwrites the one factor that was set.
   if (blendStyle == BlendUser && (!srcSet || !dstSet))
   {
      Con::warnf("zphBillboardData(%s) incomplete blend factor specification.", getName() ? getName() : "");
      blendStyle = BlendUndefined;
   }
   else if (blendStyle == BlendUndefined && srcSet && dstSet)
      blendStyle = BlendUser;

   switch (blendStyle)
   {
      case BlendAdditive:
         srcBlendFactor = GlSrcAlpha;
         dstBlendFactor = GlOne;
         break;
      case BlendSubtractive:
         srcBlendFactor = GlZero;
         dstBlendFactor = GlOneMinusSrcAlpha;
         break;
      case BlendPremultAlpha:
         srcBlendFactor = GlOne;
         dstBlendFactor = GlOneMinusSrcAlpha;
         break;
      case BlendUser:
         break;
      // Takes BlendNormal, an undefined style with fewer than two factors, and any number outside
      // the enum.
      default:
         blendStyle = BlendNormal;
         srcBlendFactor = GlSrcAlpha;
         dstBlendFactor = GlOneMinusSrcAlpha;
         break;
   }
}

bool zphBillboardData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // Only a client draws, so a server never loads the texture; a null or empty name leaves the
   // handle as it is.
   if (!server && texture && texture[0])
      textureHandle = TextureHandle(texture, TexMesh);
   resolveBlend();
   return true;
}

// The order and widths here must match unpackData exactly, since the stream carries no field
// names. The blend style is left out because the two factors already express it.
void zphBillboardData::packData(BitStream* stream)
{
   Parent::packData(stream);
   zphWriteColour(stream, color);
   stream->writeString(texture);
   stream->write(dimensions.x);
   stream->write(dimensions.y);
   for (const Point2F& coord : textureCoords)
   {
      stream->write(coord.x);
      stream->write(coord.y);
   }
   stream->writeInt(factorBits(srcBlendFactor), 16);
   stream->writeInt(factorBits(dstBlendFactor), 16);
   // The clamp keeps the value within the 16 bits written: 70000 goes out as 65535, which the
   // reader turns into TexModulate.
   stream->writeInt(U32(mClamp(textureFunction, 0, 0xFFFF)), 16);
}

void zphBillboardData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   color = zphReadColour(stream);
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   // The text buffer is local to this call, so the field must hold the interned copy.
   texture = StringTable->insert(text);
   stream->read(&dimensions.x);
   stream->read(&dimensions.y);
   for (Point2F& coord : textureCoords)
   {
      stream->read(&coord.x);
      stream->read(&coord.y);
   }
   srcBlendFactor = S32(stream->readInt(16));
   dstBlendFactor = S32(stream->readInt(16));
   textureFunction = S32(stream->readInt(16));
   // A received factor would otherwise reach glBlendFunc unchecked. If either one ends up unset,
   // resolveBlend falls back to normal blending for both.
   if (!inTable(ParticleEmitterData::srcFactorTable(), srcBlendFactor))
      srcBlendFactor = BlendFactorUnset;
   if (!inTable(ParticleEmitterData::dstFactorTable(), dstBlendFactor))
      dstBlendFactor = BlendFactorUnset;
   // The value was read as unsigned 16 bits, so only the upper limit needs a test.
   if (textureFunction > TexAdd)
      textureFunction = TexModulate;
   // Clears what preload derives, so that the style is resolved from the new factors and no
   // texture of an earlier name stays in use.
   blendStyle = BlendUndefined;
   textureHandle = TextureHandle();
}

// ---- The billboard -----------------------------------------------------------------------------

zphBillboard::zphBillboard()
{
   // Only ever on one client: a ghost from construction, never ghosted itself.
   mNetFlags = (mNetFlags & ~U32(Ghostable | ScopeAlways)) | IsGhost;
}

// The cast gives null for a datablock of another type, which is refused. Taking a datablock resets
// the live colour, so a colour set earlier with setLiveColor is lost.
bool zphBillboard::onNewDataBlock(GameBaseData* dataBlock)
{
   mBillboardData = dynamic_cast<zphBillboardData*>(dataBlock);
   if (!mBillboardData || !Parent::onNewDataBlock(dataBlock))
      return false;
   mLiveColor = mBillboardData->color;
   return true;
}

bool zphBillboard::onAdd()
{
   // A datablock named before the object was added is taken here: a ghost's base never reads it.
   if (!mBillboardData && (!mDataBlock || !onNewDataBlock(mDataBlock)))
      return false;
   if (!Parent::onAdd())
      return false;
   // The quad lies in the object's x-z plane, so the box is only 0.02 thick in y. Dimensions of 2
   // by 1 give x from -1 to 1 and z from -0.5 to 0.5. The box must be set before resetWorldBox,
   // which derives the world box from it.
   const F32 w = mBillboardData->dimensions.x * 0.5f;
   const F32 h = mBillboardData->dimensions.y * 0.5f;
   mObjectBox = Box3F(-w, -0.01f, -h, w, 0.01f, h);
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   addToScene();
   return true;
}

void zphBillboard::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

bool zphBillboard::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // The scene can reach one object several times in a traversal; remembering state and key lets
   // only the first visit add an image, so the quad is not blended twice.
   if (!mVisible || (mLastRenderState == state && mLastTraversalKey == traversalKey))
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!mBillboardData || !state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   // Translucent images are sorted by their reference point, which is why setImageRefPoint runs
   // before the insertion. Billboards that share a datablock get the same texture key.
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   image->tieBreak = mSortPriority;
   image->textureSortKey = U32(mBillboardData->getId());
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   return false;
}

void zphBillboard::renderObject(SceneState* state, SceneRenderImage*)
{
   if (!mBillboardData)
      return;
   // The projection and viewport are saved because setupObjectProjection replaces them for this
   // object. Each push has its pop below, and the function leaves the modelview matrix mode
   // current.
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   RectI viewport;
   dglGetViewport(&viewport);
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getRenderTransform());
   // The modelview's rotation part, transposed, turns the quad back to face the camera.
   F32 modelview[16];
   glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
   // GL returns the matrix by columns, so reading it as rows gives the transpose: modelview[1],
   // which is row 1, column 0, lands in facing(0, 1). For a pure rotation the transpose is the
   // inverse, so the two cancel. The translation stays zero, and the corners turn about the
   // object's origin.
   MatrixF facing(true);
   for (U32 row = 0; row < 3; row++)
      for (U32 column = 0; column < 3; column++)
         facing(row, column) = modelview[row * 4 + column];

   setupRenderState();
   drawQuad(facing);
   restoreRenderState();

   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
}

void zphBillboard::setupRenderState()
{
   static const GLint Functions[] = {GL_REPLACE, GL_MODULATE, GL_ADD};
   const S32 function = mBillboardData->textureFunction;
   glEnable(GL_TEXTURE_2D);
   // A function outside 0 to 2 is drawn as modulate instead of indexing past the array.
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, function >= 0 && function <= 2 ? Functions[function] : GL_MODULATE);
   glBindTexture(GL_TEXTURE_2D, mBillboardData->textureHandle.getGLName());
   glEnable(GL_BLEND);
   glBlendFunc(GLenum(mBillboardData->srcBlendFactor), GLenum(mBillboardData->dstBlendFactor));
   // The quad's corners wind clockwise towards the camera, as the shape renderer's front faces.
   glFrontFace(GL_CW);
   glEnable(GL_CULL_FACE);
   glCullFace(GL_BACK);
   // Depth writes are off so that the quad's transparent parts do not hide what is drawn behind it
   // later.
   glDepthMask(GL_FALSE);
}

void zphBillboard::drawQuad(const MatrixF& facing)
{
   // Scale is applied here, to the half sizes before turning: a height of 1 with a z scale of 3
   // gives h = 1.5. The y scale has no effect on a flat quad.
   const F32 w = mBillboardData->dimensions.x * 0.5f * mObjectScale.x;
   const F32 h = mBillboardData->dimensions.y * 0.5f * mObjectScale.z;
   Point3F corners[4] = {Point3F(w, 0, -h), Point3F(-w, 0, -h), Point3F(-w, 0, h), Point3F(w, 0, h)};
   for (Point3F& corner : corners)
      facing.mulP(corner);
   const Point2F* coords = mBillboardData->textureCoords;
   // Pairs each corner with its coordinate: the corner (w, -h) takes entry 2, by default (1,1),
   // and (-w, h) takes entry 0, by default (0,0).
   const Point2F* order[4] = {&coords[2], &coords[1], &coords[0], &coords[3]};
   // The fade scales alpha alone: a live alpha of 0.8 at fade 0.5 draws with 0.4.
   glColor4f(mLiveColor.red, mLiveColor.green, mLiveColor.blue, mLiveColor.alpha * mFade);
   glBegin(GL_QUADS);
   for (U32 i = 0; i < 4; i++)
   {
      glTexCoord2f(order[i]->x, order[i]->y);
      glVertex3fv(&corners[i].x);
   }
   glEnd();
}

// Sets fixed values rather than ones saved beforehand. The blend factors, the culled side and the
// bound texture stay as setupRenderState left them.
void zphBillboard::restoreRenderState()
{
   glDepthMask(GL_TRUE);
   glDisable(GL_CULL_FACE);
   glFrontFace(GL_CCW);
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}
