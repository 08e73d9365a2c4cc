// Feeds arbitrary bytes, as a hostile server or a demo could send them, to an effectron ghost:
// its update, then a few frames of its state machine. An accepted update leaves a time factor
// that is finite and above 0 and an elapsed time that is finite and not negative; the frames
// and the deletion afterwards touch nothing freed.
#include "fuzzGhostUpdate.h"
#include "zph/zephrane.h"
#include "zph/zphEffectron.h"
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("datablock zphConsoleMessageData(FuzzMsg) { message = \"m\"; };"
                     "datablock zphEffectWrapperData(FuzzWrap) { effect = FuzzMsg; };"
                     "datablock zphEffectronData(FuzzFx) { duration = 0.1; addEffect = FuzzWrap; };");
      initEffectsKit();
      sKit = true;
   }
   if (size > BitStream::MaxPacketSize)
      return 0;
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data, size);
   BitStream stream(bytes, S32(size));
   zphEffectron* ghost = new zphEffectron;
   ghost->setNetFlags(NetObject::IsGhost);
   NetConnection::clearLastError();
   ghost->unpackUpdate(nullptr, &stream);
   if (!NetConnection::hasLastError())
   {
      if (!std::isfinite(ghost->getTimeFactor()) || !(ghost->getTimeFactor() > 0.0f) ||
          !std::isfinite(ghost->getElapsed()) || ghost->getElapsed() < 0.0f)
         __builtin_trap();
      if (ghost->getDataBlock())
         for (int frame = 0; frame < 4; frame++)
            ghost->advanceTime(0.05f);
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
