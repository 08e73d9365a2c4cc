// Tokenizer: splits a whole text (read from a stream) into blank-separated tokens for the
// map-file reader. Quotation marks make one token of what they enclose, "//" starts a comment
// to the end of the line, and line breaks end a token; the line counter follows the breaks
// crossed so errors can name a place.
#pragma once

#include "platform/types.h"

class Stream;

class Tokenizer
{
public:
   enum
   {
      MaxTokenSize = 1024, // token and file name buffers, terminator included
   };

   Tokenizer();
   ~Tokenizer();

   /// Reads the whole stream into the tokenizer; position and line 0, token empty.
   bool openFile(Stream* stream);
   /// Back to the start: position, line and token starts 0, token empty.
   void reset();

   /// Reads the next token, crossing line breaks when asked. mustExist reports a missing token
   /// as a parse error. True when a token was read and the text goes on after it: a token
   /// that ends exactly at the end of the text is read but gives false.
   bool advanceToken(bool crossLines, bool mustExist = false);
   /// Moves to the position and reads the token there.
   bool setCurrentPos(U32 position);
   /// Makes the token before the current one current again, with the line it was read on.
   bool regressToken();

   const char* getToken() const { return mCurrTokenBuffer; }
   bool tokenICmp(const char* text) const;
   bool endOfFile() const { return mCurrPos >= mBufferSize; }
   U32 getCurrentLine() const { return mCurrLine; }
   U32 getCurrentPos() const { return mCurrPos; }

   /// The name used in messages; empty unless the owner writes it.
   char* getFileName() { return mFileName; }

private:
   Tokenizer(const Tokenizer&) = delete;
   Tokenizer& operator=(const Tokenizer&) = delete;

   void appendChar(U32& count, char c);

   char mFileName[MaxTokenSize];
   char* mpBuffer;
   U32 mBufferSize;
   U32 mCurrPos;
   U32 mCurrLine;
   U32 mPrevTokenStart;
   U32 mStartPos;
   U32 mPrevStartLine; // the line counter at mPrevTokenStart
   U32 mStartLine;     // the line counter at mStartPos
   char mCurrTokenBuffer[MaxTokenSize];
};
