// GameBase and GameBaseData: datablocks and their namespaces, filing in the process lists, the
// tick hooks, the controlling client, the ghost priority and the shared network state.
#include "game/gameBase.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/crc.h"
#include "game/gameConnection.h"
#include "game/processList.h"
#include "math/mMathFn.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "terrain/waterBlock.h"
#include "zph/zephrane.h"
#include <cmath>

// Gives every ticking world object its datablock, its place in a process ring and its basic
// network state. A datablock reaches an object through setDataBlock, or is stored first and
// applied by onAdd, and both ways end in the virtual onNewDataBlock, where a subclass may refuse
// it. onAdd then files the object's link in the client or server ring, and onRemove takes it out
// again. Setters only raise mask bits; packUpdate turns these into flagged fields, which
// unpackUpdate must read back in the same order. The links come from a shared pool that outlives
// the objects.
IMPLEMENT_CO_DATABLOCK(GameBaseData);
IMPLEMENT_CO_NETOBJECT(GameBase);
ConsoleDatablockType(GameBaseData)

namespace
{
const char* const InvalidUpdate = "Invalid packet GameBase::unpackUpdate()";

// Each axis must be finite and non-zero; a negative scale passes. The finiteness test is needed
// because NaN != 0 is true, so the zero test alone would let NaN through.
bool isUsableScale(const Point3F& scale)
{
   return std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z) && scale.x != 0.0f &&
          scale.y != 0.0f && scale.z != 0.0f;
}
} // namespace

// ---- GameBaseData ---------------------------------------------------------------------------------

GameBaseData::GameBaseData() : category(StringTable->insert("")), className(StringTable->insert("")) {}

GameBaseData::GameBaseData(const GameBaseData& source, bool clone)
   : SimDataBlock(source, clone), category(source.category), className(source.className), mPacked(source.mPacked)
{
}

void GameBaseData::registerFields()
{
   Parent::registerFields();
   addField("category", TypeCaseString, Offset(category, GameBaseData));
   addField("className", TypeString, Offset(className, GameBaseData));
}

// Builds the namespace chain name, className, class from the parent end down. An unnamed datablock
// gets no links, but its className is still filled in.
bool GameBaseData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (const StringTableEntry name = getName())
   {
      const char* const classSpace = getClassRep()->getNameSpace()->mName;
      // Each link only when the one before it took: a chain that would contradict an existing
      // link stays where it was.
      if (*className && Platform::stricmp(className, classSpace) != 0)
      {
         if (Con::classLinkNamespaces(classSpace, className) && Con::classLinkNamespaces(className, name))
            mNameSpace = Con::lookupNamespace(name);
      }
      else if (Con::classLinkNamespaces(classSpace, name))
         mNameSpace = Con::lookupNamespace(name);
      // The links just made change which function a name resolves to, so cached lookups have to
      // go.
      Namespace::trashCache();
   }
   // Done after the linking, so that the test above sees only a className that was really set.
   if (!*className)
      className = StringTable->insert(getClassName());
   return true;
}

void GameBaseData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   mPacked = true;
}

bool GameBaseData::preload(bool server, char errorBuffer[256])
{
   // When the parent's preload fails the packed flag stays set, so the datablock still counts as
   // not preloaded.
   if (!Parent::preload(server, errorBuffer))
      return false;
   mPacked = false;
   return true;
}

GameBaseData* GameBaseData::find(SimObjectId id)
{
   // The cast yields null both for an unknown id and for an object of another class, so callers
   // need only one test.
   return dynamic_cast<GameBaseData*>(Sim::findObject(id));
}

GameBaseData* GameBaseData::find(const char* name)
{
   return dynamic_cast<GameBaseData*>(Sim::findObject(name));
}

// ---- GameBase -------------------------------------------------------------------------------------

