/*
 * Sends one stored GET or POST when the connection comes up and hands the body of the answer to
 * script line by line. get and post both go through start, which copies the request texts before
 * it connects; onConnected then has the request built from those copies. Incoming blocks enter
 * onReceive, which decides how many bytes to use, while onLine moves mParseState on from status
 * line to headers, chunk sizes and body. The two share mChunkRemaining and the saved partial line.
 */
#include "game/net/httpObject.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/stringEscape.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include "platform/platformNet.h"

IMPLEMENT_CONOBJECT(HTTPObject);

namespace
{
char* copyOrNull(const char* text)
{
   return text ? Platform::strdup(text) : nullptr;
}

// Clearing the pointer lets freeRequest run again from start, a disconnect or the destructor
// without freeing a text twice.
void freeText(char*& text)
{
   Memory::free(text);
   text = nullptr;
}

bool mustEncode(U8 c)
{
   if (c <= 0x20 || c >= 0x80)
      return true;
   // The percent sign is encoded too, so text that is already encoded is encoded again: %20
   // becomes %2520.
   for (const char* special = "\"#$%&'+-_~"; *special; special++)
      if (c == U8(*special))
         return true;
   return false;
}

/// The hexadecimal number at the start of the text (up to its first other character); a
/// size past U32 stays at the largest U32.
U32 readChunkSize(const char* text)
{
   // Held in 64 bits, since a size at the 32-bit limit is still multiplied by 16. "1A;x" gives 26;
   // a line with no leading hex digit gives 0, which onLine takes as the last chunk.
   U64 size = 0;
   for (S32 digit; (digit = hexDigit(*text)) >= 0; text++)
      if ((size = size * 16 + U64(digit)) > 0xFFFFFFFFull)
         size = 0xFFFFFFFFull;
   return U32(size);
}
} // namespace

HTTPObject::~HTTPObject()
{
   freeRequest();
   freeText(mSavedLine);
}

void HTTPObject::freeRequest()
{
   freeText(mHost);
   freeText(mPath);
   freeText(mQuery);
   freeText(mPostBody);
}

void HTTPObject::encodeTarget(const char* text, char* out)
{
   static const char Hex[] = "0123456789ABCDEF";
   U32 at = 0;
   // A byte takes up to 3 places, so one started at 8188 ends at 8190 and the terminator fits at
   // 8191. Longer text is cut.
   for (; *text && at < MaxTargetLength - 3; text++)
   {
      const U8 c = U8(*text);
      if (!mustEncode(c))
      {
         out[at++] = char(c);
         continue;
      }
      out[at++] = '%';
      out[at++] = Hex[c >> 4];
      out[at++] = Hex[c & 15];
   }
   out[at] = 0;
}

void HTTPObject::start(const char* address, const char* path, const char* query, const char* body)
{
   freeRequest();
   mHost = copyOrNull(address);
   mPath = copyOrNull(path);
   mQuery = query && *query ? copyOrNull(query) : nullptr;
   mPostBody = copyOrNull(body);
   connect(address);
}

void HTTPObject::get(const char* address, const char* path, const char* query)
{
   start(address, path, query, nullptr);
}

void HTTPObject::post(const char* address, const char* path, const char* body)
{
   start(address, path, nullptr, body);
}

