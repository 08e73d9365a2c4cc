// The volume-light effect's datablock: the lighting kit's light-object datablock with the
// parameters of a volume light (its texture, light-point and shoot distances, extents, grid
// subdivisions and the foot and tail colours), which the volume-light adapter passes on. The
// subdivisions are held to 1..256, the range the volume light takes, at add and after a packet.
#pragma once

#include "core/color.h"
#include "lightingSystem/qfLightObject.h"

class zphVolumeLightData : public qfLightObjectData
{
   typedef qfLightObjectData Parent;

public:
   enum
   {
      MinSubdivisions = 1,
      MaxSubdivisions = 256,
   };

   zphVolumeLightData();
   zphVolumeLightData(const zphVolumeLightData& source, bool clone);
   DECLARE_CONOBJECT(zphVolumeLightData);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   StringTableEntry texture;
   F32 lpDistance = 8.0f;
   F32 shootDistance = 15.0f;
   F32 xExtent = 6.0f;
   F32 yExtent = 6.0f;
   S32 subdivideU = 32;
   S32 subdivideV = 32;
   ColorF footColour = ColorF(1.0f, 1.0f, 1.0f, 0.2f);
   ColorF tailColour = ColorF(0.0f, 0.0f, 0.0f, 0.0f);

private:
   void clampSubdivisions();
};