namespace
{
/// The game objects' process links, handed out from blocks of links that are never freed, the
/// links given back first. Only the simulation's thread makes and deletes game objects.
struct ProcessLinkBlocks
{
   static constexpr U32 LinksPerBlock = 512;
   ProcessLink* freeLinks = nullptr; // chained through next
   Vector<ProcessLink*> blocks;      // kept so that every block stays reachable
};

ProcessLinkBlocks& processLinkBlocks()
{
   // Allocated once and never destroyed, so a game object deleted late in shutdown can still give
   // its link back.
   static ProcessLinkBlocks* const blocks = new ProcessLinkBlocks;
   return *blocks;
}
} // namespace

// Takes the head of the free list, adding a block of 512 links when the list is empty. The last
// link given back is the first to be reused.
ProcessLink& ProcessLink::acquire(GameBase* owner)
{
   ProcessLinkBlocks& pool = processLinkBlocks();
   if (!pool.freeLinks)
   {
      ProcessLink* block = new ProcessLink[ProcessLinkBlocks::LinksPerBlock];
      pool.blocks.push_back(block);
      // Handed out in address order, so the links of objects made one after the other are
      // neighbours.
      for (U32 i = ProcessLinkBlocks::LinksPerBlock; i-- > 0;)
      {
         // The loop pushes from index 511 down to 0, which leaves block[0] at the head of the
         // list.
         block[i].next = pool.freeLinks;
         pool.freeLinks = &block[i];
      }
   }
   ProcessLink& link = *pool.freeLinks;
   pool.freeLinks = link.next;
   // A link that points at itself is the unlinked state: isLinked tests for it, and unlink works
   // on it without touching another link.
   link.next = link.prev = &link;
   link.object = owner;
   return link;
}

void ProcessLink::release(ProcessLink& link)
{
   ProcessLinkBlocks& pool = processLinkBlocks();
   // Must come before next is reused for the free list: unlinking moves a walk that was about to
   // visit this link on to its successor. Otherwise the walk would wander into the free links.
   link.unlink();
   link.object = nullptr;
   link.next = pool.freeLinks;
   pool.freeLinks = &link;
}

GameBase::GameBase() : mNameTag(StringTable->insert("")), mProcessLink(ProcessLink::acquire(this))
{
   mTypeMask |= GameBaseObjectType;
   mNetFlags |= Ghostable;
}

GameBase::~GameBase()
{
   // Covers an object still marked as listed when it is deleted, for instance one whose onRemove
   // did not run.
   if (mInScopedList)
      Zephrane::removeScopedObject(this);
   ProcessLink::release(mProcessLink);
}

namespace
{
/// The "dataBlock" field of an object already added changes the datablock as setDataBlock does;
/// a text that names no datablock the object takes is refused and the object keeps its own.
/// Before the object is added the field is only stored, and onAdd checks it.
bool setDataBlockField(ConsoleObject* object, const char* data)
{
   GameBase* gameBase = static_cast<GameBase*>(object);
   if (!gameBase->isProperlyAdded())
      return true;
   GameBaseData* dataBlock = GameBaseData::find(data);
   if (!dataBlock || !gameBase->setDataBlock(dataBlock))
      Con::errorf("%s - %s(%d) - invalid value for dataBlock: \"%s\" is no datablock it takes; it keeps its own",
                  gameBase->getClassName(), gameBase->getName() ? gameBase->getName() : "unnamed",
                  S32(gameBase->getId()), data);
   // False on success as well: setDataBlock has already stored the pointer, and a plain field
   // write would go round onNewDataBlock.
   return false;
}
} // namespace

void GameBase::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("nameTag", TypeCaseString, Offset(mNameTag, GameBase));
   addProtectedField("dataBlock", TypeGameBaseDataPtr, Offset(mDataBlock, GameBase), setDataBlockField);
   endGroup("Misc");
}

