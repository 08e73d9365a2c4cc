// ShapeBaseData: the fields, the wire form, preload and the two deploy questions.
#include "collision/earlyOutPolyList.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/dataBlockRefs.h"
#include "game/fx/debris.h"
#include "game/fx/explosion.h"
#include "game/shapeBase.h"
#include "dgl/gTexManager.h"
#include "math/mMathFn.h"
#include "math/mPlaneTransformer.h"
#include "math/mathUtils.h"
#include "math/mQuat.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "ts/tsDetailQueries.h"
#include "ts/tsShape.h"
#include <cctype>
#include <cstdio>
#include <cstring>

IMPLEMENT_CO_DATABLOCK(ShapeBaseData);

namespace
{
/// The class defaults that a float on the wire is compared with: a subclass's own defaults
/// still cost their 33 bits.
const ShapeBaseData& classDefaults()
{
   // Built on the first call rather than at program start, because the constructor already needs
   // the string table.
   static const ShapeBaseData defaults;
   return defaults;
}

} // namespace

// Names start as the table's empty string rather than null, so code that reads their first
// character or writes them to a stream has a real string. A node of -1 means that the shape has no
// such node.
ShapeBaseData::ShapeBaseData()
   : shapeName(StringTable->insert("")), cloakTexName(StringTable->insert("")),
     debrisShapeName(StringTable->insert(""))
{
   for (S32 i = 0; i < NumHudRenderImages; i++)
      hudImageNameFriendly[i] = hudImageNameEnemy[i] = StringTable->insert("");
   for (S32& node : mountPointNode)
      node = -1;
}

// The members are copied by hand, so a field added to the class has to be added here as well, or a
// copy silently keeps the default.
ShapeBaseData::ShapeBaseData(const ShapeBaseData& other, bool clone) : GameBaseData(other, clone)
{
   // Every member but the object's own registration state, sharing the shape handles.
   shadowEnable = other.shadowEnable;
   shadowCanMove = other.shadowCanMove;
   shadowCanAnimate = other.shadowCanAnimate;
   // Names are pointers into the string table, so copying the pointer is enough and nothing is
   // freed twice.
   shapeName = other.shapeName;
   cloakTexName = other.cloakTexName;
   emap = other.emap;
   explosion = other.explosion;
   // The id goes along with the pointer, so a copy made before preload has resolved the reference
   // can still resolve it itself.
   explosionId = other.explosionId;
   underwaterExplosion = other.underwaterExplosion;
   underwaterExplosionId = other.underwaterExplosionId;
   // A default debris belongs to the datablock that made it: the copy makes its own.
   debris = other.debris == other.mDefaultDebris.get() ? nullptr : other.debris;
   debrisId = other.debrisId;
   renderWhenDestroyed = other.renderWhenDestroyed;
   debrisShapeName = other.debrisShapeName;
   mass = other.mass;
   drag = other.drag;
   density = other.density;
   maxEnergy = other.maxEnergy;
   maxDamage = other.maxDamage;
   disabledLevel = other.disabledLevel;
   destroyedLevel = other.destroyedLevel;
   repairRate = other.repairRate;
   inheritEnergyFromMount = other.inheritEnergyFromMount;
   isInvincible = other.isInvincible;
   cameraMaxDist = other.cameraMaxDist;
   cameraMinDist = other.cameraMinDist;
   cameraDefaultFov = other.cameraDefaultFov;
   cameraMinFov = other.cameraMinFov;
   cameraMaxFov = other.cameraMaxFov;
   firstPersonOnly = other.firstPersonOnly;
   useEyePoint = other.useEyePoint;
   observeThroughObject = other.observeThroughObject;
   for (S32 i = 0; i < NumHudRenderImages; i++)
   {
      hudImageNameFriendly[i] = other.hudImageNameFriendly[i];
      hudImageNameEnemy[i] = other.hudImageNameEnemy[i];
      hudRenderCenter[i] = other.hudRenderCenter[i];
      hudRenderModulated[i] = other.hudRenderModulated[i];
      hudRenderAlways[i] = other.hudRenderAlways[i];
      hudRenderDistance[i] = other.hudRenderDistance[i];
      hudRenderName[i] = other.hudRenderName[i];
   }
   computeCRC = other.computeCRC;
   distToScaleRatio = other.distToScaleRatio;
   silentBBoxValidation = other.silentBBoxValidation;
   shape = other.shape;
   debrisShape = other.debrisShape;
   mCRC = other.mCRC;
   eyeNode = other.eyeNode;
   cameraNode = other.cameraNode;
   shadowNode = other.shadowNode;
   shadowFactor1 = other.shadowFactor1;
   shadowFactor2 = other.shadowFactor2;
   for (S32 i = 0; i < NumMountPoints; i++)
      mountPointNode[i] = other.mountPointNode[i];
   debrisDetail = other.debrisDetail;
   damageSequence = other.damageSequence;
   visibilitySequence = other.visibilitySequence;
   // Details and bounds belong together by index, so one must not be copied without the other.
   collisionDetails = other.collisionDetails;
   collisionBounds = other.collisionBounds;
   LOSDetails = other.LOSDetails;
}

