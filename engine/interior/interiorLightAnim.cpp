// The running of a placed interior's animated lights: advancing each light's time through its
// states (ramps that stop at their last state, loops, flickers that jump to a random state),
// and rewriting the light-map rectangles of the surfaces whose lights changed: the surface's
// texels from the light map with every lit slot's intensity map merged in, uploaded into the
// light-map texture the instance draws with.
#include "interior/interiorInstance.h"

#include "console/console.h"
#include "dgl/gBitmap.h"
#include "interior/interior.h"
#include "interior/interiorLMManager.h"
#include "math/mRandom.h"
#include "platform/glApi.h"
#include "platform/platformAssert.h"

#include <cstring>

namespace
{
enum : U32
{
   MaxLightMapSide = 256, ///< light maps are at most 256 x 256 texels
};

/// The rectangle being merged, RGB texels row after row.
U8 sScratch[MaxLightMapSide * MaxLightMapSide * 3];

/// The generator every flickering light draws from.
MRandomLCG& flickerRandom()
{
   static MRandomLCG random;
   return random;
}

/// The colour x of the way from the current state's colour to the next one's; a span that is
/// not positive stays at the current colour.
ColorI interpolateStates(const Interior::LightState& current, const Interior::LightState& next, U32 time,
                         S64 span)
{
   const F32 x = span <= 0 ? 0.0f : F32(time - current.activeTime) / F32(span);
   auto channel = [x](U8 to, U8 from) { return U8(x * F32(to) + (1.0f - x) * F32(from) + 0.5f); };
   return ColorI(channel(next.red, current.red), channel(next.green, current.green), channel(next.blue, current.blue),
                 255);
}

ColorI stateColor(const Interior::LightState& state)
{
   return ColorI(state.red, state.green, state.blue, 255);
}

/// The last of the light's states (from the second on) whose active time has come, else 0.
U32 stateAt(const Interior& interior, const Interior::AnimatedLight& light, U32 time)
{
   U32 current = 0;
   for (U32 i = 1; i < light.stateCount; i++)
      if (interior.mLightStates[light.stateIndex + i].activeTime <= time)
         current = i;
   return current;
}
} // namespace

// ---- Advancing ----------------------------------------------------------------------------------------

void InteriorInstance::advanceAllLights(U32 ms)
{
   for (U32 d = 0; d < mLightSets.size(); d++)
      for (U32 light = 0; light < mLightSets[d]->lights.size(); light++)
      {
         const InstanceLightSet::LightInstanceState& state = mLightSets[d]->lights[light];
         if (mAlarmState ? state.alarm : state.active && !state.alarm)
            advanceLight(d, light, ms);
      }
}

void InteriorInstance::advanceLight(U32 detail, U32 light, U32 ms)
{
   const Interior& interior = *getDetailInterior(detail);
   InstanceLightSet::LightInstanceState& state = mLightSets[detail]->lights[light];
   const U32 previousState = state.currentState;
   const ColorI previousColor = state.currentColor;
   switch (interior.mAnimatedLights[light].flags & 7)
   {
   case Interior::TriggerableRamp:
      updateRampLight(detail, light, ms);
      break;
   case Interior::TriggerableLoop:
   case Interior::AmbientLooping:
      updateLoopingLight(detail, light, ms);
      break;
   case Interior::TriggerableFlicker:
   case Interior::AmbientFlicker:
      updateFlickerLight(detail, light, ms);
      break;
   default:
      return;
   }
   if (state.currentState != previousState || !(state.currentColor == previousColor))
      applyLightState(detail, light);
}

void InteriorInstance::updateLoopingLight(U32 detail, U32 light, U32 ms)
{
   const Interior& interior = *getDetailInterior(detail);
   AssertFatal(light < interior.mAnimatedLights.size(), "out of bounds array access in InteriorInstance::updateLoopingLight");
   const Interior::AnimatedLight& animated = interior.mAnimatedLights[light];
   InstanceLightSet::LightInstanceState& state = mLightSets[detail]->lights[light];
   state.currentTime = U32((U64(state.currentTime) + ms) % animated.duration);
   state.currentState = stateAt(interior, animated, state.currentTime);

   const Interior::LightState& current = interior.mLightStates[animated.stateIndex + state.currentState];
   const bool last = state.currentState + 1 >= animated.stateCount;
   const Interior::LightState& next = interior.mLightStates[animated.stateIndex + (last ? 0 : state.currentState + 1)];
   const S64 span = S64(last ? animated.duration : next.activeTime) - S64(current.activeTime);
   state.currentColor = interpolateStates(current, next, state.currentTime, span);
}

void InteriorInstance::updateRampLight(U32 detail, U32 light, U32 ms)
{
   const Interior& interior = *getDetailInterior(detail);
   const Interior::AnimatedLight& animated = interior.mAnimatedLights[light];
   InstanceLightSet::LightInstanceState& state = mLightSets[detail]->lights[light];
   state.currentTime = U32(getMin<U64>(U64(state.currentTime) + ms, animated.duration));
   state.currentState = stateAt(interior, animated, state.currentTime);

   const Interior::LightState& current = interior.mLightStates[animated.stateIndex + state.currentState];
   if (state.currentState + 1 >= animated.stateCount)
   {
      state.currentColor = stateColor(current);
      return;
   }
   const Interior::LightState& next = interior.mLightStates[animated.stateIndex + state.currentState + 1];
   state.currentColor =
      interpolateStates(current, next, state.currentTime, S64(next.activeTime) - S64(current.activeTime));
}

