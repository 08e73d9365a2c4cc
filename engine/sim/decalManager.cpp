// Decals: the shared datablock part, DecalData, the keeping, ageing and drawing both managers
// share, and the client's decal manager.
#include "sim/decalManager.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "math/mathTypes.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "sceneGraph/sceneState.h"
#include "sim/fxDecalManager.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

// Keeps timed surface marks as pooled four-corner records and draws them in batches grouped by
// datablock. An addDecal call takes a record through addRecord, which may evict an older one, and
// then a placement function fills in its corners. Submitting for rendering queues one image and
// ages the list; ageing recycles expired records, sets the fade and sorts if records were added.
// Drawing later walks that list and starts a new batch whenever the datablock or blend mode
// changes. Records point straight at their datablock, so a dying datablock purges itself from both
// managers.
IMPLEMENT_CO_DATABLOCK(DecalData);
IMPLEMENT_CONOBJECT(DecalManager);
ConsoleDatablockType(DecalData)

DecalManager* gDecalManager = nullptr;

namespace
{
DecalPreferences sDecalPreferences = {true, 256, 5000, 0.016f};

// With an opaque texture and a life of 5000 ms, a decal fades to 0.1 at age 4875, so it vanishes
// from view about 125 ms before its record is recycled.
const F32 AlphaTestReference = 0.1f; // fragments at or below it are not drawn

/// Normalised, unless too short to have a direction.
Point3F normalised(const Point3F& v)
{
   const F32 length = v.len();
   return length > 0.0001f ? v / length : v;
}
} // namespace

// A cube around the origin that reaches MaxExtent along each axis both ways.
Box3F decalManagerBox()
{
   const F32 extent = DecalDataBase::MaxExtent;
   return Box3F(Point3F(-extent, -extent, -extent), Point3F(extent, extent, extent));
}

// ---- The datablocks -------------------------------------------------------------------------------------

DecalDataBase::DecalDataBase(S32 defaultLifeSpan) : textureName(StringTable->insert("")), lifeSpan(defaultLifeSpan) {}

// Records hold a plain pointer to their datablock and read its life span, id and texture every
// frame, so none may outlive it. Either manager may be absent, hence the null tests.
DecalDataBase::~DecalDataBase()
{
   if (gDecalManager)
      gDecalManager->purgeDatablock(this);
   if (gFxDecalManager)
      gFxDecalManager->purgeDatablock(this);
}

// A template because Offset needs the concrete class whose fields are being registered. The body
// lives here, so each datablock class that calls it needs an explicit instantiation below.
template <class T> void DecalDataBase::addSharedFields()
{
   addField("sizeX", TypeF32, Offset(sizeX, T));
   addField("sizeY", TypeF32, Offset(sizeY, T));
   addField("textureName", TypeFilename, Offset(textureName, T));
   addField("SelfIlluminated", TypeBool, Offset(selfIlluminated, T));
   addField("LifeSpan", TypeS32, Offset(lifeSpan, T));
   addField("finalScale", TypePoint3F, Offset(finalScale, T));
}
template void DecalDataBase::addSharedFields<DecalData>();
template void DecalDataBase::addSharedFields<fxDecalData>();

// The order and widths must match unpackData exactly, since the stream carries no field names. The
// texture handle is not sent; the receiver loads it from the name in preload.
void DecalDataBase::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(sizeX);
   stream->write(sizeY);
   stream->writeString(textureName ? textureName : "");
   stream->write(U8(selfIlluminated ? 1 : 0));
   stream->write(lifeSpan);
   stream->write(finalScale.x);
   stream->write(finalScale.y);
   stream->write(finalScale.z);
}

void DecalDataBase::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&sizeX);
   stream->read(&sizeY);
   // The text lands in a local buffer, so it is interned in the string table before the function
   // returns; textureName then points at the table's entry.
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   textureName = StringTable->insert(text);
   U8 self = 0;
   stream->read(&self);
   selfIlluminated = self != 0;
   stream->read(&lifeSpan);
   stream->read(&finalScale.x);
   stream->read(&finalScale.y);
   stream->read(&finalScale.z);
}