// Defined in this file, where DebrisData is a complete type, as the unique_ptr that owns the
// default debris needs for deleting it.
ShapeBaseData::~ShapeBaseData() = default;

// Returns the debris set by a field or found by preload, and otherwise a default one made on the
// first request. The datablock owns that default, so callers must not delete it or use it after
// the datablock is gone.
DebrisData* ShapeBaseData::getDebrisData()
{
   // Made once: pieces of an earlier break may still use it.
   if (!debris)
   {
      if (!mDefaultDebris)
         mDefaultDebris = std::make_unique<DebrisData>();
      debris = mDefaultDebris.get();
   }
   return debris;
}

void ShapeBaseData::registerFields()
{
   Parent::registerFields();

   addGroup("Shadows");
   addField("shadowEnable", TypeBool, Offset(shadowEnable, ShapeBaseData));
   addField("shadowCanMove", TypeBool, Offset(shadowCanMove, ShapeBaseData));
   addField("shadowCanAnimate", TypeBool, Offset(shadowCanAnimate, ShapeBaseData));
   endGroup("Shadows");

   addGroup("Render");
   // Some script names differ from the members behind them: shapeFile sets shapeName and
   // cloakTexture sets cloakTexName.
   addField("shapeFile", TypeFilename, Offset(shapeName, ShapeBaseData));
   addField("cloakTexture", TypeFilename, Offset(cloakTexName, ShapeBaseData));
   addField("emap", TypeBool, Offset(emap, ShapeBaseData));
   endGroup("Render");

   addGroup("Destruction");
   // The script fields set the pointers. The matching ids are not fields: unpackData fills them in
   // on the receiving side.
   addField("explosion", TypeExplosionDataPtr, Offset(explosion, ShapeBaseData));
   onlyKeepClearSubstitutions("explosion");
   addField("underwaterExplosion", TypeExplosionDataPtr, Offset(underwaterExplosion, ShapeBaseData));
   onlyKeepClearSubstitutions("underwaterExplosion");
   addField("debris", TypeDebrisDataPtr, Offset(debris, ShapeBaseData));
   onlyKeepClearSubstitutions("debris");
   addField("renderWhenDestroyed", TypeBool, Offset(renderWhenDestroyed, ShapeBaseData));
   addField("debrisShapeName", TypeFilename, Offset(debrisShapeName, ShapeBaseData));
   endGroup("Destruction");

   addGroup("Physics");
   addField("mass", TypeF32, Offset(mass, ShapeBaseData));
   addField("drag", TypeF32, Offset(drag, ShapeBaseData));
   addField("density", TypeF32, Offset(density, ShapeBaseData));
   endGroup("Physics");

   addGroup("Damage/Energy");
   addField("maxEnergy", TypeF32, Offset(maxEnergy, ShapeBaseData));
   addField("maxDamage", TypeF32, Offset(maxDamage, ShapeBaseData));
   addField("disabledLevel", TypeF32, Offset(disabledLevel, ShapeBaseData));
   addField("destroyedLevel", TypeF32, Offset(destroyedLevel, ShapeBaseData));
   addField("repairRate", TypeF32, Offset(repairRate, ShapeBaseData));
   addField("inheritEnergyFromMount", TypeBool, Offset(inheritEnergyFromMount, ShapeBaseData));
   addField("isInvincible", TypeBool, Offset(isInvincible, ShapeBaseData));
   endGroup("Damage/Energy");

   addGroup("Camera");
   addField("cameraMaxDist", TypeF32, Offset(cameraMaxDist, ShapeBaseData));
   addField("cameraMinDist", TypeF32, Offset(cameraMinDist, ShapeBaseData));
   addField("cameraDefaultFov", TypeF32, Offset(cameraDefaultFov, ShapeBaseData));
   addField("cameraMinFov", TypeF32, Offset(cameraMinFov, ShapeBaseData));
   addField("cameraMaxFov", TypeF32, Offset(cameraMaxFov, ShapeBaseData));
   addField("firstPersonOnly", TypeBool, Offset(firstPersonOnly, ShapeBaseData));
   addField("useEyePoint", TypeBool, Offset(useEyePoint, ShapeBaseData));
   addField("observeThroughObject", TypeBool, Offset(observeThroughObject, ShapeBaseData));
   endGroup("Camera");

   // Deprecated, stored only.
   addGroup("HUD");
   // Two script names for one array: hudImageName and hudImageNameFriendly write the same members,
   // so the one assigned last wins.
   addField("hudImageName", TypeFilename, Offset(hudImageNameFriendly, ShapeBaseData), NumHudRenderImages);
   addField("hudImageNameFriendly", TypeFilename, Offset(hudImageNameFriendly, ShapeBaseData), NumHudRenderImages);
   addField("hudImageNameEnemy", TypeFilename, Offset(hudImageNameEnemy, ShapeBaseData), NumHudRenderImages);
   addField("hudRenderCenter", TypeBool, Offset(hudRenderCenter, ShapeBaseData), NumHudRenderImages);
   addField("hudRenderModulated", TypeBool, Offset(hudRenderModulated, ShapeBaseData), NumHudRenderImages);
   addField("hudRenderAlways", TypeBool, Offset(hudRenderAlways, ShapeBaseData), NumHudRenderImages);
   addField("hudRenderDistance", TypeBool, Offset(hudRenderDistance, ShapeBaseData), NumHudRenderImages);
   addField("hudRenderName", TypeBool, Offset(hudRenderName, ShapeBaseData), NumHudRenderImages);
   endGroup("HUD");

   addGroup("Misc");
   addField("computeCRC", TypeBool, Offset(computeCRC, ShapeBaseData));
   addField("distToScaleRatio", TypeF32, Offset(distToScaleRatio, ShapeBaseData));
   endGroup("Misc");

   addField("silentBBoxValidation", TypeBool, Offset(silentBBoxValidation, ShapeBaseData));
}

