// Shared by the Linux file layer: turning engine paths into system paths, and moving whole
// buffers through a descriptor. Only the files of engine/platformLinux include this.
#pragma once

#include "platform/types.h"

namespace LinuxFile
{
/// The system path of the entry an engine path names: '\' is taken as '/'; when the path is
/// not found as written, each component is looked up again without regard to case (the
/// first match in sorted order wins), and the components that do not exist stay as written,
/// so a path to be created keeps the spelling of its existing directories. False for a null
/// or empty path or one that does not fit out (size bytes).
bool systemPath(const char* path, char* out, U32 size);

/// Orders names without regard to case, then by byte, so listings come back the same on
/// every file system.
S32 compareNames(const char* a, const char* b);

/// Reads n bytes of descriptor fd into dst, going on after interruptions and short reads until
/// n bytes have come or the file ends; done counts the bytes read. False on an error (errno
/// says which), with done counting what came before it.
bool readFully(S32 fd, void* dst, U32 n, U32& done);

/// Writes n bytes of src to descriptor fd the same way; done < n with true means the
/// descriptor took no more.
bool writeFully(S32 fd, const void* src, U32 n, U32& done);
} // namespace LinuxFile
