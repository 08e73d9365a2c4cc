// LightManager: the frame's lights from "LightSet" and their binding to the GL lights.
#include "lightingSystem/lightManager.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sim/sceneObject.h"

S32 LightManager::smDynamicShadowQuality = 0;
S32 LightManager::smMaxBestLights = 10;
bool LightManager::smBlendedTerrainLighting = true;
bool LightManager::smDynamicParticleLighting = true;

void LightManager::initPrefs()
{
   Con::addVariable("$pref::LightManager::qfDynamicShadowQuality", TypeS32, &smDynamicShadowQuality);
   Con::addVariable("$pref::LightManager::qfMaxBestLights", TypeS32, &smMaxBestLights);
   Con::addVariable("$pref::LightManager::qfBlendedTerrainDynamicLighting", TypeBool, &smBlendedTerrainLighting);
   Con::addVariable("$pref::LightManager::qfDynamicParticleSystemLighting", TypeBool, &smDynamicParticleLighting);
}

namespace
{
bool multitextureUsable()
{
   return gGLCaps.multitexture && !gGLCaps.disableARBMultitexture;
}

bool combineUsable()
{
   return multitextureUsable() && gGLCaps.textureEnvCombine && !gGLCaps.disableEXTTexEnvCombine;
}
} // namespace

bool LightManager::useBlendedTerrainLighting()
{
   return smBlendedTerrainLighting && multitextureUsable() && gGLCaps.textureUnits > 2;
}

void LightManager::setupTextureCombine()
{
   if (!combineUsable())
      return;
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
   glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
}