TSShape* ShapeBaseData::getShape() const
{
   // Gives null while the handle is empty, as after a preload without a shape name, so callers
   // have to test the result.
   return shape.getObject();
}

// ---- Wire form ---------------------------------------------------------------------------------------

void ShapeBaseData::packData(BitStream* stream)
{
   // The order of the writes is the wire format. unpackData has to read the same items in the same
   // order, and one item added or moved on one side only shifts everything after it.
   Parent::packData(stream);
   const ShapeBaseData& defaults = classDefaults();

   // The checksum follows its flag only when checking is on. The server's preload computes it, so
   // that has to run before the packing for a client to have the right value to compare with.
   if (stream->writeFlag(computeCRC))
      stream->write(mCRC);
   stream->writeFlag(shadowEnable);
   stream->writeFlag(shadowCanMove);
   stream->writeFlag(shadowCanAnimate);
   stream->writeString(shapeName);
   stream->writeString(cloakTexName);
   // A float equal to the class default is not sent in full, and the reader puts in its own
   // default. Both sides must therefore be built with the same defaults.
   writeUnlessDefault(stream, mass, defaults.mass);
   writeUnlessDefault(stream, drag, defaults.drag);
   writeUnlessDefault(stream, density, defaults.density);
   writeUnlessDefault(stream, maxEnergy, defaults.maxEnergy);
   writeUnlessDefault(stream, cameraMaxDist, defaults.cameraMaxDist);
   writeUnlessDefault(stream, cameraMinDist, defaults.cameraMinDist);
   // The default field of view is kept within its limits here, on the server too.
   cameraDefaultFov = mClampF(cameraDefaultFov, cameraMinFov, cameraMaxFov);
   writeUnlessDefault(stream, cameraDefaultFov, defaults.cameraDefaultFov);
   writeUnlessDefault(stream, cameraMinFov, defaults.cameraMinFov);
   writeUnlessDefault(stream, cameraMaxFov, defaults.cameraMaxFov);
   stream->writeString(debrisShapeName);
   stream->writeFlag(observeThroughObject);
   // Only a reference to the other datablock is sent, not its contents; the reader receives it as
   // an id.
   writeDataBlockRef(stream, debris);
   stream->writeFlag(emap);
   stream->writeFlag(isInvincible);
   stream->writeFlag(renderWhenDestroyed);
   writeDataBlockRef(stream, explosion);
   writeDataBlockRef(stream, underwaterExplosion);
   stream->writeFlag(inheritEnergyFromMount);
   writeUnlessDefault(stream, distToScaleRatio, defaults.distToScaleRatio);
   stream->writeFlag(firstPersonOnly);
   stream->writeFlag(useEyePoint);
   stream->writeFlag(silentBBoxValidation);
}