bool GameBase::onAdd()
{
   // The datablock is required on both sides, so a ghost whose update brought none is refused too.
   if (!Parent::onAdd() || !mDataBlock)
      return false;
   if (isGhost())
   {
      // A ghost runs last in the next tick.
      linkBeforeInProcessList(&gClientProcessList);
      if (mScopeId != 0 && !mInScopedList)
         Zephrane::addScopedObject(this);
      return true;
   }
   // Applies the datablock that was only stored before the add. Ghosts skip this because
   // setDataBlock applies theirs at once. A refusal returns before the object joins the ring, so
   // it never ticks.
   if (!onNewDataBlock(mDataBlock))
      return false;
   linkBeforeInProcessList(&gServerProcessList);
   return true;
}

void GameBase::onRemove()
{
   if (mInScopedList)
      Zephrane::removeScopedObject(this);
   // The object leaves the ring before the parent's removal, so no tick reaches it half removed.
   // The destructor's release unlinks again, which does nothing to a link already alone.
   unlinkFromProcessList();
   Parent::onRemove();
}

void GameBase::afterInspectorApply()
{
   Parent::afterInspectorApply();
   setMaskBits(ExtendedInfoMask);
}

// ---- Datablock --------------------------------------------------------------------------------------

bool GameBase::setDataBlock(GameBaseData* dataBlock)
{
   // Ghosts are excluded, so a datablock from the first update is applied even though the ghost is
   // not yet added.
   if (!isProperlyAdded() && !isGhost())
   {
      mDataBlock = dataBlock;
      return true;
   }
   if (dataBlock == mDataBlock)
      return true;
   // Kept because onNewDataBlock overwrites mDataBlock before a subclass has had its say. A
   // refused datablock is undone by applying the old one again.
   GameBaseData* const old = mDataBlock;
   if (dataBlock && onNewDataBlock(dataBlock))
      return true;
   // A datablock the class does not take leaves the object with the one it had.
   if (old)
      onNewDataBlock(old);
   return false;
}

bool GameBase::onNewDataBlock(GameBaseData* dataBlock)
{
   // Stored before the null test, so a null argument clears the field and still returns false.
   mDataBlock = dataBlock;
   if (!dataBlock)
      return false;
   // The mask bit makes packUpdate send the datablock's id to ghosts; taking a temporary clone
   // does not raise it.
   if (!dataBlock->isTempClone())
      setMaskBits(DataBlockMask);
   return true;
}

// ---- Ticks --------------------------------------------------------------------------------------------

void GameBase::processTick(const Move*)
{
   mLastDelta = 0.0f;
}

void GameBase::interpolateBetweenTicks(F32 delta)
{
   mLastDelta = delta;
}

void GameBase::advanceTime(F32) {}

// ---- Process order ------------------------------------------------------------------------------------

ProcessList* GameBase::getProcessList() const
{
   return isGhost() ? &gClientProcessList : &gServerProcessList;
}

bool GameBase::processAfter(GameBase* object)
{
   // The other object must not be null. If A already ticks after B and B is now told to tick after
   // A, A's relation is dropped and only B's remains.
   mAfterObject = object;
   // The newest relation wins a two-object cycle.
   if (object->mAfterObject.getObject() == this)
      object->mAfterObject = nullptr;
   getProcessList()->markDirty();
   return true;
}

void GameBase::clearProcessAfter()
{
   mAfterObject = nullptr;
}

void GameBase::unlinkFromProcessList()
{
   mProcessLink.unlink();
}

void GameBase::linkBeforeInProcessList(ProcessList* list)
{
   // linkBefore overwrites next and prev, so without this the old neighbours would go on pointing
   // at a link that is now elsewhere.
   mProcessLink.unlink();
   mProcessLink.linkBefore(&list->mHead);
}

// ---- Control ------------------------------------------------------------------------------------------

void GameBase::setControllingClient(GameConnection* client)
{
   if (isGhost())
   {
      // Runs before the field is replaced, so it sees the old client. A change from one client to
      // another calls the ghost's script with "0" and then "1"; a change to null calls only "0".
      if (getControllingClient())
         Con::executef(this, 2, "setControl", "0");
      if (client)
         Con::executef(this, 2, "setControl", "1");
   }
   mControllingClient = client;
   setMaskBits(ControlMask);
}

