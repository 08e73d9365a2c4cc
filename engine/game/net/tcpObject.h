// TCPObject: a TCP socket as a script object. A script connects it or makes it listen, sends
// text, and receives either lines (each handed to its script method "onLine") or a binary block
// it can save to a file. Socket activity arrives as connected platform events; the game object
// hands them to processReceiveEvent, processAcceptEvent and processNotifyEvent, which find the
// object that owns the socket through the socket table (256 chains keyed by the tag's low byte).
//
// A script may delete the object inside any of its callbacks: the dispatch holds a use of the
// object across the calls and stops at once when it was deleted, and a delivered line is
// always taken out of the object before the script sees it.
//
// Limits: a line longer than MaxLineLength bytes is cut there (the rest up to its end is
// dropped, with one error line), and the binary buffer holds at most MaxBinarySize bytes.
#pragma once

#include "console/simObject.h"
#include "platform/event.h"
#include "platform/types.h"

class TCPObject : public SimObject
{
   typedef SimObject Parent;

public:
   enum State
   {
      StateIdle = 0, ///< also after a failure or a disconnect
      StateResolved = 1,
      StateConnected = 2,
      StateListening = 3,
   };

   enum
   {
      TableSize = 256,
      MaxLineLength = 65536,
      MaxBinarySize = 64 << 20,
   };

   TCPObject();
   ~TCPObject() override;
   DECLARE_CONOBJECT(TCPObject);

   bool processArguments(S32 argc, const char** argv) override;
   bool onAdd() override;
   void onRemove() override;

   // The operations the socket events drive, overridden by HTTPObject.
   /// Takes bytes of one received block (data may be changed in place); the count consumed.
   virtual U32 onReceive(U8* data, U32 length);
   virtual void onLine(const char* line);
   virtual void onDNSResolved();
   virtual void onDNSFailed();
   virtual void onConnected();
   virtual void onConnectFailed();
   virtual void onConnectionRequest(const NetAddress& address, S32 tag);
   virtual void onDisconnect();

   // What the script methods do.
   void connect(const char* address);
   void listen(U16 port);
   /// Sends the bytes as they are; false (with an error line) when the socket refuses them.
   bool send(const U8* data, U32 length);
   void disconnect();
   void setBinary(bool binary);
   void setBinarySize(U32 size);
   bool saveBufferToFile(const char* fileName);

   S32 getTag() const { return mTag; }
   U32 getState() const { return mState; }
   bool isBinary() const { return mBinary; }

   // The game object's entry points for the connected events.
   static void processReceiveEvent(const ConnectedReceiveEvent& event);
   static void processAcceptEvent(const ConnectedAcceptEvent& event);
   static void processNotifyEvent(const ConnectedNotifyEvent& event);
   /// The object that owns the socket, or null.
   static TCPObject* find(S32 tag);

protected:
   /// Text-mode line processing: consumes up to and including the next line end, delivering
   /// the line, or all of the data when no line ends in it (kept as the incomplete line).
   U32 processLine(U8* data, U32 length);
   /// processLine over the whole span, line after line, until it is consumed or the object
   /// is deleted.
   void processLines(U8* data, U32 length);
   /// The incomplete line, taken out of the object (the caller frees it); null when none.
   char* takeIncompleteLine();
   /// Puts a line (or null) back as the incomplete one; the object owns it from here.
   void restoreIncompleteLine(char* line, U32 length);
   /// Delivers a taken line through onLine, without one trailing carriage return, and frees it.
   void deliverTaken(char* line);
   void freeBuffer();
   void setTag(S32 tag);

   S32 mTag = -1;
   TCPObject* mNextInTable = nullptr;
   U32 mState = StateIdle;
   bool mBinary = false;
   U8* mBuffer = nullptr;
   /// Text mode: the incomplete line's length; binary mode: the room allocated.
   U32 mBufferSize = 0;
   /// Binary mode: the bytes received.
   U32 mBufferPos = 0;
   /// Text mode: the rest of an over-long line is being dropped.
   bool mDroppingLine = false;
   /// The object's name was linked below its class's namespace in onAdd.
   bool mLinkedName = false;

private:
   void addToTable();
   void removeFromTable();
   /// Appends bytes to the incomplete line, up to the line cap.
   void appendToLine(const U8* data, U32 length);
   /// Appends bytes to the binary buffer, up to the buffer cap.
   void appendBinary(const U8* data, U32 length);
};
