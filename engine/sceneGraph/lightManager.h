// LightManager: the frame's lights of one scene graph. Once per render, after the traversal,
// registerLights clears the frame's list and asks every registered light source for its
// lights; renderers then read the list. The lighting kit supplies the sources and what they
// light; this holds the records.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "math/mPoint.h"

/// One light of the frame.
struct LightRecord
{
   enum Type
   {
      PointLight = 0,
      SpotLight = 1,
      VectorLight = 2, /// directional; the only type that casts shadow volumes
      AmbientLight = 3,
   };
   S32 type = VectorLight;
   Point3F position;
   Point3F direction; ///< for vector and spot lights, the way the light travels
   ColorF color;
   ColorF ambient;
   F32 radius = 0;
};

class LightManager;

/// What contributes lights to a frame.
class LightSource
{
public:
   virtual ~LightSource() = default;
   virtual void registerLights(LightManager& manager) = 0;
};

class LightManager
{
public:
   LightManager() = default;
   LightManager(const LightManager&) = delete;
   LightManager& operator=(const LightManager&) = delete;

   void addSource(LightSource* source);
   void removeSource(LightSource* source);
   /// Clears the frame's lights and collects them from every source.
   void registerLights();
   /// Called by a source during registerLights.
   void addLight(const LightRecord& light) { mLights.push_back(light); }
   const Vector<LightRecord>& getLights() const { return mLights; }

private:
   Vector<LightSource*> mSources;
   Vector<LightRecord> mLights;
};
