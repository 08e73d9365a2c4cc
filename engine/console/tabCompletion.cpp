#include "console/tabCompletion.h"
#include "console/console.h"
#include "console/namespace.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"

TabCompletion::TabCompletion(const char* currentText, S32 baseLen, bool forward)
   : mCurrent(currentText), mBaseLen(baseLen), mForward(forward),
     mAtBase(Platform::strlen(currentText) == size_t(baseLen))
{
}

void TabCompletion::offer(const char* name)
{
   if (Platform::strnicmp(name, mCurrent, size_t(mBaseLen)) != 0)
      return;
   if (mForward)
   {
      if (Platform::stricmp(name, mCurrent) > 0 && (!mBest || Platform::stricmp(name, mBest) < 0))
         mBest = name;
      return;
   }
   if ((mAtBase || Platform::stricmp(name, mCurrent) < 0) && (!mBest || Platform::stricmp(name, mBest) > 0))
      mBest = name;
}

namespace
{
/// Longest line a completion works on, terminator included.
const U32 MaxCompletionLine = 4096;

struct CompletionState
{
   char lastLine[MaxCompletionLine] = {}; // the line as the last completion left it
   S32 start = 0;                         // first character of the name being completed
   S32 baseLen = 0;                       // characters of that name the user typed
   SimObjectPtr<SimObject> object;        // whose methods are completed, after "object."
};

/// Never destroyed: the held object may outlive static destruction order.
CompletionState& completionState()
{
   static CompletionState* sState = new CompletionState;
   return *sState;
}

bool isNameStop(char c)
{
   return c == ' ' || c == '.' || c == '(';
}

/// Starts a completion of the name that ends at the cursor; false when it names a method of
/// an object that does not exist.
bool beginCompletion(CompletionState& state, const char* input, S32 cursor)
{
   Platform::strncpy(state.lastLine, input, MaxCompletionLine - 1);
   state.lastLine[MaxCompletionLine - 1] = 0;
   S32 start = cursor;
   while (start > 0 && !isNameStop(input[start - 1]))
      start--;
   state.start = start;
   state.baseLen = cursor - start;
   state.object = nullptr;
   if (start < 2 || input[start - 1] != '.')
      return true;

   const S32 nameEnd = start - 1;
   S32 nameStart = nameEnd;
   while (nameStart > 0 && input[nameStart - 1] != ' ' && input[nameStart - 1] != '(')
      nameStart--;
   if (nameStart == nameEnd)
      return false;
   char name[MaxCompletionLine];
   Platform::strncpy(name, input + nameStart, size_t(nameEnd - nameStart));
   name[nameEnd - nameStart] = 0;
   state.object = Sim::findObject(name);
   return !state.object.isNull();
}
} // namespace

namespace Con
{
S32 tabComplete(char* inputBuffer, U32 cursorPos, U32 maxResultLength, bool forwardTab)
{
   if (!inputBuffer[0])
      return S32(cursorPos);
   const U32 maxLength = maxResultLength < MaxCompletionLine - 1 ? maxResultLength : MaxCompletionLine - 1;
   const U32 inputLength = U32(Platform::strlen(inputBuffer));
   const S32 cursor = S32(cursorPos < inputLength ? cursorPos : inputLength);

   CompletionState& state = completionState();
   if (Platform::strcmp(inputBuffer, state.lastLine) != 0 && !beginCompletion(state, inputBuffer, cursor))
      return S32(cursorPos);
   if (cursor < state.start)
      return S32(cursorPos); // the cursor moved before the name on a line we completed

   inputBuffer[cursor] = 0;
   const char* text = inputBuffer + state.start;
   const char* candidate;
   if (!state.object.isNull())
   {
      Namespace* ns = state.object->getNamespace();
      candidate = ns ? ns->tabComplete(text, state.baseLen, forwardTab) : nullptr;
   }
   else if (text[0] == '$')
      candidate = gEvalState.globalVars.tabComplete(text, state.baseLen, forwardTab);
   else
      candidate = Namespace::global()->tabComplete(text, state.baseLen, forwardTab);

   S32 newCursor = S32(cursorPos);
   if (candidate)
   {
      const S32 room = S32(maxLength) - state.start;
      S32 length = S32(Platform::strlen(candidate));
      if (length > room)
         length = room > 0 ? room : 0;
      Platform::memmove(inputBuffer + state.start, candidate, size_t(length));
      newCursor = state.start + length;
      inputBuffer[newCursor] = 0;
   }
   Platform::strncpy(state.lastLine, inputBuffer, MaxCompletionLine - 1);
   state.lastLine[MaxCompletionLine - 1] = 0;
   return newCursor;
}
} // namespace Con
