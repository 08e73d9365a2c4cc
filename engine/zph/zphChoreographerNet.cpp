// The choreographer on the wire: its ghost update (the first update's block with the
// parameter fields, the trigger bits), the explicit constraints for clients and the packet
// usage report. Everything read comes from a server or a demo and is checked before use.
#include "zph/zphChoreographer.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "zph/zephrane.h"
#include "zph/zphConstraintMgr.h"
#include "game/shapeBase.h"
#include "zph/zphWire.h"
#include <cmath>
#include <cstring>

namespace
{
// Writes a choreographer's state bit by bit on the server and reads it back on a ghost, so each
// pack method and its unpack partner must keep the same order and widths. The update pair carries
// the base's data, the optional initial block and the optional trigger word; the constraint pair
// carries the explicit records followed by the manager's names. Readers report malformed input
// through the connection's last error, and received values go through the finite checks or the
// parameter field check before they are stored.
const char* const InvalidUpdate = "Invalid packet zphChoreographer::unpackUpdate()";
const char* const InvalidConstraints = "Invalid packet zphChoreographer::unpackConstraints()";

/// The bits the packet usage report leaves for the rest of a packet at its largest.
const S32 MaxPacketReserveBits = 3600;

bool finite(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finite(const MatrixF& m)
{
   for (U32 i = 0; i < 16; i++)
      if (!std::isfinite(m[i]))
         return false;
   return true;
}
} // namespace

U32 zphChoreographer::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // writeFlag returns the bit it wrote, so the same test both tells the client whether the block
   // follows and decides whether to write it.
   if (stream->writeFlag(mask & InitialUpdateMask))
   {
      stream->writeInt(mRanking, 8);
      stream->writeInt(mLevelOfDetail, 8);
      stream->writeInt(mExecConditions, 32);
      stream->writeInt(mChoreographerId, 32);
      const StringTableEntry prefix = Zephrane::getParameterFieldPrefix();
      const size_t prefixLength = std::strlen(prefix);
      // An empty prefix sends no parameters. Without the length test, strncmp over zero characters
      // would match every dynamic field and all of them would go out.
      if (prefixLength && getFieldDictionary())
         for (SimFieldDictionary::Iterator field(*getFieldDictionary()); *field; ++field)
         {
            if (std::strncmp(field->slotName, prefix, prefixLength) != 0)
               continue;
            // Each field is announced by a true flag and the list is closed by a false one, so no
            // count is needed: two fields travel as 1, name, value, 1, name, value, 0.
            stream->writeFlag(true);
            stream->writeString(field->slotName, ParameterNameLength);
            stream->writeLongString(ParameterValueLength, field->text());
         }
      stream->writeFlag(false);
   }
   if (stream->writeFlag(mask & TriggerMask))
      stream->writeInt(mTriggerBits, 32);
   if (!stream->isValid() && !mWriteFailureReported)
   {
      mWriteFailureReported = true;
      Con::errorf("zphChoreographer::packUpdate(): write failure occurred, possibly caused by packet-size overrun.");
   }
   return retMask;
}

void zphChoreographer::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   if (stream->readFlag())
   {
      // The first update's block comes once: a second one is no server's.
      if (mInitialUpdateRead)
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mInitialUpdateRead = true;
      mRanking = U8(stream->readInt(8));
      mLevelOfDetail = U8(stream->readInt(8));
      mExecConditions = stream->readInt(32);
      mChoreographerId = stream->readInt(32);
      // The validity test also ends the loop on a cut-off packet, where the closing false flag may
      // never arrive.
      while (stream->isValid() && stream->readFlag())
      {
         char name[ParameterNameLength + 1];
         char value[ParameterValueLength + 1];
         stream->readString(name);
         stream->readLongString(ParameterValueLength, value);
         // The last pair may have been read past the end of the data, so it is applied only while
         // the stream is still good.
         if (stream->isValid())
            applyParameterField(name, value);
      }
      if (!stream->isValid())
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // Registration waits until the ranking, the id and the parameter fields are all in place; a
      // broken block returns above and is never registered.
      Zephrane::registerClientChoreographer(this);
      mClientListed = mChoreographerId != 0;
   }
   if (stream->readFlag())
      mTriggerBits = stream->readInt(32);
   if (!stream->isValid())
      NetConnection::setLastError(InvalidUpdate);
}

void zphChoreographer::applyParameterField(const char* name, const char* value)
{
   const StringTableEntry prefix = Zephrane::getParameterFieldPrefix();
   const StringTableEntry slot = StringTable->insert(name);
   // Names of registered class fields are refused, so a received parameter can only become a
   // dynamic field and cannot overwrite a member exposed to script. A refusal is just a warning:
   // the rest of the update is still read.
   if (!isPlainIdentifier(name) || std::strncmp(name, prefix, std::strlen(prefix)) != 0 || getClassRep()->findField(slot))
   {
      Con::warnf("zphChoreographer::unpackUpdate() -- refused parameter field \"%s\"", name);
      return;
   }
   setDataField(slot, nullptr, value);
}

// ---- Constraints for clients ------------------------------------------------------------------------