void ShapeBaseData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   const ShapeBaseData& defaults = classDefaults();
   // One buffer serves all the strings in turn. Each is put into the string table before the next
   // read overwrites it.
   char buffer[BitStream::StringBufferSize];

   // With the flag off no checksum is in the stream, so reading one anyway would put every later
   // field out of step.
   computeCRC = stream->readFlag();
   if (computeCRC)
      stream->read(&mCRC);
   shadowEnable = stream->readFlag();
   shadowCanMove = stream->readFlag();
   shadowCanAnimate = stream->readFlag();
   stream->readString(buffer);
   shapeName = StringTable->insert(buffer);
   stream->readString(buffer);
   cloakTexName = StringTable->insert(buffer);
   // The default passed here has to be the one the writer compared with, member for member.
   mass = readUnlessDefault(stream, defaults.mass);
   drag = readUnlessDefault(stream, defaults.drag);
   density = readUnlessDefault(stream, defaults.density);
   maxEnergy = readUnlessDefault(stream, defaults.maxEnergy);
   cameraMaxDist = readUnlessDefault(stream, defaults.cameraMaxDist);
   cameraMinDist = readUnlessDefault(stream, defaults.cameraMinDist);
   cameraDefaultFov = readUnlessDefault(stream, defaults.cameraDefaultFov);
   cameraMinFov = readUnlessDefault(stream, defaults.cameraMinFov);
   cameraMaxFov = readUnlessDefault(stream, defaults.cameraMaxFov);
   stream->readString(buffer);
   debrisShapeName = StringTable->insert(buffer);
   observeThroughObject = stream->readFlag();
   // The pointer is cleared because preload looks an id up only while the pointer is null. An old
   // pointer left here would hide the new id. The two explosions follow the same pattern.
   debris = nullptr;
   debrisId = readDataBlockRef(stream);
   emap = stream->readFlag();
   isInvincible = stream->readFlag();
   renderWhenDestroyed = stream->readFlag();
   explosion = nullptr;
   explosionId = readDataBlockRef(stream);
   underwaterExplosion = nullptr;
   underwaterExplosionId = readDataBlockRef(stream);
   inheritEnergyFromMount = stream->readFlag();
   distToScaleRatio = readUnlessDefault(stream, defaults.distToScaleRatio);
   firstPersonOnly = stream->readFlag();
   useEyePoint = stream->readFlag();
   silentBBoxValidation = stream->readFlag();
}

// ---- Preload -------------------------------------------------------------------------------------------

bool ShapeBaseData::loadShapeTextures(TSShape* loaded, const char* fileName)
{
   // The textures live beside the shape. A missing texture is no failure (the shape draws
   // without it) except in the strict pass after files arrived from the server, which were to
   // bring it: then the datablock fails, without an error text of its own.
   char path[256];
   // Cuts the file name down to its directory: shapes/items/pack.dts becomes shapes/items, and a
   // name without a slash gives an empty path. snprintf ends the text within the 256 bytes, so a
   // longer name is cut short.
   std::snprintf(path, sizeof(path), "%s", fileName);
   if (char* slash = std::strrchr(path, '/'))
      *slash = 0;
   else
      path[0] = 0;
   // The load comes first in the expression, so it is tried in every pass, and the second test
   // only decides whether a failure counts.
   return loaded->loadMaterialTextures(path) || !SimDataBlock::isLoadingAfterDownload();
}