void HTTPObject::sendRequest()
{
   // path "?" query, both plain, then encoded as a whole.
   char plain[MaxTargetLength];
   Platform::sprintf(plain, sizeof(plain), mQuery ? "%s?%s" : "%s", mPath ? mPath : "", mQuery ? mQuery : "");
   char target[MaxTargetLength];
   encodeTarget(plain, target);

   char host[256];
   Platform::sprintf(host, sizeof(host), "%s", mHost ? mHost : "");
   if (char* colon = Platform::strchr(host, ':'))
      *colon = 0;

   const U32 bodyLength = mPostBody ? U32(Platform::strlen(mPostBody)) : 0;
   // Room for a full target (8191), a host of 255 and about 100 characters of fixed text. The body
   // is copied separately, so this does not limit its length.
   const U32 headRoom = MaxTargetLength + 512;
   char* request = static_cast<char*>(Memory::malloc(headRoom + bodyLength + 4));
   S32 length;
   if (mPostBody)
      length = Platform::sprintf(request, headRoom,
                                 "POST %s HTTP/1.1\r\nHost: %s\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                 "Content-Length: %u\r\n\r\n",
                                 target, host, bodyLength);
   else
      length = Platform::sprintf(request, headRoom, "GET %s HTTP/1.1\r\nHost: %s\r\n\r\n", target, host);
   if (mPostBody)
   {
      Platform::memcpy(request + length, mPostBody, bodyLength);
      Platform::memcpy(request + length + bodyLength, "\r\n\r\n", 4);
      length += S32(bodyLength) + 4;
   }
   mParseState = ParseStatusLine;
   mChunked = false;
   mChunkRemaining = 0;
   freeText(mSavedLine);
   send(reinterpret_cast<const U8*>(request), U32(length));
   Memory::free(request);
}

void HTTPObject::onConnected()
{
   Parent::onConnected();
   // The script may have closed or deleted the object in its callback.
   if (!isDeleted() && mTag != InvalidSocket)
      sendRequest();
}

void HTTPObject::onConnectFailed()
{
   // Freed before the parent runs; freeing afterwards would drop the texts of a new request
   // started from there.
   freeRequest();
   Parent::onConnectFailed();
}

void HTTPObject::onDisconnect()
{
   freeRequest();
   Parent::onDisconnect();
}

U32 HTTPObject::onReceive(U8* data, U32 length)
{
   if (mParseState == ParseDone)
      return length;
   // One line at a time, because a line may change the state and the bytes after it must be read
   // by the new one.
   if (mParseState != ParseBody || !mChunked)
      return processLine(data, length);
   // With 100 left, a block of 60 leaves 40; of a next block of 100 only 40 are used, and the
   // return value says so.
   if (length < mChunkRemaining)
   {
      processLines(data, length);
      mChunkRemaining -= length;
      return length;
   }
   // The chunk ends in this block: its last line may go on in the next chunk, so it waits
   // aside while the chunk size line between them is read.
   const U32 rest = mChunkRemaining;
   processLines(data, rest);
   if (isDeleted())
      return rest;
   mChunkRemaining = 0;
   freeText(mSavedLine);
   mSavedLength = mBufferSize;
   mSavedLine = takeIncompleteLine();
   mParseState = ParseChunkSize;
   return rest;
}

void HTTPObject::onLine(const char* line)
{
   switch (mParseState)
   {
   case ParseStatusLine:
      mParseState = ParseHeaders;
      return;
   case ParseHeaders:
      if (!Platform::stricmp(line, "transfer-encoding: chunked"))
         mChunked = true;
      else if (!*line)
         mParseState = mChunked ? ParseChunkSize : ParseBody;
      return;
   case ParseChunkSize:
   {
      // The line end that closes a chunk's data shows up as an empty line before the next size.
      if (!*line)
         return;
      const U32 size = readChunkSize(line);
      restoreIncompleteLine(mSavedLine, mSavedLength);
      // The text belongs to the line buffer again, so the pointer is dropped, not freed.
      mSavedLine = nullptr;
      mSavedLength = 0;
      if (size > 0)
      {
         mParseState = ParseBody;
         mChunkRemaining = size;
         return;
      }
      mParseState = ParseDone;
      if (mBuffer)
         deliverTaken(takeIncompleteLine());
      return;
   }
   default:
      Parent::onLine(line);
      return;
   }
}

// ---------------------------------------------------------------------------------------------
// Script methods

ConsoleMethod(HTTPObject, get, void, 4, 5)
{
   object->get(argv[2], argv[3], argc > 4 ? argv[4] : nullptr);
}

ConsoleMethod(HTTPObject, post, void, 5, 5)
{
   // Only path and query are encoded; the body goes out exactly as given.
   object->post(argv[2], argv[3], argv[4]);
}
