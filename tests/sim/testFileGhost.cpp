/*
 * Registers TestFileGhost as a network class, in one source file because the header may be
 * included by several.
 */
#include "testFileGhost.h"

IMPLEMENT_CO_NETOBJECT(TestFileGhost);
