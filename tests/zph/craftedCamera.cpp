// The hostile server program's camera: a kit camera whose control packet data is the honest one
// with some bits changed, as a crafted server would send it (an honest writer turns a
// non-finite float into 0). craftCameraPacket(camera, "mode") sets the last three bits, the
// mode of a fly camera's data, to 7; "position" replaces the first float that reads 1234.5
// (the x of a camera placed there) with a NaN.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "zph/zphCamera.h"

#include <cmath>
#include <cstring>

namespace
{
U32 bitsAt(const U8* bytes, U32 at)
{
   U32 value = 0;
   for (U32 i = 0; i < 32; i++)
      value |= U32((bytes[(at + i) >> 3] >> ((at + i) & 7)) & 1) << i;
   return value;
}

void setBitsAt(U8* bytes, U32 at, U32 value)
{
   for (U32 i = 0; i < 32; i++)
   {
      const U8 mask = U8(1u << ((at + i) & 7));
      bytes[(at + i) >> 3] = (value >> i) & 1 ? U8(bytes[(at + i) >> 3] | mask) : U8(bytes[(at + i) >> 3] & ~mask);
   }
}

U32 floatBits(F32 value)
{
   U32 bits = 0;
   std::memcpy(&bits, &value, sizeof(bits));
   return bits;
}
} // namespace

class CraftedCamera : public zphCamera
{
   typedef zphCamera Parent;

public:
   DECLARE_CONOBJECT(CraftedCamera);
   enum Craft
   {
      Honest,
      Mode,
      Position
   };
   Craft craft = Honest;

   void writePacketData(GameConnection* connection, BitStream* stream) override
   {
      if (craft == Honest)
      {
         Parent::writePacketData(connection, stream);
         return;
      }
      U8 bytes[1500] = {};
      BitStream own(bytes, sizeof(bytes));
      Parent::writePacketData(connection, &own);
      const U32 bits = U32(own.getBitPosition());
      if (craft == Mode)
         for (U32 bit = bits - 3; bit < bits; ++bit)
            bytes[bit >> 3] |= U8(1u << (bit & 7));
      else
         for (U32 at = 0; at + 32 <= bits; at++)
            if (bitsAt(bytes, at) == floatBits(1234.5f))
            {
               setBitsAt(bytes, at, floatBits(std::nanf("")));
               break;
            }
      stream->writeBits(S32(bits), bytes);
   }
};
IMPLEMENT_CO_NETOBJECT(CraftedCamera);

ConsoleFunction(craftCameraPacket, void, 3, 3)
{
   CraftedCamera* camera = dynamic_cast<CraftedCamera*>(Sim::findObject(argv[1]));
   if (!camera)
   {
      Con::errorf("craftCameraPacket() -- failed to find crafted camera [%s].", argv[1]);
      return;
   }
   camera->craft = std::strcmp(argv[2], "mode") == 0 ? CraftedCamera::Mode : CraftedCamera::Position;
}
