// The game connection's move queue. The client builds one move per tick, runs it at once on
// its own control object, and sends every move the server has not acknowledged in each packet
// (skipping from the front those already sent four times). The server queues what arrives,
// drops what it already had, and hands its ticks at most as many moves as their credit allows.
//
// Indices: a client's list holds the moves with ids from mFirstMoveIndex up; mLastClientMove is
// the next one its own control object runs. The server's mLastMoveAck is the id after the last
// move it received; what it acknowledges is the first move it has not yet run.
#include "game/gameConnection.h"
#include "core/bitStream.h"

namespace
{
/// Removes the first count moves of the list, keeping the order of the rest.
void dropFront(Vector<Move>& list, U32 count)
{
   if (count >= list.size())
   {
      list.clear();
      return;
   }
   for (U32 i = count; i < list.size(); i++)
      list[i - count] = list[i];
   list.setSize(list.size() - count);
}
} // namespace

bool GameConnection::getNextMove(Move& move)
{
   if (mMoveList.size() > U32(MaxMoveQueueSize))
      return false;
   move = MoveManager::buildMove();
   return true;
}

void GameConnection::pushMove(const Move& move)
{
   const U32 id = mFirstMoveIndex + mMoveList.size();
   mMoveList.push_back(move);
   mMoveList.last().id = id;
   mMoveList.last().sendCount = 0;
}

void GameConnection::collectMove()
{
   if (isDemoPlayingBack())
      return;
   Move move;
   if (!getNextMove(move))
      return;
   pushMove(move);
   recordMoveBlock(mMoveList.last());
}

void GameConnection::getMoveList(Move** moves, U32* count)
{
   if (isConnectionToServer())
   {
      const U32 ran = mLastClientMove - mFirstMoveIndex;
      *moves = mMoveList.address() + ran;
      *count = mMoveList.size() - ran;
      return;
   }
   // Moves beyond the credit are lost, not delayed.
   const U32 allowed = mMoveList.size() < mMoveCredit ? mMoveList.size() : mMoveCredit;
   mMoveCredit -= allowed;
   mMoveList.setSize(allowed);
   *moves = mMoveList.address();
   *count = allowed;
}

void GameConnection::clearMoves(U32 count)
{
   if (isConnectionToServer())
   {
      const U32 waiting = mMoveList.size() + mFirstMoveIndex - mLastClientMove;
      mLastClientMove += count < waiting ? count : waiting;
      return;
   }
   dropFront(mMoveList, count);
}

bool GameConnection::areMovesPending()
{
   if (isConnectionToServer())
      return mMoveList.size() + mFirstMoveIndex != mLastClientMove;
   return !mMoveList.empty();
}

bool GameConnection::isBacklogged()
{
   // Every queued move has run here, and the server has acknowledged none of a full window.
   return mLastClientMove - mFirstMoveIndex == mMoveList.size() && mMoveList.size() >= U32(MaxMoveCount);
}

void GameConnection::incMoveCredit(U32 ticks)
{
   mMoveCredit = mMoveCredit + ticks > U32(MaxMoveCount) ? U32(MaxMoveCount) : mMoveCredit + ticks;
   if (mControlObject.isNull())
      mMoveList.clear();
}

void GameConnection::writeMovePacket(BitStream* stream)
{
   const U32 size = mMoveList.size();
   U32 skipped = 0;
   while (skipped < size && mMoveList[skipped].sendCount >= U32(MaxMoveSendCount))
      skipped++;
   // The newest move goes out again even when it was sent four times already.
   if (skipped == size && size != 0)
      skipped--;
   const U32 left = size - skipped;
   const U32 count = left < U32(MaxMoveCount) ? left : U32(MaxMoveCount);

   stream->write(U32(mLastMoveAck + skipped));
   stream->writeInt(count, MoveCountBits);
   for (U32 i = skipped; i < skipped + count; i++)
   {
      mMoveList[i].sendCount++;
      mMoveList[i].pack(stream);
   }
}

void GameConnection::readMovePacket(BitStream* stream)
{
   U32 start = 0;
   stream->read(&start);
   U32 count = stream->readInt(MoveCountBits);
   if (!stream->isValid())
      return;

   if (S32(start - mLastMoveAck) > 0)
      mLastMoveAck = start; // the moves between were lost for good
   else
   {
      // The first ones arrived in an earlier packet.
      const U32 behind = mLastMoveAck - start;
      const U32 skip = behind < count ? behind : count;
      Move dropped;
      for (U32 i = 0; i < skip; i++)
         dropped.unpack(stream);
      start += skip;
      count -= skip;
   }

   for (U32 i = 0; i < count; i++)
   {
      Move move;
      move.unpack(stream);
      if (!stream->isValid())
         return;
      move.id = start + i;
      // A tick never takes more than the full credit, and takes the front of the queue: a
      // move queued behind that many would be dropped unrun, so it is not kept at all.
      if (mMoveList.size() < U32(MaxMoveCount))
         mMoveList.push_back(move);
   }
   mLastMoveAck += count;
}

void GameConnection::writeMoveAck(BitStream* stream)
{
   stream->write(U32(mLastMoveAck - mMoveList.size()));
}

void GameConnection::readMoveAck(BitStream* stream)
{
   U32 ack = 0;
   stream->read(&ack);
   if (!stream->isValid())
      return;
   // The server cannot have run a move that was never sent.
   if (S32(ack - mFirstMoveIndex) > S32(mMoveList.size()))
   {
      setLastError("Invalid packet.");
      return;
   }
   if (S32(ack - mFirstMoveIndex) < 0)
      ack = mFirstMoveIndex;
   mLastMoveAck = ack;
   if (S32(mLastClientMove - ack) < 0)
      mLastClientMove = ack;
   dropFront(mMoveList, ack - mFirstMoveIndex);
   mFirstMoveIndex = ack;
}
