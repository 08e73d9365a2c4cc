// GPalette stream form.
#include "dgl/gPalette.h"
#include "core/stream.h"

// Reads and writes a palette's fields in one shared order, the colours as raw memory.
static_assert(sizeof(ColorI) * GPalette::NumColors == 1024, "a stored palette holds 1024 colour bytes");

// Fills the members directly, so a failed read can leave the palette partly overwritten.
bool GPalette::read(Stream& stream)
{
   U32 version;
   stream.read(&version);
   stream.read(&mPaletteType);
   stream.read(sizeof(mColors), mColors);
   return stream.getStatus() == StreamOk;
}

bool GPalette::write(Stream& stream) const
{
   stream.write(U32(StreamVersion));
   stream.write(mPaletteType);
   stream.write(sizeof(mColors), mColors);
   return stream.getStatus() == StreamOk;
}
