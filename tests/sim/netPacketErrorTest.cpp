// Malformed packet bodies: each is refused with the connection's error text, nothing it
// carries after the fault is acted on, and nothing crashes or leaks.
#include "netTestPipe.h"

namespace
{
// Class ids and class counts are both taken from this group; mixing groups would make an id
// disagree with the width of its field.
const U32 GameGroup = 0;

U32 eventClassCount()
{
   return AbstractClassRep::getClassCount(GameGroup, AbstractClassRep::ClassTypeEvent);
}

U32 eventClassId(AbstractClassRep* rep)
{
   return U32(rep->getClassId(GameGroup));
}

// Writes the class id and the packed event, but not the flag that announces an event; the caller
// writes that, since ordered events put a sequence in between.
void writeTestEvent(BitStream* stream, U32 value)
{
   stream->writeClassId(eventClassId(TestEvent::getStaticClassRep()), eventClassCount());
   TestEvent(value).pack(nullptr, stream);
}

/// One unordered event.
void writeUnordered(BitStream* stream, const std::function<void(BitStream*)>& writeEvent)
{
   stream->writeFlag(true);
   writeEvent(stream);
   // The first false ends the unordered events, and the second says that no ordered event follows.
   stream->writeFlag(false);
   stream->writeFlag(false);
}

/// One ordered event with an explicit sequence.
void writeOrdered(BitStream* stream, U32 sequence, U32 value)
{
   stream->writeFlag(true);
   // A false here means the sequence is written out in full, in 7 bits, so it can be 0 to 127.
   stream->writeFlag(false);
   stream->writeInt(sequence, 7);
   writeTestEvent(stream, value);
}

void writeConnectionMessage(BitStream* stream, U32 message)
{
   // Skips the unordered events, then sends one ordered event with sequence 0; the last flag ends
   // the ordered events.
   stream->writeFlag(false);
   stream->writeFlag(true);
   stream->writeFlag(false);
   stream->writeInt(0, 7);
   stream->writeClassId(eventClassId(ConnectionMessageEvent::getStaticClassRep()), eventClassCount());
   ConnectionMessageEvent(message, 0, 0).pack(nullptr, stream);
   stream->writeFlag(false);
}

/// No events, then a ghost part: index bits - 3, then the ghosts the writer gives.
void writeGhostPart(BitStream* stream, U32 indexBitsCode, const std::function<void(BitStream*)>& writeGhosts)
{
   stream->writeFlag(false);
   stream->writeFlag(false);
   stream->writeFlag(true);
   // The reader adds 3 to this code to get the index width: 0 gives 3-bit indexes and 12 gives
   // 15-bit ones. The writer passed in must use that same width.
   stream->writeInt(indexBitsCode, 4);
   writeGhosts(stream);
   stream->writeFlag(false);
}

// One malformed body, who receives it, and the error it must cause.
struct BadPacketCase
{
   const char* name;
   bool toClient; // else to the server
   // Compared exactly, including case: "Invalid Packet." and "Invalid packet." are different
   // results.
   const char* error;
   std::function<void(BitStream*)> writeBody;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; without it a failure would print the row as raw bytes.
void PrintTo(const BadPacketCase& row, std::ostream* out)
{
   *out << row.name;
}

const BadPacketCase kBadPackets[] = {
   {"EventClassIdOutOfRange", false, "Invalid packet.",
    [](BitStream* stream) {
       writeUnordered(stream, [](BitStream* s) {
          // The field holds one value more than there are classes: the largest names none.
          const U32 bits = BitStream::getClassIdBitSize(eventClassCount());
          s->writeInt((1u << bits) - 1, S32(bits));
       });
    }},
   {"ServerOnlyEventSentToTheServer", false, "Invalid Packet.",
    [](BitStream* stream) {
       writeUnordered(stream, [](BitStream* s) {
          // The class id is valid and no event data follows, so the refusal has to come from the
          // class itself.
          s->writeClassId(eventClassId(GhostAlwaysObjectEvent::getStaticClassRep()), eventClassCount());
       });
    }},
   {"EventCutShort", false, "Invalid packet.",
    [](BitStream* stream) {
       // Written by hand because writeUnordered would add its closing flags. The body stops after
       // the 2-bit guarantee type, before the event's value.
       stream->writeFlag(true);
       stream->writeClassId(eventClassId(TestEvent::getStaticClassRep()), eventClassCount());
       stream->writeInt(NetEvent::Unguaranteed, 2);
    }},
   {"OrderedSequenceTwice", false, "Invalid packet.",
    [](BitStream* stream) {
       stream->writeFlag(false);
       // Both events are well formed and only the repeated sequence is wrong. The shared test
       // expects no received events, so the first of the pair must not be processed either.
       writeOrdered(stream, 5, 1);
       writeOrdered(stream, 5, 2);
       stream->writeFlag(false);
    }},
   {"ReadyMessageSentToTheClient", true, "Invalid packet.",
    [](BitStream* stream) { writeConnectionMessage(stream, NetConnection::ReadyForNormalGhosts); }},
   {"EndGhostingSentToTheServer", false, "Invalid packet.",
    [](BitStream* stream) { writeConnectionMessage(stream, NetConnection::EndGhosting); }},
   {"UnknownConnectionMessage", true, "Invalid packet.",
    [](BitStream* stream) { writeConnectionMessage(stream, 7); }},
   {"KillOfAnEmptySlot", true, "Invalid packet.",
    [](BitStream* stream) {
       writeGhostPart(stream, 0, [](BitStream* s) {
          // A ghost entry is a true flag, its index, and a flag that is true for a kill. Slot 5 is
          // empty because the new connection has no ghosts yet.
          s->writeFlag(true);
          s->writeInt(5, 3);
          s->writeFlag(true);
       });
    }},
   {"GhostIndexBeyondTheTable", true, "Invalid packet.",
    [](BitStream* stream) {
       writeGhostPart(stream, 12, [](BitStream* s) {
          s->writeFlag(true);
          // The number 5000 fits in 15 bits, whose largest value is 32767, so it is read intact
          // and must be refused for lying outside the table.
          s->writeInt(5000, 15);
          s->writeFlag(true);
       });
    }},
   {"GhostClassIdOutOfRange", true, "Invalid packet.",
    [](BitStream* stream) {
       writeGhostPart(stream, 0, [](BitStream* s) {
          s->writeFlag(true);
          s->writeInt(1, 3);
          // Not a kill, and slot 1 is empty, so the reader takes this as a new ghost and expects a
          // class id next.
          s->writeFlag(false);
          const U32 count = AbstractClassRep::getClassCount(GameGroup, AbstractClassRep::ClassTypeObject);
          const U32 bits = BitStream::getClassIdBitSize(count);
          s->writeInt((1u << bits) - 1, S32(bits));
       });
    }},
   {"GhostCutShort", true, "Invalid packet.",
    [](BitStream* stream) {
       writeGhostPart(stream, 0, [](BitStream* s) {
          s->writeFlag(true);
          s->writeInt(1, 3);
          s->writeFlag(false);
          const U32 count = AbstractClassRep::getClassCount(GameGroup, AbstractClassRep::ClassTypeObject);
          s->writeClassId(U32(TestGhost::getStaticClassRep()->getClassId(GameGroup)), count);
          s->writeFlag(true); // a position follows, cut off here
       });
    }},
};
} // namespace

class BadPacketTest : public NetTest, public ::testing::WithParamInterface<BadPacketCase>
{
};

// Builds a packet as the other end would and hands it straight to the receiver, without the pipe
// in between. One error must be reported, with no event received and no ghost left active.
TEST_P(BadPacketTest, IsRefusedWithTheErrorText)
{
   const BadPacketCase& row = GetParam();
   connect();
   PipeConnection* receiver = row.toClient ? mClient.getObject() : mServer.getObject();
   PipeConnection* sender = row.toClient ? mServer.getObject() : mClient.getObject();

   U8 buffer[BitStream::MaxPacketSize] = {};
   BitStream stream(buffer, sizeof(buffer));
   // The sender's own connection writes the header, so the receiver accepts the packet and goes on
   // to read the body.
   sender->buildSendPacketHeader(&stream, ConnectionProtocol::DataPacket);
   // These two flags come ahead of the events in a data packet; without them the body would be
   // read two bits out of place.
   stream.writeFlag(false);
   stream.writeFlag(false);
   row.writeBody(&stream);
   // Cut to the bits written: a reader that runs on reads past the end.
   BitStream received(buffer, S32(stream.getPosition()));
   receiver->processRawPacket(&received);

   // Stops the test here if the count is wrong, since the next line reads the first element.
   ASSERT_EQ(receiver->errors.size(), 1u);
   EXPECT_EQ(receiver->errors[0], row.error);
   EXPECT_TRUE(TestEvent::sReceived.empty());
   EXPECT_EQ(receiver->getGhostsActive(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bodies, BadPacketTest, ::testing::ValuesIn(kBadPackets),
                         [](const ::testing::TestParamInfo<BadPacketCase>& info) {
                            // The row name becomes part of the test name, so it must be unique and
                            // made of letters, digits or underscores.
                            return std::string(info.param.name);
                         });

TEST_F(NetTest, EventsBeforeAFaultAreProcessedAndNoneAfter)
{
   connect();
   sendRawBody(mClient, [](BitStream* stream) {
      stream->writeFlag(true);
      writeTestEvent(stream, 1);
      // The second of three unordered events is one the server refuses. Event 1 has been processed
      // by then and stays so, while event 2, though well formed, is never reached.
      stream->writeFlag(true);
      stream->writeClassId(eventClassId(GhostAlwaysObjectEvent::getStaticClassRep()), eventClassCount());
      stream->writeFlag(true);
      writeTestEvent(stream, 2);
      stream->writeFlag(false);
      stream->writeFlag(false);
   });
   EXPECT_EQ(TestEvent::sReceived, (std::vector<U32>{1}));
   ASSERT_EQ(mServer->errors.size(), 1u);
   EXPECT_EQ(mServer->errors[0], "Invalid Packet.");
}