// Sizes are repaired with a warning, while a missing name or a texture that fails to load makes
// the preload fail with a message in errorBuffer. The sizes come first, so a server and a client
// both end up with usable ones.
bool DecalDataBase::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // The negated test: a size that is no number, or no finite one, is repaired too.
   if (!(sizeX >= 0.0f && std::isfinite(sizeX)))
   {
      Con::warnf("%s::preload: sizeX < 0", preloadName());
      sizeX = 0.0f;
   }
   if (!(sizeY >= 0.0f && std::isfinite(sizeY)))
   {
      Con::warnf("%s::preload: sizeY < 0", preloadName());
      sizeY = 0.0f;
   }
   // Runs after the two repairs above, so both values are finite and not negative here. An
   // infinite size has therefore already become 0, not MaxExtent.
   for (F32* size : {&sizeX, &sizeY})
      if (*size > MaxExtent)
      {
         Con::warnf("%s::preload: %s > %g", preloadName(), size == &sizeX ? "sizeX" : "sizeY", MaxExtent);
         *size = MaxExtent;
      }
   if (!textureName || !textureName[0])
   {
      std::snprintf(errorBuffer, 256, "No texture name for decal!");
      return false;
   }
   // The server never draws, so it needs the name to be present but loads no picture.
   if (server)
      return true;
   // A name that fails the path test gives an empty handle, which ends in the same error as a
   // texture that cannot be loaded.
   texture = Platform::isSafePath(textureName) ? TextureHandle(textureName, TexMesh, false) : TextureHandle();
   // Before a GL context exists a texture keeps its picture until its upload.
   if (!texture || (texture.getGLName() == 0 && TextureManager::uploadsAllowed()))
   {
      std::snprintf(errorBuffer, 256, "Unable to load texture: %s for decal!", textureName);
      return false;
   }
   return true;
}

// The preference is read once, at construction: changing it later alters the default of datablocks
// created afterwards, not the life span of existing ones.
DecalData::DecalData() : DecalDataBase(sDecalPreferences.decalTimeout) {}

void DecalData::registerFields()
{
   Parent::registerFields();
   addSharedFields<DecalData>();
}

// ---- Placement ------------------------------------------------------------------------------------------

namespace
{
/// Corners 0 to 3 around the centre: + side + second, + side - second, - side - second,
/// - side + second.
void setCorners(DecalRecord& decal, const Point3F& center, const Point3F& side, const Point3F& second)
{
   decal.corners[0] = center + side + second;
   decal.corners[1] = center + side - second;
   decal.corners[2] = center - side - second;
   decal.corners[3] = center - side + second;
}

/// Normalised by the math kernels, then scaled component by component and by the size.
Point3F scaledAxis(Point3F axis, const Point3F& scale, F32 size)
{
   axis.normalize();
   axis.convolve(scale);
   return axis * size;
}
} // namespace

bool canOrientDecal(const Point3F& up, const Point3F& normal)
{
   return mDot(up, normal) < 0.98f;
}

// Each side formula gives zero when dotted with the normal, so side lies in the surface. The flat
// case is separate because (normal.y, -normal.x, 0) vanishes for a vertical normal. For normal (0,
// 0, 1), side is (-1, 0, 0) and second is (0, 1, 0). The offset lifts the quad off the surface
// along the normal.
void placeImpactDecal(DecalRecord& decal, const Point3F& position, const Point3F& normal, F32 offset)
{
   // The side axis lies in the surface, across the world's up (or its y for a flat surface).
   Point3F side = mFabs(normal.z) > 0.9f ? Point3F(-normal.z, 0.0f, normal.x) : Point3F(normal.y, -normal.x, 0.0f);
   Point3F second = mCross(side, normal);
   const Point3F center = position + normalised(normal) * offset;
   side = normalised(side) * decal.dataBlock->sizeX;
   second = normalised(second) * decal.dataBlock->sizeY;
   setCorners(decal, center, side, second);
}