// Corrects bad values, resolves references on the client, loads the shapes, and then derives
// details, nodes and sequences from the loaded shape. A shape that cannot be loaded or does not
// match the server's stops the work at once, while missing textures only affect the result at the
// end.
bool ShapeBaseData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // Bodies divide by their mass, and damage is a fraction of its ceiling.
   if (!(mass > 0.0f))
   {
      Con::warnf("%s(%s)::preload: mass must be above 0; using %g", getClassName(), getName() ? getName() : "", getDefaultMass());
      mass = getDefaultMass();
   }
   if (maxDamage < 0.0f)
   {
      Con::warnf("%s(%s)::preload: maxDamage must not be below 0; using 0", getClassName(), getName() ? getName() : "");
      maxDamage = 0.0f;
   }
   bool materialsLoaded = true;

   // Explosions, debris and the debris shape are resolved for clients only; a server skips the
   // whole block.
   if (!server)
   {
      // The id is looked up here and not while unpacking, when the datablock it names may not have
      // arrived yet. An id that finds nothing is logged, and preload goes on with a null pointer.
      if (!explosion && explosionId != 0 && !Sim::findObject(explosionId, explosion))
         Con::errorf(
                     "ShapeBaseData::preload: Invalid packet, bad datablockId(explosion): 0x%x", explosionId);
      if (!underwaterExplosion && underwaterExplosionId != 0 &&
          !Sim::findObject(underwaterExplosionId, underwaterExplosion))
         Con::errorf(
                     "ShapeBaseData::preload: Invalid packet, bad datablockId(underwaterExplosion): 0x%x",
                     underwaterExplosionId);
      // A failed lookup is passed over in silence, since getDebrisData supplies a default when the
      // pointer is null.
      if (!debris && debrisId != 0)
         Sim::findObject(debrisId, debris);
      // A debris shape loaded by an earlier preload is kept and not loaded again.
      if (debrisShapeName && debrisShapeName[0] && debrisShape.isNull())
      {
         debrisShape = ResourceHandle<TSShape>(debrisShapeName);
         if (debrisShape.isNull())
         {
            std::snprintf(errorBuffer, 256, "ShapeBaseData::load: Couldn't load shape \"%s\"", debrisShapeName);
            return false;
         }
         // The load stands to the left of the && so that it runs even if earlier textures failed.
         // The other way round, one failure would skip the textures that follow.
         materialsLoaded = loadShapeTextures(debrisShape, debrisShapeName) && materialsLoaded;
      }
   }

   // Preload can run more than once on a datablock. Without the clearing, findCollisionDetails
   // would append its bounds to those of the last run and the indexes would no longer match.
   collisionDetails.clear();
   collisionBounds.clear();
   LOSDetails.clear();
   if (shapeName && shapeName[0])
   {
      shape = ResourceHandle<TSShape>(shapeName, computeCRC);
      if (shape.isNull())
      {
         std::snprintf(errorBuffer, 256, "ShapeBaseData: Couldn't load shape \"%s\"", shapeName);
         return false;
      }
      if (!server)
         materialsLoaded = loadShapeTextures(shape, shapeName) && materialsLoaded;
      // The server records the checksum of its file and a client compares its own file with the
      // value it was sent. A difference fails the datablock with a message that names the shape.
      if (computeCRC)
      {
         Con::printf("Validation required for shape: %s", shapeName);
         if (server)
            mCRC = shape.getCrc();
         else if (mCRC != shape.getCrc())
         {
            std::snprintf(errorBuffer, 256, "Shape \"%s\" does not match version on server.", shapeName);
            return false;
         }
      }
      // Both searches read the loaded shape without a null test, so they may run only after the
      // check above.
      findCollisionDetails();
      findNodesAndSequences();
      // Keeps the camera's greatest distance at no less than half the shape's extent along y.
      // Bounds from -6 to 6 give 6, so a cameraMaxDist of 5 is raised to 6 and one of 8 stays.
      const F32 halfDepth = (shape->bounds.max.y - shape->bounds.min.y) * 0.5f;
      if (halfDepth > cameraMaxDist)
         cameraMaxDist = halfDepth;
   }
   else
   {
      // Without a shape name, a shape and indexes left from before are dropped, so nothing points
      // into a shape that is no longer there.
      shape.purge();
      eyeNode = cameraNode = debrisDetail = damageSequence = visibilitySequence = -1;
      for (S32& node : mountPointNode)
         node = -1;
   }
   // The HUD bitmaps, for clients that draw them.
   if (!server)
      for (U32 i = 0; i < NumHudRenderImages; i++)
      {
         // Empty names are skipped, which leaves their texture handles as they were.
         if (hudImageNameFriendly[i] && hudImageNameFriendly[i][0])
            hudImageFriendly[i] = TextureHandle(hudImageNameFriendly[i], TexBitmap);
         if (hudImageNameEnemy[i] && hudImageNameEnemy[i][0])
            hudImageEnemy[i] = TextureHandle(hudImageNameEnemy[i], TexBitmap);
      }
   return materialsLoaded;
}

