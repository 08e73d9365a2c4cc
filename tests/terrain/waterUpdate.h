// A water block's update as the wire layout gives it, field by field, for tests and fuzz seeds
// that need updates a server of this program would never send. Every value has the block's
// default; the transform is a translation.
#pragma once

#include "core/bitStream.h"
#include "core/color.h"
#include "math/mMatrix.h"

// write() puts the fields on the wire back to back with no tags or counts, so a reader has to take
// them in exactly this order and width. A field added, moved or widened here shifts everything
// after it.
struct WaterUpdate
{
   bool tile = true;
   Point3F position = Point3F(0, 0, 0);
   Point3F scale = Point3F(32, 32, 10);
   const char* textures[6] = {"", "", "", "", "", "QMV/data/environment/water/noise02.png"};
   bool useShader = true;
   S32 reflectionSize = 0;
   bool refract = false;
   const char* submerge[2] = {"", ""};
   S32 liquidType = 1;
   F32 density = 1, viscosity = 15, waveMagnitude = 1, surfaceOpacity = 0.75f, envMapIntensity = 0.4f;
   bool removeWetEdges = false;
   S32 audioEnvironmentId = -1; ///< -1: none
   bool useDepthMask = true;
   F32 shoreDepth = 20, minAlpha = 0.03f, maxAlpha = 1, depthGradient = 1, tessSurface = 50, tessShore = 60;
   F32 surfaceParallax = 0.5f, flowAngle = 0, flowRate = 0, distortGridScale = 0.1f, distortMag = 0.05f;
   F32 distortTime = 0.5f;
   ColorF specularColor = ColorF(1, 1, 1, 1);
   F32 specularPower = 6;
   bool depthMapDirty = false;

   void write(BitStream& out) const
   {
      out.writeFlag(tile);
      MatrixF placement(true);
      placement.setPosition(position);
      out.writeAffineTransform(placement);
      out.write(scale.x);
      out.write(scale.y);
      out.write(scale.z);
      // All six names go out in array order, used or not; the place in textures is what tells them
      // apart.
      for (const char* name : textures)
         out.writeString(name);
      out.writeFlag(useShader);
      out.write(reflectionSize);
      out.writeFlag(refract);
      out.writeString(submerge[0]);
      out.writeString(submerge[1]);
      out.write(liquidType);
      for (const F32 value : {density, viscosity, waveMagnitude, surfaceOpacity, envMapIntensity})
         out.write(value);
      // This switch goes out as a whole byte, as does useDepthMask below, while the other bools
      // are single bits; the widths must not be mixed up.
      out.write(U8(removeWetEdges));
      // writeFlag hands back the bit it wrote, so the id follows only when it is not negative. An
      // id of 10 goes out as a true bit and then 7 in 13 bits, and -1 as one false bit.
      if (out.writeFlag(audioEnvironmentId >= 0))
         out.writeInt(U32(audioEnvironmentId - 3), 13);
      out.write(U8(useDepthMask));
      for (const F32 value : {shoreDepth, minAlpha, maxAlpha, depthGradient, tessSurface, tessShore, surfaceParallax,
                              flowAngle, flowRate, distortGridScale, distortMag, distortTime})
         out.write(value);
      out.writeColorF(specularColor);
      out.write(specularPower);
      out.writeFlag(depthMapDirty);
   }
};