void placeOrientedDecal(DecalRecord& decal, const Point3F& position, const Point3F& up, const Point3F& normal,
                        const Point3F& scale, F32 offset)
{
   // Side is perpendicular to both up and normal; crossing normal with side then gives up
   // flattened into the surface, so the decal's second axis follows up as closely as the surface
   // permits.
   const Point3F side = mCross(up, normal);
   const Point3F second = mCross(normal, side);
   Point3F lift = normal;
   lift.normalize();
   setCorners(decal, position + lift * offset, scaledAxis(side, scale, decal.dataBlock->sizeX),
              scaledAxis(second, scale, decal.dataBlock->sizeY));
}

// ---- Keeping -------------------------------------------------------------------------------------------------

template <class Record> Vector<DecalVertex> DecalKeeper<Record>::smVertices;
template <class Record> Vector<U32> DecalKeeper<Record>::smIndices;

template <class Record>
DecalKeeper<Record>::DecalKeeper(const DecalPreferences& preferences) : mPreferences(preferences)
{
   // Corners are stored in world space, so the object box serves as the world box unchanged.
   mTypeMask |= DecalManagerObjectType;
   mObjectBox = decalManagerBox();
   mWorldBox = mObjectBox;
}

// Each record, live or free, sits inside one of these blocks, so freeing the blocks frees them all
// and the lists need no walk.
template <class Record> DecalKeeper<Record>::~DecalKeeper()
{
   for (Record* block : mBlocks)
      delete[] block;
}

// Blocks are never moved or released before the destructor, so record pointers stay valid while
// the pool grows.
template <class Record> Record* DecalKeeper<Record>::newDecalRecord()
{
   if (!mFreeList)
   {
      Record* block = new Record[BlockSize];
      mBlocks.push_back(block);
      for (U32 i = 0; i + 1 < U32(BlockSize); i++)
         block[i].next = &block[i + 1];
      block[BlockSize - 1].next = nullptr;
      mFreeList = block;
   }
   Record* record = mFreeList;
   // The link must be read before the record is reset, because the reset overwrites it.
   mFreeList = static_cast<Record*>(record->next);
   *record = Record();
   return record;
}

template <class Record> void DecalKeeper<Record>::recycleDecalRecord(Record* record)
{
   record->next = mFreeList;
   mFreeList = record;
}

// Evicts the decal with the least life left, not the oldest. The difference is signed: a life of
// 5000 created at 1000 has -1000 left at time 7000, which as an unsigned number would look like
// the longest life of all.
template <class Record> void DecalKeeper<Record>::dropSoonestDecal()
{
   if (mDecals.empty())
      return;
   const U32 now = Platform::getVirtualMilliseconds();
   U32 soonest = 0;
   S32 least = 0;
   for (U32 i = 0; i < mDecals.size(); i++)
   {
      const Record* decal = mDecals[i];
      // Signed, so that a decal past its life counts as the soonest.
      const S32 left = S32(U32(decal->dataBlock->lifeSpan) + decal->creationTime - now);
      if (i == 0 || left < least)
      {
         least = left;
         soonest = i;
      }
   }
   Record* dropped = mDecals[soonest];
   // The last entry fills the hole, which is quick but breaks the sorted order; addRecord, the
   // caller, asks for a new sort.
   mDecals[soonest] = mDecals.last();
   mDecals.pop_back();
   recycleDecalRecord(dropped);
}

// Returns null when decals are limited to none or there is no datablock. Otherwise the record is
// already in the list, so the caller must place its corners before the next draw.
template <class Record> Record* DecalKeeper<Record>::addRecord(DecalDataBase* dataBlock)
{
   const S32 most = mPreferences.maxNumDecals;
   if (most <= 0 || !dataBlock)
      return nullptr;
   // Dropping comes before allocating, so at the limit the record just freed is the one handed out
   // again and the pool does not grow.
   if (mDecals.size() >= U32(most))
      dropSoonestDecal();
   Record* decal = newDecalRecord();
   decal->dataBlock = dataBlock;
   decal->creationTime = Platform::getVirtualMilliseconds();
   mDecals.push_back(decal);
   mSortNeeded = true;
   return decal;
}

// Compacts the list in place: the write position never passes the read position. The order of the
// survivors is kept, so no new sort is needed.
template <class Record> void DecalKeeper<Record>::purgeDatablock(const DecalDataBase* dataBlock)
{
   U32 kept = 0;
   for (Record* decal : mDecals)
      if (decal->dataBlock == dataBlock)
         recycleDecalRecord(decal);
      else
         mDecals[kept++] = decal;
   mDecals.setSize(kept);
}