GameConnection* GameBase::getControllingClient() const
{
   return static_cast<GameConnection*>(mControllingClient.getObject());
}

void GameBase::writePacketData(GameConnection*, BitStream*) {}

void GameBase::readPacketData(GameConnection*, BitStream*) {}

// Runs the virtual writePacketData into a scratch packet, so a subclass that overrides only the
// writer gets a matching checksum. The CRC stops at the stream's position, leaving out the unset
// rest of the buffer.
U32 GameBase::getPacketDataChecksum(GameConnection* connection)
{
   U8 buffer[BitStream::MaxPacketSize];
   BitStream stream(buffer, sizeof(buffer));
   writePacketData(connection, &stream);
   return calculateCRC(buffer, stream.getPosition());
}

// ---- Script callbacks ---------------------------------------------------------------------------------

void GameBase::scriptOnAdd()
{
   if (!isGhost() && mDataBlock)
      Con::executef(mDataBlock, 2, "onAdd", getIdString());
}

void GameBase::scriptOnNewDataBlock()
{
   if (!isGhost() && mDataBlock)
      Con::executef(mDataBlock, 2, "onNewDataBlock", getIdString());
}

void GameBase::scriptOnRemove()
{
   if (!isGhost() && mDataBlock)
      Con::executef(mDataBlock, 2, "onRemove", getIdString());
}

// ---- Networking ---------------------------------------------------------------------------------------

void GameBase::onScopeIdChanged()
{
   setMaskBits(ScopeIdMask);
}

// Adds weighted terms for view, distance, sideways motion, waiting time and type. A resting player
// in view at 250 of 1000 units, skipped twice, gets 1.0 + 0.3 + 0 + 0.2 + 0.15 = 1.65.
F32 GameBase::computeGhostPriority(CameraScopeQuery* focus, U32, S32 updateSkips)
{
   Point3F toObject = getWorldBox().getCenter() - focus->pos;
   F32 distance = toObject.len();
   // Keeps the division below defined when the camera sits exactly at the object's centre.
   if (distance == 0.0f)
      distance = 0.001f;
   toObject /= distance;

   const F32 distanceFactor = focus->visibleDistance > distance ? 1.0f - distance / focus->visibleDistance : 0.0f;
   const F32 inView = mDot(focus->orientation, toObject) > focus->cosFov ? 1.0f : 0.0f;

   F32 velocityFactor = 0.0f;
   const Point3F velocity = getVelocity();
   if (inView > 0.0f)
   {
      // A camera that sees nothing (no field of view or no distance) gives no velocity term.
      const F32 divisor = focus->fov * focus->visibleDistance;
      Point3F across;
      mCross(focus->orientation, velocity, &across);
      // The field of view cancels out, leaving the speed across the view direction over the
      // visible distance, capped at 1: 50 across at 1000 gives 0.05.
      if (divisor != 0.0f)
         velocityFactor = getMin(across.len() * focus->fov / divisor, 1.0f);
   }

   F32 typeFactor = 0.0f;
   if (mTypeMask & PlayerObjectType)
      typeFactor = 0.75f;
   else if (mTypeMask & ProjectileObjectType)
   {
      // Projectiles coming at the camera matter more the faster they come.
      const F32 speedToCamera = -mDot(velocity, toObject);
      // Closing at 10 units gives 0.3 + 2.0 = 2.3, which adds 0.46 to the sum; this term has no
      // cap.
      typeFactor = speedToCamera > 0.0f ? 0.3f + 0.2f * speedToCamera : 0.3f;
   }
   else if (mTypeMask & ItemObjectType)
      typeFactor = 0.25f;

   // Each skipped update adds 0.1, so after ten skips an object out of view has gained as much as
   // being in view is worth.
   return 1.0f * inView + 0.4f * distanceFactor + 0.4f * velocityFactor + 0.2f * (F32(updateSkips) * 0.5f) +
          0.2f * typeFactor;
}

