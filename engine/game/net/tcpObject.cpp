/*
 * Turns platform socket events into calls on the script object that owns the socket, and script
 * calls into socket operations. The static entry points look up the owner by tag, hold a use of it
 * and run a virtual handler, which sets the state before it calls the script. Received bytes pass
 * through onReceive, which either splits them into lines or adds them to a binary block. Both
 * modes share mBuffer but read its size fields differently, so a change of mode has to convert or
 * free it. An object can be found only while its tag and its place in the socket table agree,
 * which setTag maintains.
 */
#include "game/net/tcpObject.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include "platform/platformNet.h"

IMPLEMENT_CONOBJECT(TCPObject);

namespace
{
/// The socket table: chains of objects by the low byte of their tag.
TCPObject* sTable[TCPObject::TableSize];

TCPObject*& chainOf(S32 tag)
{
   // The mask works as a modulo only because TableSize is a power of two. Tags 5 and 261 both land
   // in chain 5, so a lookup must still compare the whole tag. The unsigned cast keeps the index
   // in range for a negative tag too.
   return sTable[U32(tag) & (TCPObject::TableSize - 1)];
}

/// Removes one carriage return before the line's end.
void stripReturn(char* line, U32 length)
{
   // The length test comes first because length - 1 would wrap around for an empty line.
   if (length > 0 && line[length - 1] == '\r')
      line[length - 1] = 0;
}
} // namespace

TCPObject::TCPObject() = default;

TCPObject::~TCPObject()
{
   // A creation that failed after the tag was taken never reached onRemove.
   removeFromTable();
   freeBuffer();
}

bool TCPObject::processArguments(S32 argc, const char** argv)
{
   if (argc == 0)
      return true;
   if (argc > 1)
      return false;
   // The connection a listening object accepted, handed over by the script.
   mTag = Platform::atoi(argv[0]);
   // The socket is already open, so no connect event is awaited. The object enters the table only
   // in onAdd; until then find does not return it.
   mState = StateConnected;
   return true;
}

bool TCPObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // A name whose namespace already hangs below another parent keeps the class's namespace.
   if (const char* name = getName())
   {
      mLinkedName = Con::classLinkNamespaces(getClassRep()->getClassName(), name);
      if (mLinkedName)
         mNameSpace = Con::lookupNamespace(name);
      Namespace::trashCache();
   }
   if (SimGroup* group = Sim::getTCPGroup())
      group->addObject(this);
   if (mTag != InvalidSocket)
      addToTable();
   return true;
}

void TCPObject::onRemove()
{
   // Closing the socket also takes the object out of the table, so no later event can find it.
   disconnect();
   freeBuffer();
   if (mLinkedName)
   {
      Con::unlinkNamespaces(getClassRep()->getClassName(), getName());
      Namespace::trashCache();
      mLinkedName = false;
   }
   Parent::onRemove();
}

// ---------------------------------------------------------------------------------------------
// The socket table

void TCPObject::addToTable()
{
   // The object must not be in the table already: adding the head of a chain again would make it
   // point at itself, and find could then loop forever.
   TCPObject*& head = chainOf(mTag);
   mNextInTable = head;
   head = this;
}

void TCPObject::removeFromTable()
{
   if (mTag == InvalidSocket)
      return;
   // Here link points at the pointer that leads to the current object, either the chain head or
   // the previous object's mNextInTable, so removing the first entry needs no special case. An
   // object that was never added is simply not found.
   for (TCPObject** link = &chainOf(mTag); *link; link = &(*link)->mNextInTable)
      if (*link == this)
      {
         *link = mNextInTable;
         break;
      }
   mNextInTable = nullptr;
}

void TCPObject::setTag(S32 tag)
{
   // Removal has to come before the assignment, because the chain is computed from the old tag.
   // With the new tag already set, the search would walk the wrong chain and leave a stale entry
   // behind.
   removeFromTable();
   mTag = tag;
   if (mTag != InvalidSocket)
      addToTable();
}