// For a life of 5000 ms a decal is solid up to 3750 and fades over the last 1250, so at age 4375
// its alpha is 1 - 625 / 1250 = 0.5. The unsigned subtraction keeps ages right when the
// millisecond clock wraps.
template <class Record> void DecalKeeper<Record>::ageDecals()
{
   const U32 now = Platform::getVirtualMilliseconds();
   U32 kept = 0;
   for (Record* decal : mDecals)
   {
      const U32 age = now - decal->creationTime;
      const U32 life = U32(decal->dataBlock->lifeSpan);
      if (age > life)
      {
         recycleDecalRecord(decal);
         continue;
      }
      // Widened to 64 bits because three times a long life would overflow 32.
      const U32 solid = U32(U64(life) * 3 / 4);
      const U32 fade = life / 4;
      // A life of under 4 ms has no fade: it stays solid until it goes.
      decal->alpha = age > solid && fade != 0 ? 1.0f - F32(age - solid) / F32(fade) : 1.0f;
      stepDecal(*decal);
      mDecals[kept++] = decal;
   }
   mDecals.setSize(kept);
   if (mSortNeeded)
      sortDecals();
}

template <class Record> void DecalKeeper<Record>::sortDecals()
{
   // By datablock id, keeping the order of equals: the same batches every frame.
   std::stable_sort(mDecals.begin(), mDecals.end(), [](const Record* a, const Record* b) {
      return a->dataBlock->getId() < b->dataBlock->getId();
   });
   mSortNeeded = false;
}

// ---- Submission and drawing ----------------------------------------------------------------------------

template <class Record>
bool DecalKeeper<Record>::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // One traversal can reach this object more than once; the remembered state and key let it queue
   // a single image for each.
   if (!mPreferences.on || (mLastRenderState == state && mLastTraversalKey == traversalKey))
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (mDecals.empty())
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortFirst;
   state->insertRenderImage(image);
   // Ageing happens here, not in the draw, and may empty the list after the image was queued.
   // renderObject then finds nothing to batch, which drawBatch accepts.
   ageDecals();
   return false;
}

// The array pointers are set again for each batch because the vectors may have reallocated as they
// grew. GL reads client arrays during glDrawElements, so both can be cleared straight afterwards
// and the next batch counts its vertices from 0 again.
template <class Record> void DecalKeeper<Record>::drawBatch()
{
   if (smIndices.empty())
      return;
   glVertexPointer(3, GL_FLOAT, sizeof(DecalVertex), &smVertices[0].x);
   glTexCoordPointer(2, GL_FLOAT, sizeof(DecalVertex), &smVertices[0].u);
   glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(DecalVertex), smVertices[0].color);
   glDrawElements(GL_TRIANGLES, GLsizei(smIndices.size()), GL_UNSIGNED_INT, &smIndices[0]);
   mLastBatches++;
   smVertices.clear();
   smIndices.clear();
}