// Fills three lists: the collision details, the line-of-sight details and one box for each
// collision detail. A hull id indexes the first and the last of these, so every detail must add
// exactly one box, a bad one included.
void ShapeBaseData::findCollisionDetails()
{
   TSShape* loaded = shape;
   TSDetailQueries::findCollisionDetails(*loaded, 9, &collisionDetails, &LOSDetails);
   for (U32 position = 0; position < collisionDetails.size(); position++)
   {
      const S32 i = collisionDetails[position];
      Box3F bounds;
      loaded->computeDetailBounds(i, bounds);
      loaded->getAccelerator(i);
      const bool contained = loaded->bounds.isContained(bounds);
      const bool valid = bounds.isValidBox();
      // Bounds that stick out of the shape or form no proper box are replaced by the bounds of the
      // whole shape. The hull is then tested more often than needed but is not missed for want of
      // a usable box.
      if (!contained || !valid)
      {
         // The flag silences only the message; the replacement below happens either way.
         if (!silentBBoxValidation)
         {
            if (!contained)
               Con::warnf("Warning: shape %s collision detail %d (Collision-%d) bounds exceed that of shape.",
                          shapeName, S32(position), i);
            else
               Con::errorf("Error: shape %s-collision detail %d (Collision-%d) bounds box invalid!", shapeName,
                           position, i);
         }
         bounds = loaded->bounds;
      }
      collisionBounds.push_back(bounds);
   }
}

// Looks up the indexes of named parts in the loaded shape. A name that is not found gives -1, the
// same value the constructor uses for no node.
void ShapeBaseData::findNodesAndSequences()
{
   TSShape* loaded = shape;
   debrisDetail = loaded->findDetailByName("Debris-17");
   eyeNode = loaded->findNodeByName("eye");
   cameraNode = loaded->findNodeByName("cam");
   // The eye stands in for the camera node when the datablock asks for it or the shape has no cam
   // node. If the eye is missing too, the result is still -1.
   if (useEyePoint || cameraNode == -1)
      cameraNode = eyeNode;
   for (S32 i = 0; i < NumMountPoints; i++)
   {
      char name[16];
      // The names count from 0, so mount point 3 is the node called mount3.
      std::snprintf(name, sizeof(name), "mount%d", i);
      mountPointNode[i] = loaded->findNodeByName(name);
   }
   // Set after the loop, so that this name decides the slot even where the loop has already
   // written to it.
   mountPointNode[AIRepairNodeSlot] = loaded->findNodeByName("AIRepairNode");
   visibilitySequence = loaded->findSequenceByName("Visibility");
   damageSequence = loaded->findSequenceByName("Damage");
}

// ---- Deploying -------------------------------------------------------------------------------------------

MatrixF ShapeBaseData::getDeployTransform(const Point3F& position, const Point3F& surfaceNormal)
{
   Point3F normal = surfaceNormal;
   // A zero normal has no direction to normalize, so straight up is used in its place.
   if (normal.isZero())
      normal.set(0.0f, 0.0f, 1.0f);
   normal.normalize();
   Point3F xAxis;
   // The helper axis must not be parallel to the normal, or the cross product would be zero. If z
   // is the largest part the helper is the y axis, otherwise the z axis. For a normal of 0 0 1 the
   // x column becomes 1 0 0; for a wall normal of 1 0 0 it becomes 0 1 0.
   if (mFabs(normal.z) > mFabs(normal.x) && mFabs(normal.z) > mFabs(normal.y))
      mCross(Point3F(0.0f, 1.0f, 0.0f), normal, &xAxis);
   else
      mCross(Point3F(0.0f, 0.0f, 1.0f), normal, &xAxis);
   Point3F yAxis;
   // The order of the operands keeps the axes right-handed: for a normal straight up, z cross x
   // gives y, and the rotation is the identity.
   mCross(normal, xAxis, &yAxis);
   MatrixF transform(true);
   transform.setColumn(0, xAxis);
   transform.setColumn(1, yAxis);
   transform.setColumn(2, normal);
   transform.setPosition(position);
   return transform;
}

