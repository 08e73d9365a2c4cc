/*
 * Loads a whole stream into memory and splits it into tokens at blanks, line breaks, closing
 * quotes and // comments. Until openFile fills the buffer there is nothing to scan; after that
 * advanceToken does the scanning, and setCurrentPos and regressToken only move the position and
 * scan again. The current token is a copy in a fixed buffer that the next scan overwrites. The
 * start of the previous scan is kept as well, which makes one step back possible.
 */
#include "core/tokenizer.h"
#include "core/stream.h"
#include "console/console.h"
#include "platform/platform.h"

Tokenizer::Tokenizer()
   : mpBuffer(nullptr), mBufferSize(0), mCurrPos(0), mCurrLine(0), mPrevTokenStart(0), mStartPos(0),
     mPrevStartLine(0), mStartLine(0)
{
   mFileName[0] = 0;
   mCurrTokenBuffer[0] = 0;
}

Tokenizer::~Tokenizer()
{
   delete[] mpBuffer;
}

bool Tokenizer::openFile(Stream* stream)
{
   delete[] mpBuffer;
   mpBuffer = nullptr;
   mBufferSize = 0;
   const U32 size = stream->getStreamSize();
   mpBuffer = new char[size_t(size) + 1];
   const bool ok = stream->read(size, mpBuffer);
   mpBuffer[size] = 0;
   mBufferSize = size;
   reset();
   return ok;
}

void Tokenizer::reset()
{
   mCurrPos = 0;
   mCurrLine = 0;
   mPrevTokenStart = 0;
   mStartPos = 0;
   mPrevStartLine = 0;
   mStartLine = 0;
   mCurrTokenBuffer[0] = 0;
}

void Tokenizer::appendChar(U32& count, char c)
{
   // Longer tokens are cut to the buffer; the rest of the token is skipped.
   if (count < MaxTokenSize - 1)
      mCurrTokenBuffer[count] = c;
   // Dropped characters count too, so count can pass the buffer's size and the terminator's index
   // is clamped separately.
   count++;
}

bool Tokenizer::advanceToken(bool crossLines, bool mustExist)
{
   mPrevTokenStart = mStartPos;
   mPrevStartLine = mStartLine;
   // The start is where scanning begins, ahead of leading blanks, breaks and comments, so a rescan
   // from here meets them again.
   mStartPos = mCurrPos;
   mStartLine = mCurrLine;
   mCurrTokenBuffer[0] = 0;
   U32 count = 0;
   bool done = false;

   while (!done && mCurrPos < mBufferSize)
   {
      const char c = mpBuffer[mCurrPos];
      if (c == ' ' || c == '\t')
      {
         mCurrPos++;
         if (count)
            done = true;
      }
      else if (c == '\r' || c == '\n')
      {
         // The break stays unread when it ends a token or may not be crossed, so the next call
         // meets it first.
         if (!crossLines || count)
            break;
         while (mCurrPos < mBufferSize && (mpBuffer[mCurrPos] == '\r' || mpBuffer[mCurrPos] == '\n'))
            mCurrPos++;
         mCurrLine++;
      }
      else if (c == '"')
      {
         const U32 quoteLine = mCurrLine;
         mCurrPos++;
         while (true)
         {
            if (mCurrPos >= mBufferSize)
            {
               Con::errorf("End of file before quote closed.  Quote started: (%s: %d)", mFileName, quoteLine);
               break;
            }
            const char q = mpBuffer[mCurrPos];
            if (q == '\r' || q == '\n')
            {
               Con::errorf("End of line reached before end of quote.  Quote started: (%s: %d)", mFileName, quoteLine);
               break;
            }
            mCurrPos++;
            if (q == '"')
               break;
            // Blanks and // inside quotes are plain text, and the characters join those already
            // gathered: ab"c d" gives the one token abc d.
            appendChar(count, q);
         }
         done = true;
      }
      else if (c == '/' && mCurrPos + 1 < mBufferSize && mpBuffer[mCurrPos + 1] == '/')
      {
         // Stops before the line break, which leaves the crossLines rule above to decide about it.
         while (mCurrPos < mBufferSize && mpBuffer[mCurrPos] != '\r' && mpBuffer[mCurrPos] != '\n')
            mCurrPos++;
         if (count)
            done = true;
      }
      else
      {
         appendChar(count, c);
         mCurrPos++;
      }
   }

   mCurrTokenBuffer[count < MaxTokenSize - 1 ? count : MaxTokenSize - 1] = 0;
   if (mustExist && count == 0)
      Con::errorf("Error parsing: %s at or around line: %d", mFileName, mCurrLine);
   return count != 0 && mCurrPos < mBufferSize;
}

bool Tokenizer::setCurrentPos(U32 position)
{
   // mCurrLine is not adjusted here, which is why regressToken restores it before calling.
   mCurrPos = position < mBufferSize ? position : mBufferSize;
   return advanceToken(true);
}

bool Tokenizer::regressToken()
{
   // The breaks between that position and the token are crossed again: the line counter
   // goes back to what it was there, so it does not count them twice.
   mCurrLine = mPrevStartLine;
   // With "a b c" and b current, the previous start is 0, so this reads a again and the next
   // advanceToken gives b.
   return setCurrentPos(mPrevTokenStart);
}

bool Tokenizer::tokenICmp(const char* text) const
{
   return Platform::stricmp(mCurrTokenBuffer, text) == 0;
}