TCPObject* TCPObject::find(S32 tag)
{
   for (TCPObject* object = chainOf(tag); object; object = object->mNextInTable)
      if (object->mTag == tag)
         return object;
   return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Connecting and sending

void TCPObject::connect(const char* address)
{
   // A new connection replaces the old one, whose socket would otherwise stay open.
   disconnect();
   const NetSocket tag = Net::openConnectTo(address);
   if (tag == InvalidSocket)
   {
      Con::errorf("TCPObject::connect - unable to connect to %s", address);
      onConnectFailed();
      return;
   }
   // The state is not touched here on success; it moves on when the resolve and connect
   // notifications arrive. From this point those events can find the object.
   setTag(tag);
}

void TCPObject::listen(U16 port)
{
   disconnect();
   const NetSocket tag = Net::openListenPort(port);
   if (tag == InvalidSocket)
   {
      Con::errorf("TCPObject::listen - unable to listen on port %d", S32(port));
      mState = StateIdle;
      return;
   }
   mState = StateListening;
   setTag(tag);
}

bool TCPObject::send(const U8* data, U32 length)
{
   if (mTag == InvalidSocket)
   {
      Con::errorf("TCPObject::send - %d is not connected", S32(getId()));
      return false;
   }
   if (Net::sendtoSocket(mTag, data, S32(length)) != Net::NoError)
   {
      Con::errorf("TCPObject::send - the socket of %d refused %u bytes", S32(getId()), length);
      return false;
   }
   return true;
}

void TCPObject::disconnect()
{
   if (mTag == InvalidSocket)
      return;
   // The close needs the old tag, so it precedes setTag. The buffer is left alone, so binary data
   // already received can still be saved afterwards.
   Net::closeConnectTo(mTag);
   setTag(InvalidSocket);
   mState = StateIdle;
}

// ---------------------------------------------------------------------------------------------
// The buffer

void TCPObject::freeBuffer()
{
   Memory::free(mBuffer);
   mBuffer = nullptr;
   mBufferSize = 0;
   mBufferPos = 0;
   mDroppingLine = false;
}

void TCPObject::setBinary(bool binary)
{
   if (binary == mBinary)
      return;
   // The buffer means something else in the other mode: a pending incomplete line becomes the
   // first bytes received in binary mode, and received binary data is no line.
   if (binary)
      mBufferPos = mBufferSize;
   else
      freeBuffer();
   mBinary = binary;
}

void TCPObject::setBinarySize(U32 size)
{
   setBinary(true);
   // A size of zero only switches to binary mode and keeps whatever the buffer holds.
   if (size < 1)
      return;
   if (size > MaxBinarySize)
   {
      Con::errorf("TCPObject::setBinarySize - %u bytes asked, %d at most", size, S32(MaxBinarySize));
      size = MaxBinarySize;
   }
   // Bytes received so far are discarded, and mBufferPos returns to 0 for the new block. The size
   // is just the initial room, since appendBinary grows the buffer when more arrives.
   freeBuffer();
   mBuffer = static_cast<U8*>(Memory::malloc(size));
   mBufferSize = size;
}

bool TCPObject::saveBufferToFile(const char* fileName)
{
   FileStream stream;
   if (!ResourceManager || !ResourceManager->openFileForWrite(stream, fileName))
   {
      Con::errorf("TCPObject::saveBufferToFile - unable to open %s for writing", fileName);
      return false;
   }
   // Only the mBufferPos bytes received are written, not the allocated room. In text mode
   // mBufferPos is 0, so the result is an empty file and true, even while an incomplete line is
   // pending.
   const bool written = mBufferPos == 0 || stream.write(mBufferPos, mBuffer);
   stream.close();
   return written;
}

void TCPObject::appendBinary(const U8* data, U32 length)
{
   // The subtraction cannot wrap, because mBufferPos never passes MaxBinarySize: a line carried
   // over from text mode is far shorter, and each append is cut to the space left.
   if (length > MaxBinarySize - mBufferPos)
   {
      Con::errorf("TCPObject::onReceive - %d: binary buffer full at %d bytes, %u bytes dropped", S32(getId()),
                  S32(MaxBinarySize), length - (MaxBinarySize - mBufferPos));
      length = MaxBinarySize - mBufferPos;
   }
   if (length == 0)
      return;
   // One spare byte is always kept beyond the data. With a room of 100, 99 bytes fit as they are,
   // while 100 bytes need 101 and cause a reallocation to exactly that size.
   if (mBufferPos + length + 1 > mBufferSize)
   {
      mBufferSize = mBufferPos + length + 1;
      mBuffer = static_cast<U8*>(Memory::realloc(mBuffer, mBufferSize));
   }
   Platform::memcpy(mBuffer + mBufferPos, data, length);
   mBufferPos += length;
}

void TCPObject::appendToLine(const U8* data, U32 length)
{
   // With 65530 bytes held and 10 arriving, 6 are kept. Later pieces of the same line are then cut
   // to 0 bytes, and mDroppingLine keeps the error from being logged again for each of them.
   if (length > MaxLineLength - mBufferSize)
   {
      if (!mDroppingLine)
         Con::errorf("TCPObject::onReceive - %d: a line longer than %d bytes is cut there", S32(getId()),
                     S32(MaxLineLength));
      mDroppingLine = true;
      length = MaxLineLength - mBufferSize;
   }
   // The extra byte is for the terminator, which mBufferSize does not count. A length of 0 is
   // valid and happens when a block begins with the end of a pending line.
   mBuffer = static_cast<U8*>(Memory::realloc(mBuffer, mBufferSize + length + 1));
   Platform::memcpy(mBuffer + mBufferSize, data, length);
   mBufferSize += length;
   mBuffer[mBufferSize] = 0;
}

char* TCPObject::takeIncompleteLine()
{
   char* line = reinterpret_cast<char*>(mBuffer);
   mBuffer = nullptr;
   mBufferSize = 0;
   // The next line starts with its full allowance and may report its own cut.
   mDroppingLine = false;
   return line;
}

void TCPObject::restoreIncompleteLine(char* line, U32 length)
{
   // Anything gathered while the line was out is freed. The line must come from the Memory heap
   // and be zero-terminated, since it is later reallocated or freed there and may be measured with
   // strlen.
   freeBuffer();
   mBuffer = reinterpret_cast<U8*>(line);
   mBufferSize = line ? length : 0;
}

void TCPObject::deliverTaken(char* line)
{
   stripReturn(line, U32(Platform::strlen(line)));
   onLine(line);
   Memory::free(line);
}

// ---------------------------------------------------------------------------------------------
// Receiving

U32 TCPObject::onReceive(U8* data, U32 length)
{
   // The mode is tested on every call, and text mode consumes at most one line per call. A script
   // that switches to binary inside onLine therefore gets the rest of the same block as binary
   // data.
   if (mBinary)
   {
      appendBinary(data, length);
      return length;
   }
   return processLine(data, length);
}

U32 TCPObject::processLine(U8* data, U32 length)
{
   U32 end = 0;
   while (end < length && data[end] != '\n' && data[end] != 0)
      end++;
   // The bytes must be gathered in mBuffer when the line is unfinished or when its beginning came
   // in an earlier block. Otherwise the line lies whole in data and is delivered from there
   // without an allocation.
   if (end == length || mBuffer)
   {
      appendToLine(data, end);
      if (end == length)
         return length;
      deliverTaken(takeIncompleteLine());
      return end + 1;
   }
   // For the bytes "ab\r\ncd", end is 3: the newline becomes the terminator, the carriage return
   // is cleared, "ab" is delivered and 4 is returned. The next call finds no line end in "cd" and
   // stores it. A zero byte ends a line just as a newline does.
   data[end] = 0;
   stripReturn(reinterpret_cast<char*>(data), end);
   onLine(reinterpret_cast<const char*>(data));
   return end + 1;
}

void TCPObject::processLines(U8* data, U32 length)
{
   U32 done = 0;
   // The deletion test reads the object after onLine has run, so the caller must hold a use of it,
   // as processReceiveEvent does.
   while (done < length && !isDeleted())
      done += processLine(data + done, length - done);
}

// ---------------------------------------------------------------------------------------------
// The operations the events drive

void TCPObject::onLine(const char* line)
{
   Con::executef(this, 2, "onLine", line);
}

void TCPObject::onDNSResolved()
{
   mState = StateResolved;
   Con::executef(this, 1, "onDNSResolved");
}

void TCPObject::onDNSFailed()
{
   mState = StateIdle;
   Con::executef(this, 1, "onDNSFailed");
}

void TCPObject::onConnected()
{
   mState = StateConnected;
   Con::executef(this, 1, "onConnected");
}

void TCPObject::onConnectFailed()
{
   mState = StateIdle;
   Con::executef(this, 1, "onConnectFailed");
}

void TCPObject::onConnectionRequest(const NetAddress& address, S32 tag)
{
   char addressText[256];
   Net::addressToString(&address, addressText);
   char tagText[16];
   // The tag travels as decimal text, which the script can pass as the creation argument that
   // processArguments turns back into a number.
   Platform::sprintf(tagText, sizeof(tagText), "%d", tag);
   Con::executef(this, 3, "onConnectRequest", addressText, tagText);
}

void TCPObject::onDisconnect()
{
   mState = StateIdle;
   // A last line that came without a line end is still delivered, ahead of the disconnect
   // callback.
   if (!mBinary && mBuffer)
   {
      deliverTaken(takeIncompleteLine());
      if (isDeleted())
         return;
   }
   Con::executef(this, 1, "onDisconnect");
   // The binary data is freed only after the callback, so the script can still save it from within
   // onDisconnect.
   if (mBinary)
      freeBuffer();
}

// ---------------------------------------------------------------------------------------------
// The game object's entry points

void TCPObject::processReceiveEvent(const ConnectedReceiveEvent& event)
{
   if (event.size <= ConnectedReceiveEvent::BaseSize)
      return;
   const S32 tag = S32(event.tag);
   TCPObject* object = find(tag);
   if (!object)
   {
      Con::printf("Got bad connected receive event.");
      return;
   }
   // The object may change the bytes while splitting lines; the record stays as posted.
   U8 data[MaxPacketDataSize];
   U32 length = event.size - ConnectedReceiveEvent::BaseSize;
   // The cap keeps the copy within the stack buffer, whatever size the event states.
   if (length > MaxPacketDataSize)
      length = MaxPacketDataSize;
   Platform::memcpy(data, event.data, length);

   SimObjectUse use(object);
   U32 done = 0;
   // A script that deletes the object, or gives it another socket, ends the delivery.
   while (done < length && !object->isDeleted() && object->mTag == tag)
   {
      const U32 consumed = object->onReceive(data + done, length - done);
      // An override that consumes nothing would otherwise keep this loop running forever.
      if (consumed == 0)
         break;
      done += consumed;
   }
}

void TCPObject::processAcceptEvent(const ConnectedAcceptEvent& event)
{
   const S32 newTag = S32(event.connectionTag);
   // The listener's script runs inside this call. If it creates an object with the new tag, onAdd
   // has put that object in the table by the time of the lookup below.
   if (TCPObject* listener = find(S32(event.portTag)))
   {
      SimObjectUse use(listener);
      listener->onConnectionRequest(event.address, newTag);
   }
   // A connection no script object took would stay open with nobody to read or close it.
   if (!find(newTag))
      Net::closeConnectTo(newTag);
}

void TCPObject::processNotifyEvent(const ConnectedNotifyEvent& event)
{
   TCPObject* object = find(S32(event.tag));
   if (!object)
      return;
   SimObjectUse use(object);
   switch (event.state)
   {
   case DNSResolved:
      object->onDNSResolved();
      break;
   case DNSFailed:
      object->onDNSFailed();
      break;
   case Connected:
      object->onConnected();
      break;
   case ConnectFailed:
      object->onConnectFailed();
      break;
   case Disconnected:
      object->onDisconnect();
      break;
   default:
      break;
   }
}

// ---------------------------------------------------------------------------------------------
// Script methods

ConsoleMethod(TCPObject, connect, void, 3, 3)
{
   object->connect(argv[2]);
}

ConsoleMethod(TCPObject, listen, void, 3, 3)
{
   const S32 port = Platform::atoi(argv[2]);
   // The range is checked before the cast to U16, which would silently turn 70000 into 4464.
   if (port < 0 || port > 65535)
   {
      Con::errorf("TCPObject::listen - %s is no port", argv[2]);
      return;
   }
   object->listen(U16(port));
}

ConsoleMethod(TCPObject, send, void, 3, 0)
{
   // Each argument goes out separately with nothing added between them, so the script supplies its
   // own line ends. The first failure stops the rest.
   for (S32 i = 2; i < argc; i++)
      if (!object->send(reinterpret_cast<const U8*>(argv[i]), U32(Platform::strlen(argv[i]))))
         return;
}

ConsoleMethod(TCPObject, disconnect, void, 2, 2)
{
   object->disconnect();
}

ConsoleMethod(TCPObject, setBinary, void, 3, 3)
{
   object->setBinary(Platform::atob(argv[2]));
}

ConsoleMethod(TCPObject, setBinarySize, void, 3, 3)
{
   const S32 size = Platform::atoi(argv[2]);
   // Negative sizes become 0 and only switch the mode. Cast directly, -5 would turn into a huge
   // unsigned number and end up allocating the maximum.
   object->setBinarySize(size > 0 ? U32(size) : 0);
}

ConsoleMethod(TCPObject, saveBufferToFile, void, 3, 3)
{
   object->saveBufferToFile(argv[2]);
}