// Answers whether the shape's slightly shrunken box, placed by the transform, is free of interiors
// and static shapes. Without a loaded shape the answer is no.
bool ShapeBaseData::checkDeployPos(const MatrixF& transform) const
{
   TSShape* loaded = shape;
   if (!loaded)
      return false;
   Box3F box = loaded->bounds;
   const Point3F center = box.getCenter();
   // Shrinks the box to nine tenths about its center, so that touching the ground or a wall does
   // not count as blocked. An extent from 0 to 10 becomes 0.5 to 9.5.
   box.min = center + (box.min - center) * 0.9f;
   box.max = center + (box.max - center) * 0.9f;

   static const Point3F Normals[6] = {Point3F(-1, 0, 0), Point3F(0, 1, 0), Point3F(1, 0, 0),
                                      Point3F(0, -1, 0), Point3F(0, 0, -1), Point3F(0, 0, 1)};
   EarlyOutPolyList polyList;
   PlaneTransformer transformer;
   transformer.set(transform, Point3F(1.0f, 1.0f, 1.0f));
   for (const Point3F& n : Normals)
   {
      // Picks a corner that lies on the face the normal points out of. For the normal 0 0 -1 this
      // is the corner at max x, max y and min z; the parts along the face do not matter to the
      // plane.
      const Point3F onPlane(n.x < 0 ? box.min.x : box.max.x, n.y < 0 ? box.min.y : box.max.y,
                            n.z < 0 ? box.min.z : box.max.z);
      PlaneF plane(onPlane, n);
      PlaneF worldPlane;
      transformer.transform(plane, worldPlane);
      polyList.mPlaneList.push_back(worldPlane);
   }
   Box3F worldBox;
   // The world box around the placed box only selects candidates. It can be larger than the turned
   // box itself, which is why the six planes are needed for the finer test.
   MathUtils::transformBoundingBox(box, transform, Point3F(1.0f, 1.0f, 1.0f), worldBox);
   // The question is put to the server's container, so the answer concerns the server's objects.
   // Other object types, such as players, do not block the place.
   gServerContainer.buildPolyList(worldBox, InteriorObjectType | StaticShapeObjectType, &polyList);
   // Both tests are needed: the place is free only if no polygon was collected and the list did
   // not stop early on a hit.
   return polyList.mPolyList.empty() && !polyList.mFound;
}

// ---- Script methods -------------------------------------------------------------------------------------

ConsoleMethod(ShapeBaseData, checkDeployPos, bool, 3, 3)
{
   Point3F position(0.0f, 0.0f, 0.0f);
   AngAxisF rotation(Point3F(0.0f, 0.0f, 1.0f), 0.0f);
   // Reads position, axis and angle from one text. Numbers missing at the end keep their starting
   // values, so a position alone means no rotation.
   std::sscanf(argv[2], "%g %g %g %g %g %g %g", &position.x, &position.y, &position.z, &rotation.axis.x,
               &rotation.axis.y, &rotation.axis.z, &rotation.angle);
   MatrixF transform;
   rotation.setMatrix(&transform);
   // Set after the rotation, because setMatrix fills in the matrix and could overwrite a position
   // put there first.
   transform.setPosition(position);
   return object->checkDeployPos(transform);
}

ConsoleMethod(ShapeBaseData, getDeployTransform, const char*, 4, 4)
{
   Point3F position(0.0f, 0.0f, 0.0f);
   Point3F normal(0.0f, 0.0f, 0.0f);
   std::sscanf(argv[2], "%g %g %g", &position.x, &position.y, &position.z);
   // Text that gives no numbers leaves the normal at zero, which getDeployTransform takes as
   // straight up.
   std::sscanf(argv[3], "%g %g %g", &normal.x, &normal.y, &normal.z);
   const MatrixF transform = ShapeBaseData::getDeployTransform(position, normal);
   const AngAxisF rotation(transform);
   // The buffer belongs to the console, so it is not freed here and the script receives the text
   // directly.
   char* buffer = Con::getReturnBuffer(200);
   // The seven numbers are in the order that the script method checkDeployPos reads, so a script
   // can pass the result straight on to it.
   std::snprintf(buffer, 200, "%g %g %g %g %g %g %g", position.x, position.y, position.z, rotation.axis.x,
                 rotation.axis.y, rotation.axis.z, rotation.angle);
   return buffer;
}
