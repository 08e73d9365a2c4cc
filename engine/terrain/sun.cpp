// Sun: the light from its angles, its network state and its place in the light manager.
#include "terrain/sun.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "math/mMathFn.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "lightingSystem/qfMissionLightingFilter.h"
#include <cmath>

// Keeps the light in one record, mLight, whose direction is derived from the two angles only while
// an update is packed. On the server, onAdd and afterInspectorApply bring its colours into range;
// packUpdate then writes the record, and unpackUpdate reads it back in the same order and stores
// it only once the packet has passed its checks. A ghost joins the light set, and registerLights
// rebuilds the filtered copy, mRegisteredLight, from mLight at each call, so the filter never
// accumulates on the record that came over the network.
IMPLEMENT_CO_NETOBJECT(Sun);

namespace
{
F32 clampChannel(F32 channel)
{
   // NaN fails the comparison and so comes out as 0; 1.7 gives 1 and -0.2 gives 0.
   return channel > 0.0f ? getMin(channel, 1.0f) : 0.0f;
}

void clampColor(ColorF& c)
{
   c.set(clampChannel(c.red), clampChannel(c.green), clampChannel(c.blue), clampChannel(c.alpha));
}
} // namespace

Sun::Sun()
{
   mTypeMask |= EnvironmentObjectType;
   mNetFlags = Ghostable | ScopeAlways;
   mLight.type = LightRecord::Vector;
   // Unit length, 45 degrees down along +y, as directionFrom(180, 45) gives; the first packed
   // InitMask update replaces it with the direction from mAzimuth and mElevation.
   mLight.direction.set(0.0f, mSqrt(2.0f) / 2.0f, -mSqrt(2.0f) / 2.0f);
   mLight.colour = ColorF(0.7f, 0.7f, 0.7f, 1.0f);
   mLight.ambient = ColorF(0.3f, 0.3f, 0.3f, 1.0f);
   mLight.castsShadows = true;
   mLight.doubleSidedAmbient = true;
   mLight.useNormals = true;
   mRegisteredLight = mLight;
}

void Sun::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("azimuth", TypeF32, Offset(mAzimuth, Sun));
   addField("elevation", TypeF32, Offset(mElevation, Sun));
   addField("color", TypeColorF, Offset(mLight.colour, Sun));
   addField("ambient", TypeColorF, Offset(mLight.ambient, Sun));
   addField("castsShadows", TypeBool, Offset(mLight.castsShadows, Sun));
   endGroup("Misc");
}

bool Sun::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (isGhost())
   {
      if (SimSet* lights = Sim::getLightSet())
         lights->addObject(this);
   }
   else
      conformLight();
   return true;
}

void Sun::onRemove()
{
   if (SimSet* lights = Sim::getLightSet())
      lights->removeObject(this);
   Parent::onRemove();
}

void Sun::afterInspectorApply()
{
   conformLight();
   setMaskBits(InitMask);
}

Point3F Sun::directionFrom(F32 azimuth, F32 elevation)
{
   // Held at the ends, not wrapped round; NaN counts as 0.
   const F32 a = mDegToRad(azimuth > 359.0f ? 359.0f : (azimuth > 0.0f ? azimuth : 0.0f));
   const F32 e = mDegToRad(std::isnan(elevation) ? 0.0f : mClampF(elevation, -360.0f, 360.0f));
   const F32 cosE = mCos(e);
   // Already unit length, because cosE scales the horizontal part: azimuth 90 and elevation 0 give
   // (-1, 0, 0), azimuth 0 and elevation 35 about (0, -0.82, -0.57).
   return Point3F(-(mSin(a) * cosE), -(mCos(a) * cosE), -mSin(e));
}

void Sun::conformLight()
{
   mLight.direction.normalize();
   clampColor(mLight.colour);
   clampColor(mLight.ambient);
}

void Sun::registerLights(LightManager* lightManager, bool relight)
{
   // The copy takes the outdoors' mission lighting filter.
   mRegisteredLight = mLight;
   qfMissionLightingFilter::applyToLight(mRegisteredLight.colour, mRegisteredLight.ambient, 0);
   if (relight)
   {
      // Forced on the copy alone, so mLight keeps the field's own setting for the next ordinary
      // registration.
      mRegisteredLight.castsShadows = true;
      lightManager->addLight(&mRegisteredLight);
   }
   else
      lightManager->setSpecialLight(0, &mRegisteredLight);
}

U32 Sun::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag(mask & InitMask))
   {
      mLight.direction = directionFrom(mAzimuth, mElevation);
      stream->write(mLight.direction.x);
      stream->write(mLight.direction.y);
      stream->write(mLight.direction.z);
      for (const ColorF* c : {&mLight.colour, &mLight.ambient})
      {
         stream->write(c->red);
         stream->write(c->green);
         stream->write(c->blue);
         stream->write(c->alpha);
      }
      stream->writeFlag(mLight.castsShadows);
   }
   return 0;
}

void Sun::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (!stream->readFlag())
      return;
   // Everything is read into locals first, so a rejected packet leaves the previous light whole.
   Point3F direction;
   stream->read(&direction.x);
   stream->read(&direction.y);
   stream->read(&direction.z);
   ColorF colors[2];
   for (ColorF& c : colors)
   {
      stream->read(&c.red);
      stream->read(&c.green);
      stream->read(&c.blue);
      stream->read(&c.alpha);
   }
   const bool castsShadows = stream->readFlag();
   bool finite = stream->isValid();
   // Only the direction needs this test: clampColor turns a NaN channel into 0 and an infinite one
   // into 0 or 1.
   for (const F32 value : {direction.x, direction.y, direction.z})
      finite = finite && std::isfinite(value);
   if (!finite)
   {
      NetConnection::setLastError("Invalid packet Sun::unpackUpdate()");
      return;
   }
   mLight.direction = direction;
   // Colours outside 0-1 (NaN among them) are held to it.
   for (ColorF& c : colors)
      clampColor(c);
   mLight.colour = colors[0];
   mLight.ambient = colors[1];
   mLight.castsShadows = castsShadows;
}