U32 GameBase::packUpdate(NetConnection*, U32 mask, BitStream* stream)
{
   if (stream->writeFlag((mask & ScaleMask) != 0))
   {
      stream->write(mObjectScale.x);
      stream->write(mObjectScale.y);
      stream->write(mObjectScale.z);
   }
   // An object without a datablock writes a clear flag, so the reader expects no id. Taking off
   // the first id lets 3 travel as 0 and 8194 as 8191, the largest 13-bit value.
   if (stream->writeFlag((mask & DataBlockMask) != 0 && mDataBlock))
      stream->writeInt(mDataBlock->getId() - DataBlockObjectIdFirst, DataBlockIdBits);
   if (stream->writeFlag((mask & ScopeIdMask) != 0))
      if (stream->writeFlag(mScopeIdRefs > 0))
         stream->writeInt(mScopeId, ScopeIdBits);
   return 0;
}

void GameBase::unpackUpdate(NetConnection*, BitStream* stream)
{
   if (stream->readFlag())
   {
      Point3F scale;
      stream->read(&scale.x);
      stream->read(&scale.y);
      stream->read(&scale.z);
      // Checked before use, so a truncated packet or an unusable scale leaves the old scale in
      // place and ends the update with the connection's error set.
      if (!stream->isValid() || !isUsableScale(scale))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // Calling the base version by name keeps a subclass's setScale from running on received
      // data.
      SceneObject::setScale(scale);
   }
   if (stream->readFlag())
   {
      const SimObjectId id = stream->readInt(DataBlockIdBits) + DataBlockObjectIdFirst;
      GameBaseData* dataBlock = GameBaseData::find(id);
      // The id must name a GameBaseData that exists here and that the object's class accepts;
      // otherwise the rest of the update is not read.
      if (!stream->isValid() || !dataBlock || !setDataBlock(dataBlock))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
   }
   if (stream->readFlag())
   {
      // A clear inner flag becomes id 0, the value onAdd treats as having no scope id.
      mScopeId = stream->readFlag() ? U16(stream->readInt(ScopeIdBits)) : 0;
      mScopeIdRefs = 0;
   }
}

// ---- Script methods -----------------------------------------------------------------------------------

ConsoleMethod(GameBase, getDataBlock, S32, 2, 2)
{
   GameBaseData* dataBlock = object->getDataBlock();
   return dataBlock ? S32(dataBlock->getId()) : 0;
}

ConsoleMethod(GameBase, setDataBlock, bool, 3, 3)
{
   GameBaseData* dataBlock = GameBaseData::find(argv[2]);
   if (!dataBlock)
   {
      Con::errorf("Could not find data block \"%s\"", argv[2]);
      return false;
   }
   return object->setDataBlock(dataBlock);
}

bool GameBase::isInWater(const Point3F& point) const
{
   // An object that is in no container has no water to search, so the answer is false.
   Container* container = getContainer();
   if (!container)
      return false;
   struct Search
   {
      Point3F point;
      bool wet;
   } search{point, false};
   // A box of no size finds the water blocks whose bounds hold the point; isPointSubmerged then
   // decides whether the point is really under the surface.
   const Box3F box(point, point);
   container->findObjectsInBox(box, WaterObjectType,
                               [](SceneObject* object, void* key) {
                                  // The callback captures nothing, so the point and the result
                                  // travel through the key pointer. Once one block reports the
                                  // point wet, later blocks cannot undo it.
                                  Search* found = static_cast<Search*>(key);
                                  if (const WaterBlock* water = dynamic_cast<WaterBlock*>(object))
                                     found->wet = found->wet || water->isPointSubmerged(found->point);
                               },
                               &search);
   return search.wet;
}
