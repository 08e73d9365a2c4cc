// Feeds arbitrary bytes as a packet to the bit stream readers. The packet itself chooses
// which reads it takes (four bits before each), the way a hostile peer controls a reader's
// path through its fields: strings (with and without prefix compression), compact and ranged
// numbers, class ids, fixed-point floats, normals, compressed points, transforms and byte
// fields. Every read must stay inside the packet and its own buffers.
#include "core/bitStream.h"
#include "core/color.h"
#include "math/mMatrix.h"
#include "../consoleStart.h"
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   std::vector<uint8_t> bytes(data, data + size);
   BitStream stream(bytes.data(), S32(bytes.size()));
   char previous[BitStream::StringBufferSize] = {};
   if (stream.readFlag())
      stream.setCompressionPoint(Point3F(12.5f, -40.0f, 3.0f));

   char text[BitStream::StringBufferSize];
   char longText[1024 + 1];
   U8 raw[16];
   MatrixF transform;
   for (U32 step = 0; step < 512 && stream.isValid(); step++)
   {
      switch (stream.readInt(4))
      {
      case 0: stream.readString(text); break;
      case 1: stream.readCompressedPoint(0.01f); break;
      case 2: stream.readNormalVector(S32(stream.readInt(5))); break;
      case 3: stream.readAffineTransform(&transform); break;
      case 4: stream.readCompactU32(); break;
      case 5:
      {
         const U32 min = stream.readInt(32);
         stream.readRangedU32(min, stream.readInt(32));
         break;
      }
      case 6: stream.readClassId(stream.readInt(12)); break;
      case 7: stream.readFloat(S32(stream.readInt(6))); break;
      case 8: stream.readSignedFloat(S32(stream.readInt(6))); break;
      case 9: stream.readSignedInt(S32(stream.readInt(6))); break;
      case 10: stream.readSTString(stream.readFlag()); break;
      case 11: stream.readLongString(stream.readInt(10), longText); break;
      case 12: stream.readBits(S32(stream.readInt(7)), raw); break;
      case 13:
      {
         F32 f;
         U32 u;
         stream.read(&f);
         stream.read(&u);
         break;
      }
      case 14:
      {
         ColorI color;
         Point3F point;
         stream.read(&color);
         stream.read(&point);
         break;
      }
      case 15: stream.setStringBuffer(stream.readFlag() ? previous : nullptr); break;
      }
   }
   return 0;
}
