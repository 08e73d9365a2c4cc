/*
 * Keeps a list of light sources without duplicates, compared by pointer, and rebuilds the frame's
 * lights by emptying them and letting each source add its own.
 */
#include "sceneGraph/lightManager.h"

void LightManager::addSource(LightSource* source)
{
   for (LightSource* existing : mSources)
      if (existing == source)
         return;
   mSources.push_back(source);
}

void LightManager::removeSource(LightSource* source)
{
   for (U32 i = 0; i < mSources.size(); i++)
      if (mSources[i] == source)
      {
         mSources.erase(i);
         return;
      }
}

void LightManager::registerLights()
{
   mLights.clear();
   for (LightSource* source : mSources)
      source->registerLights(*this);
}
