// Two debugging modes over the GL binding table, switched from script (GLEnableOutline,
// GLEnableMetrics): the outline mode draws every triangle and quad submitted through
// glDrawArrays and glDrawElements as its edges and clears the frame after each buffer swap; the
// metrics mode counts primitives and triangles per render category into gGLCaps. Both point the
// active pointer of an entry at a wrapper that calls the entry's loaded pointer, so no renderer
// changes. The modes exclude each other; a rebinding of the table ends their wrappers but not
// their flags.
#pragma once

#include "platform/types.h"

namespace GLOutline
{
/// Turns the outline mode on or off; ignored when on is asked while another mode is on.
void enableOutline(bool enable);
/// Turns the metrics mode on or off; binds $OpenGL::triCount0-3 and primCount0-3 on its first
/// call.
void enableMetrics(bool enable);
bool isOutlineOn();
bool isMetricsOn();

/// Calls elementPair(a, b) for each edge of count elements drawn in mode, by element number
/// (0 .. count - 1); modes other than triangles and quads, and too few elements, give none.
void forEachEdge(U32 mode, S32 count, void (*elementPair)(S32 a, S32 b, void* data), void* data);
} // namespace GLOutline