template <class Record> void DecalKeeper<Record>::renderObject(SceneState* state, SceneRenderImage*)
{
   mLastBatches = 0;
   if (!mPreferences.on)
      return;
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   // The viewport is saved before the base projection is set up and put back as the last step.
   RectI viewport;
   dglGetViewport(&viewport);
   state->setupBaseProjection();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();

   smVertices.clear();
   smIndices.clear();
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glEnableClientState(GL_COLOR_ARRAY);
   glEnable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glEnable(GL_ALPHA_TEST);
   // Decals are still depth tested but write no depth, so overlapping ones blend instead of hiding
   // each other or whatever is drawn later.
   glDepthMask(GL_FALSE);
   glAlphaFunc(GL_GREATER, AlphaTestReference);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   // Modulating lets the vertex alpha scale the texture's own alpha, which is how the fade reaches
   // the screen.
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_POLYGON_OFFSET_FILL);
   // Pulls the quads slightly towards the viewer in depth, so they do not flicker against the
   // surface they lie on.
   glPolygonOffset(-1.0f, -1.0f);

   const DecalDataBase* current = nullptr;
   // Must agree with the blend function set above, since the loop changes blending only when a
   // decal differs from this value.
   bool selfIlluminated = false;
   for (const Record* decal : mDecals)
   {
      const DecalDataBase* data = decal->dataBlock;
      if (data != current)
      {
         // Pending quads belong to the previous texture and must be drawn before the new one is
         // bound. On the first decal there are none and the call does nothing.
         drawBatch();
         glBindTexture(GL_TEXTURE_2D, data->texture.getGLName());
         current = data;
      }
      if (data->selfIlluminated != selfIlluminated)
      {
         drawBatch();
         // Self-illuminated decals add their light to the background; the others cover it in
         // proportion to alpha.
         glBlendFunc(GL_SRC_ALPHA, data->selfIlluminated ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
         selfIlluminated = data->selfIlluminated;
      }
      // The clamp matters because of rounding in ageDecals: a life of 5003 gives solid 3752 and
      // fade 1250, so at age 5003 alpha is 1 - 1251 / 1250, just below 0, and the cast to a byte
      // needs a value in range.
      const U8 alpha = U8(mClampF(decal->alpha, 0.0f, 1.0f) * 255.0f);
      const U32 first = smVertices.size();
      // Corner 3 at (0, 0), 2 at (0, 1), 1 at (1, 1), 0 at (1, 0).
      static const U8 order[4] = {3, 2, 1, 0};
      static const F32 uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
      for (U32 i = 0; i < 4; i++)
      {
         const Point3F& corner = decal->corners[order[i]];
         smVertices.push_back({corner.x, corner.y, corner.z, uv[i][0], uv[i][1], {255, 255, 255, alpha}});
      }
      // Two triangles share the diagonal between the quad's first and third vertices. The second
      // decal of a batch has first = 4 and adds 4, 5, 6, 6, 7, 4.
      for (const U32 k : {0u, 1u, 2u, 2u, 3u, 0u})
         smIndices.push_back(first + k);
   }
   drawBatch();

   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisableClientState(GL_COLOR_ARRAY);
   glDisable(GL_POLYGON_OFFSET_FILL);
   glDepthMask(GL_TRUE);
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_ALPHA_TEST);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   // The modelview stack is still the selected one here, so it is popped first; the projection
   // needs a mode switch, and modelview is left selected at the end.
   glPopMatrix();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
}

// The member templates are defined in this source, so both record types are instantiated here for
// code elsewhere to link against.
template class DecalKeeper<DecalRecord>;
template class DecalKeeper<FxDecalRecord>;

// ---- The decal manager ----------------------------------------------------------------------------------

DecalManager::DecalManager() : Parent(sDecalPreferences) {}

void DecalManager::registerFields()
{
   Parent::registerFields();
   // The console variables are bound to the address of the static preferences, which exist for the
   // whole run.
   Con::addVariable("$pref::decalsOn", TypeBool, &sDecalPreferences.on);
   Con::addVariable("$pref::Decal::maxNumDecals", TypeS32, &sDecalPreferences.maxNumDecals);
   Con::addVariable("$pref::Decal::decalTimeout", TypeS32, &sDecalPreferences.decalTimeout);
   Con::addVariable("$pref::Decal::decalOffset", TypeF32, &sDecalPreferences.decalOffset);
}

// When addRecord returns null, nothing is placed and the call is silently ignored.
void DecalManager::addDecal(const Point3F& position, const Point3F& normal, DecalDataBase* dataBlock)
{
   if (DecalRecord* decal = addRecord(dataBlock))
      placeImpactDecal(*decal, position, normal, getPreferences().decalOffset);
}

void DecalManager::addDecal(const Point3F& position, const Point3F& up, const Point3F& normal, const Point3F& scale,
                            DecalDataBase* dataBlock)
{
   // Tested before a record is taken: addRecord may evict a live decal and lists the new one at
   // once, so a refusal after it would leave a record without corners.
   if (!canOrientDecal(up, normal))
      return;
   if (DecalRecord* decal = addRecord(dataBlock))
      placeOrientedDecal(*decal, position, up, normal, scale, getPreferences().decalOffset);
}