void InteriorInstance::updateFlickerLight(U32 detail, U32 light, U32 ms)
{
   const Interior& interior = *getDetailInterior(detail);
   const Interior::AnimatedLight& animated = interior.mAnimatedLights[light];
   InstanceLightSet::LightInstanceState& state = mLightSets[detail]->lights[light];
   // A single state keeps its colour.
   if (animated.stateCount < 2)
      return;
   state.currentTime = U32(getMin<U64>(U64(state.currentTime) + ms, 0xFFFFFFFFu));
   if (state.currentTime < interior.mLightStates[animated.stateIndex + 1].activeTime)
      return;
   state.currentTime = 0;
   const U32 pick = U32(flickerRandom().randI()) % (U64(animated.duration) + 1);
   state.currentState = stateAt(interior, animated, pick);
   state.currentColor = stateColor(interior.mLightStates[animated.stateIndex + state.currentState]);
}

// ---- Light maps --------------------------------------------------------------------------------------

void InteriorInstance::refreshAnimatedLightMaps(Interior& interior, InstanceLightSet& set)
{
   const Interior::RenderState& rs = Interior::smRenderState;
   for (U32 i = 0; i < rs.surfaceCount; i++)
   {
      const U32 surface = rs.surfaces[i];
      if (surface >= interior.getNumSurfaces() || !set.isDirty(surface))
         continue;
      refreshSurfaceLightMap(interior, set, surface);
      set.clearDirty(surface);
   }
}

void InteriorInstance::mergeIntensityMap(U8* pixels, U32 width, U32 height, const U8* intensities, const ColorI& color)
{
   const U32 channels[3] = {color.red, color.green, color.blue};
   for (U32 p = 0; p < width * height; p++)
      for (U32 c = 0; c < 3; c++)
      {
         const U32 added = (channels[c] * intensities[p] + 128) >> 8;
         pixels[p * 3 + c] = U8(getMin(255u, pixels[p * 3 + c] + added));
      }
}

void InteriorInstance::refreshSurfaceLightMap(Interior& interior, InstanceLightSet& set, U32 surfaceIndex)
{
   const Interior::Surface& surface = interior.mSurfaces[surfaceIndex];
   if (!surface.lightCount)
      return;
   const bool alarm = mAlarmState && surfaceIndex < interior.mAlarmLMapIndices.size();
   const U32 index = alarm ? interior.mAlarmLMapIndices[surfaceIndex] : interior.mNormalLMapIndices[surfaceIndex];
   const TextureHandle& texture = gInteriorLMManager.lightMapTexture(interior.mLightMapHandle, mLightMapHandle, index);
   GBitmap* bitmap = texture.getBitmap();
   const U32 width = surface.mapSizeX, height = surface.mapSizeY;
   if (!bitmap || bitmap->getBytesPerPixel() != 3 || width > MaxLightMapSide || height > MaxLightMapSide ||
       surface.mapOffsetX + width > bitmap->getWidth() || surface.mapOffsetY + height > bitmap->getHeight())
      return;

   for (U32 row = 0; row < height; row++)
      std::memcpy(sScratch + row * width * 3, bitmap->getAddress(S32(surface.mapOffsetX), S32(surface.mapOffsetY + row)),
              width * 3);
   for (U32 slot = surface.lightStateInfoStart; slot < surface.lightStateInfoStart + surface.lightCount; slot++)
   {
      const InstanceLightSet::SurfaceLightSlot& light = set.slots[slot];
      if (light.intensityMap != InstanceLightSet::SurfaceLightSlot::NoIntensityMap && light.alarm == mAlarmState)
         mergeIntensityMap(sScratch, width, height, &interior.mStateBytes[light.intensityMap], light.color);
   }

   // The full-resolution texture takes the rectangle; its low-resolution copy is left alone.
   TextureObject* object = texture.getObject();
   if (!object->texGLName)
      return;
   glBindTexture(GL_TEXTURE_2D, object->texGLName);
   GLint levelWidth = 0, levelHeight = 0;
   glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &levelWidth);
   glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &levelHeight);
   if (Con::getBoolVariable("$pref::OpenGL::disableSubImage") && U32(levelWidth) == bitmap->getWidth() &&
       U32(levelHeight) == bitmap->getHeight())
   {
      // The whole level goes up. It starts from what the texture shows now (the other
      // surfaces' lights stay), never from the kept bitmap, which stays as the file gave it so
      // that every merge starts again from the unlit texels.
      GBitmap merged(*bitmap);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, merged.getWritableBits(0));
      for (U32 row = 0; row < height; row++)
         std::memcpy(merged.getAddress(S32(surface.mapOffsetX), S32(surface.mapOffsetY + row)),
                     sScratch + row * width * 3, width * 3);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, levelWidth, levelHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                   merged.getBits(0));
      return;
   }
   glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(surface.mapOffsetX), GLint(surface.mapOffsetY), GLsizei(width),
                   GLsizei(height), GL_RGB, GL_UNSIGNED_BYTE, sScratch);
}
