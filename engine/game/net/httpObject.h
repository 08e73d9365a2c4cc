// HTTPObject: one HTTP/1.1 GET or POST per connection, for scripts. Once connected it sends the
// whole request at once, then reads the answer as lines: the status line and the headers are
// dropped, a chunked body is decoded, and every line of the body reaches the script's "onLine".
// The request carries no length limit on the answer and does not ask the server to close, so
// the end of the answer is the server's close, or the last chunk of a chunked body.
#pragma once

#include "game/net/tcpObject.h"

class HTTPObject : public TCPObject
{
   typedef TCPObject Parent;

public:
   enum ParseState
   {
      ParseStatusLine = 0,
      ParseHeaders = 1,
      ParseChunkSize = 2,
      ParseBody = 3,
      ParseDone = 4, ///< everything after is dropped
   };

   enum
   {
      MaxTargetLength = 8192, ///< the encoded path and query, terminator included
   };

   HTTPObject() = default;
   ~HTTPObject() override;
   DECLARE_CONOBJECT(HTTPObject);

   /// Stores the request and connects to the address (a host, optionally ":port").
   void get(const char* address, const char* path, const char* query);
   void post(const char* address, const char* path, const char* body);

   U32 onReceive(U8* data, U32 length) override;
   void onLine(const char* line) override;
   void onConnected() override;
   void onConnectFailed() override;
   void onDisconnect() override;

   /// Writes text into out (MaxTargetLength bytes) with every control, space, non-ASCII byte
   /// and each of " # $ % & ' + - _ ~ as %XX; stops 3 bytes before the end.
   static void encodeTarget(const char* text, char* out);

private:
   void start(const char* address, const char* path, const char* query, const char* body);
   void sendRequest();
   /// Frees host, path, query and post body.
   void freeRequest();

   char* mHost = nullptr;
   char* mPath = nullptr;
   char* mQuery = nullptr;
   char* mPostBody = nullptr;
   /// The incomplete line of a chunk whose end came mid-line, kept while the next size is read.
   char* mSavedLine = nullptr;
   U32 mSavedLength = 0;
   U32 mParseState = ParseStatusLine;
   bool mChunked = false;
   U32 mChunkRemaining = 0;
};