void zphChoreographer::packConstraints(NetConnection* connection, BitStream* stream)
{
   stream->writeInt(U32(mExplicit.size()), 32);
   for (const ExplicitConstraint& record : mExplicit)
   {
      switch (record.kind)
      {
      case ObjectKind:
      {
         stream->writeString(record.name, 255);
         stream->writeInt(record.kind, 8);
         SceneObject* object = std::get<SimObjectPtr<SceneObject>>(record.value);
         // A ghost index belongs to one connection, so the same record may go out differently to
         // each client. The forms are flag 1 with the index, flags 0 1 with the scope id and shape
         // flag, or flags 0 0 when the object is gone or has neither.
         const S32 index = object && connection ? connection->getGhostIndex(object) : -1;
         if (stream->writeFlag(index != -1))
         {
            stream->writeInt(U32(index), GhostIndexBits);
            break;
         }
         const U16 scopeId = object ? object->getScopeId() : 0;
         if (stream->writeFlag(scopeId != 0))
         {
            stream->writeInt(scopeId, ScopeIdBits);
            stream->writeFlag(dynamic_cast<ShapeBase*>(object) != nullptr);
         }
         break;
      }
      case PointKind:
         stream->writeString(record.name, 255);
         stream->writeInt(record.kind, 8);
         stream->writePoint3F(std::get<Point3F>(record.value));
         break;
      case TransformKind:
      {
         stream->writeString(record.name, 255);
         stream->writeInt(record.kind, 8);
         const MatrixF& transform = std::get<MatrixF>(record.value);
         for (U32 i = 0; i < 16; i++)
            stream->write(transform[i]);
         break;
      }
      default: break; // client-side kinds never go out
      }
   }
   mConstraintMgr->packConstraintNames(connection, stream);
}

bool zphChoreographer::unpackConstraints(NetConnection* connection, BitStream* stream)
{
   const U32 count = stream->readInt(32);
   // The count is checked against the bits really left before any record is read: with 1600 bits
   // remaining, at most 1600 / 16 = 100 records are believed, whatever the packet claims. A
   // refused count leaves the existing list untouched.
   if (!stream->isValid() || count > MaxExplicitConstraints || count > zphBitsLeft(stream) / ExplicitBitsAtLeast)
   {
      NetConnection::setLastError(InvalidConstraints);
      return false;
   }
   // The received list replaces the old one instead of adding to it. From here on a failure leaves
   // only the records read so far.
   clearExplicitConstraints();
   bool bad = false;
   for (U32 i = 0; i < count && !bad && stream->isValid(); i++)
   {
      const StringTableEntry name = stream->readSTString();
      const U8 kind = U8(stream->readInt(8));
      switch (kind)
      {
      case ObjectKind:
         if (stream->readFlag())
         {
            const S32 index = S32(stream->readInt(GhostIndexBits));
            SceneObject* object = connection ? dynamic_cast<SceneObject*>(connection->resolveGhost(index)) : nullptr;
            // An index that resolves to no scene object drops this one record with a console
            // error; the packet stays valid and the next record is read. The stream test keeps a
            // cut-off packet from being reported as a missing ghost.
            if (object)
               addObjectConstraint(object, name);
            else if (stream->isValid())
               Con::errorf("CANNOT RESOLVE GHOST %d %s", index, name);
         }
         else if (stream->readFlag())
         {
            const U16 scopeId = U16(stream->readInt(ScopeIdBits));
            const bool isShape = stream->readFlag();
            if (stream->isValid())
               addScopeIdConstraint(scopeId, name, isShape);
         }
         break;
      case PointKind:
      {
         Point3F point;
         stream->readPoint3F(&point);
         // One NaN or infinite coordinate ends the loop and fails the whole block, so no such
         // value reaches the constraint list.
         bad = !finite(point);
         if (!bad && stream->isValid())
            addPointConstraint(point, name);
         break;
      }
      case TransformKind:
      {
         MatrixF transform;
         for (U32 element = 0; element < 16; element++)
            stream->read(&transform[element]);
         bad = !finite(transform);
         if (!bad && stream->isValid())
            addTransformConstraint(transform, name);
         break;
      }
      // An unknown kind has an unknown length, so nothing after it could be read in step; the
      // block is given up.
      default: bad = true; break;
      }
   }
   // The manager's names follow the last record directly, so they are read only when every record
   // was taken whole; otherwise the stream position would mean nothing to them.
   if (bad || !stream->isValid() || !mConstraintMgr->unpackConstraintNames(stream))
   {
      NetConnection::setLastError(InvalidConstraints);
      return false;
   }
   return true;
}

void zphChoreographer::reportPacketUsage(BitStream* stream, S32 startBit, const char* label) const
{
   const S32 used = stream->getBitPosition() - startBit;
   const S32 currentLimit = stream->getMaxWriteBitNum() - 8 * S32(stream->getStreamSize());
   // With a largest packet of 12000 bits, 12000 - 3600 = 8400 bits count as the limit here.
   const S32 maxLimit = stream->getMaxWriteBitNum() - MaxPacketReserveBits;
   const char* name = mChoreographerData && mChoreographerData->getName() ? mChoreographerData->getName() : "";
   // The current limit is tested first, and only when positive, so one update gives at most one
   // message.
   if (used > currentLimit && currentLimit > 0)
      Con::errorf("%s [%s] WARNING -- packed-bits (%d) > limit (%d) for current PacketSize settings. [%s]", label, name,
                  used, currentLimit, "PACKET OVERRUN POSSIBLE");
   else if (used > maxLimit)
      Con::errorf("%s [%s] WARNING -- packed-bits (%d) > limit (%d) for max PacketSize settings. [%s]", label, name, used,
                  maxLimit, "PACKET OVERRUN POSSIBLE");
   else if (maxLimit > 0)
   {
      // Usage above the limit was handled before, so fullness is at most 100, and the branch test
      // rules out a division by zero. With a limit of 8400, 4200 used bits give 50 percent,
      // reported when echoPacketUsage is 50 or less; the default 100 reports only an exactly full
      // update.
      const F32 fullness = F32(used) / F32(maxLimit) * 100.0f;
      if (mChoreographerData && F32(mChoreographerData->echoPacketUsage) <= fullness)
         Con::errorf("%s [%s] -- packed-bits (%d) < limit (%d). [%.1f%% full]", label, name, used, maxLimit, fullness);
   }
}