void LightManager::resetTextureCombine()
{
   if (!combineUsable())
      return;
   glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

void LightManager::registerLights(bool lightingScene)
{
   mLights.clear();
   mSun = nullptr;
   SimSet* lightSet = Sim::getLightSet();
   if (!lightSet)
      return;
   // By index: a member's lights never change the set, but a shrinking set must not be overrun.
   for (U32 i = 0; i < lightSet->size(); i++)
      lightSet->at(i)->registerLights(this, lightingScene);
}

void LightManager::addLight(LightRecord* light)
{
   if (light)
      mLights.push_back(light);
}

bool LightManager::reaches(const LightRecord& light, const Point3F& center, F32 radius)
{
   if (light.isDirectional())
      return true;
   const F32 reach = light.radius + radius;
   return reach > 0.0f && (light.position - center).lenSquared() < reach * reach;
}

void LightManager::setupObjectLights(SceneObject* object)
{
   resetGLLights();
   if (!object)
      return;
   const SphereF& sphere = object->getWorldSphere();
   for (U32 pass = 0; pass < 2; pass++)
      for (LightRecord* light : mLights)
      {
         if (mBestLights.size() >= U32(MaxGLLights))
            break;
         if (light->isDirectional() == (pass == 0) && reaches(*light, sphere.center, sphere.radius))
            mBestLights.push_back(light);
      }
   if (!mBestLights.empty())
      installGLLights();
}

void LightManager::installGLLights()
{
   glEnable(GL_LIGHTING);
   const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
   glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
   for (U32 i = 0; i < mBestLights.size() && i < U32(MaxGLLights); i++)
   {
      glEnable(GL_LIGHT0 + i);
      installGLLight(*mBestLights[i], GL_LIGHT0 + i,
                     mBestLights[i] == mSun ? mColorMultiplier : ColorF(1.0f, 1.0f, 1.0f, 1.0f));
   }
}

void LightManager::setSpecialLight(U32 index, LightRecord* light)
{
   if (index == 0)
      mSun = light;
}

const LightRecord& LightManager::getSpecialLight(U32 index) const
{
   static const LightRecord sDefault;
   return index == 0 && mSun ? *mSun : sDefault;
}

S32 LightManager::boxScore(const LightRecord& light, const Point3F& center, F32 radius)
{
   F32 intensity = 1.0f;
   if (!light.isDirectional())
   {
      const F32 reach = radius + light.radius;
      intensity = reach > 0.0f ? mClampF(1.0f - (center - light.position).len() / reach, 0.0f, 1.0f) : 0.0f;
   }
   // Too faint to show in 8-bit colour counts as no light.
   return intensity < 1.0f / 255.0f ? 0 : S32(intensity * 1024.0f);
}

void LightManager::setupTerrainLights(SceneObject*, const Point3F& centre, F32 radius, U32 count)
{
   resetGLLights();
   // The box's bounding sphere: its half-diagonal is radius x sqrt(3).
   selectBestLights(centre, mSqrt(3.0f) * radius, count);
}

void LightManager::setupBoxLights(SceneObject*, const Box3F& box, U32 count)
{
   resetGLLights();
   selectBestLights(box.getCenter(), box.getExtents().len() * 0.5f, count);
}

void LightManager::removeLightsByKind(bool keepStatic)
{
   for (U32 i = mBestLights.size(); i-- > 0;)
      if (mBestLights[i]->isStatic() != keepStatic)
         mBestLights.erase(i);
}

void LightManager::selectBestLights(const Point3F& centre, F32 sphereRadius, U32 count)
{
   Vector<S32> scores;
   for (LightRecord* light : mLights)
   {
      const S32 score = boxScore(*light, centre, sphereRadius);
      if (score <= 0)
         continue;
      // Best first; equal scores keep the order the lights were added in.
      U32 at = mBestLights.size();
      while (at > 0 && scores[at - 1] < score)
         at--;
      mBestLights.insert(at, light);
      scores.insert(at, score);
   }
   if (mBestLights.size() > count)
      mBestLights.setSize(count);
}

void LightManager::installGLLight(const LightRecord& light, U32 glLight, const ColorF& multiplier)
{
   const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
   GLfloat diffuse[4] = {light.color.red * multiplier.red, light.color.green * multiplier.green,
                         light.color.blue * multiplier.blue, 1.0f};
   const GLfloat ambient[4] = {light.ambient.red * multiplier.red, light.ambient.green * multiplier.green,
                               light.ambient.blue * multiplier.blue, 1.0f};
   if (light.isDirectional())
   {
      const F32 dim = mClampF(1.0f - (ambient[0] + ambient[1] + ambient[2]) / 3.0f, 0.0f, 1.0f);
      for (U32 c = 0; c < 3; c++)
         diffuse[c] *= dim;
      // w = 0: a direction towards the light.
      const GLfloat position[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 0.0f};
      glLightfv(glLight, GL_POSITION, position);
      glLightfv(glLight, GL_DIFFUSE, diffuse);
      glLightfv(glLight, GL_AMBIENT, ambient);
      glLightfv(glLight, GL_SPECULAR, none);
      glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
      glLightf(glLight, GL_CONSTANT_ATTENUATION, 0.0f);
      glLightf(glLight, GL_QUADRATIC_ATTENUATION, 0.0f);
      glLightf(glLight, GL_LINEAR_ATTENUATION, 1.0f);
      return;
   }
   const GLfloat position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
   glLightfv(glLight, GL_POSITION, position);
   glLightfv(glLight, GL_DIFFUSE, diffuse);
   glLightfv(glLight, GL_AMBIENT, none);
   glLightfv(glLight, GL_SPECULAR, none);
   glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
   glLightf(glLight, GL_CONSTANT_ATTENUATION, 0.0f);
   // A radius not above 0 gives no falloff term rather than a division by 0.
   glLightf(glLight, GL_QUADRATIC_ATTENUATION, light.radius > 0.0f ? 1.0f / (light.radius * light.radius) : 0.0f);
   glLightf(glLight, GL_LINEAR_ATTENUATION, 0.0f);
}

void LightManager::resetLightingState()
{
   resetGLLights();
   mColorMultiplier.set(1.0f, 1.0f, 1.0f, 1.0f);
}

void LightManager::resetGLLights()
{
   mBestLights.clear();
   const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
   const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
   glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
   glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
   for (S32 i = MaxGLLights - 1; i >= 0; i--)
      glDisable(GL_LIGHT0 + U32(i));
   glDisable(GL_LIGHTING);
}
