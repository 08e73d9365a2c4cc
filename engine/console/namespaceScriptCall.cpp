// The script branch of running a namespace entry: the function's code block runs in the
// interpreter from the function's offset, in a new frame, with the entry's namespace and
// package. An entry without code (declared without a body) yields "".
#include "console/codeBlock.h"
#include "console/namespace.h"

const char* Namespace::Entry::executeScript(S32 argc, const char** argv)
{
   if (!mCode || !mFunctionOffset)
      return "";
   return mCode->execFunction(this, U32(argc), argv);
}
