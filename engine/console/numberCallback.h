// A callback by name with one number, made again and again from one place in the engine (a
// tick's or a timer's call into script). It does and says what executef(2, name,
// getIntArg(number)) does, without the number's text and the search of the name at every
// call: it keeps the function its name found while no function, package or namespace changed
// (Namespace::getCacheSequence), and binds the number as a script call's number argument
// binds. A name of no script function with a body, tracing on and calls from other threads go
// the executef way, which says what is wrong or hands the call over.
#pragma once

#include "console/namespace.h"
#include "core/stringTable.h"
#include "platform/types.h"

namespace Con
{
class NumberCallback
{
public:
   explicit NumberCallback(const char* name);
   /// The function's result text, as executef returns it.
   const char* call(S32 number);

private:
   StringTableEntry mName;
   Namespace::Entry* mEntry = nullptr; ///< the function found under mSequence, or null
   S32 mSequence = -1;                 ///< Namespace::getCacheSequence when mEntry was found
};
} // namespace Con
