// The lighting models: binding, attenuation, reach, the surface contribution of the stock and
// advanced models, the GL light set-up, the registry and its two console functions.
#include "lightingSystem/qfLightingModel.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include <cstdlib>
#include <cstring>

// Holds plain pointers to the function-local statics in registerModels, so nothing here is
// deleted. The index used by getModel is the order of registration, and entry 0 doubles as the
// fallback of findModel.
Vector<qfLightingModel*> qfLightingModelManager::smModels;

namespace
{
/// Below this a light adds nothing visible to an 8-bit channel.
const F32 VisibleLimit = 0.00392f;
/// The attenuation divisor is never smaller: a light at its own position gives 1000000.
const F32 MinDivisor = 0.000001f;
const F32 NoReach = 1000000.0f;

F32 clampUnit(F32 value)
{
   // Written so that a NaN fails the first comparison and comes out as 0 instead of spreading into
   // a colour.
   return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

bool isDirectional(S32 type)
{
   return type == LightRecord::Vector || type == LightRecord::Ambient;
}

/// The vector made unit length; a zero vector stays zero.
void normalizeOrKeep(Point3F& v, F32 length)
{
   if (length != 0.0f)
      v *= 1.0f / length;
}

ColorF scaled(const ColorF& colour, F32 k)
{
   return ColorF(colour.red * k, colour.green * k, colour.blue * k, colour.alpha * k);
}

/// The point of the box nearest to p.
Point3F nearestInBox(const Box3F& box, const Point3F& p)
{
   // Clamps each axis on its own: with a box from 0 to 10, an x of 14 becomes 10 and an x of 6
   // stays. A point inside the box is returned unchanged, which gives callers a distance of zero.
   Point3F nearest = p;
   nearest.setMax(box.min);
   nearest.setMin(box.max);
   return nearest;
}
} // namespace

// ---- qfLightingModel -------------------------------------------------------------------------------

qfLightingModel::qfLightingModel(const char* modeName)
   : mModeName(modeName), mName(std::string("QF - ") + modeName + " (Glowmere)")
{
}

// Keeps the pointer, not a copy, so the record must stay alive until reset or the next setLight.
// Clearing mPrepared marks the values derived by prepare as stale, since they belong to the
// previous light.
void qfLightingModel::setLight(LightRecord* light)
{
   mLight = light;
   mBound = true;
   mPrepared = false;
}

void qfLightingModel::lightPoint(const Point3F&, const Point3F&, ColorF&, ColorF&, Point3F&) {}

void qfLightingModel::reset()
{
   mBound = false;
   mPrepared = false;
   mLight = nullptr;
}

F32 qfLightingModel::getIntensity(const LightRecord*, const Point3F&)
{
   return 0.0f;
}

// ---- qfLightingModelGLBase: the stock operations ---------------------------------------------------

qfLightingModelGLBase::qfLightingModelGLBase(const char* modeName, F32 constant, F32 linearScale, F32 quadraticScale)
   : qfLightingModel(modeName), mConstantTerm(constant), mLinearScale(linearScale), mQuadraticScale(quadraticScale)
{
}

// The light must not be null. The colour scale goes into the GL arrays only; lightPoint reads the
// record's colours unscaled.
void qfLightingModelGLBase::setLight(LightRecord* light)
{
   Parent::setLight(light);
   mConstant = mLinear = mQuadratic = 0.0f;
   const ColorF& s = LightManager::getColourScale();
   mGLDiffuse[0] = light->colour.red * s.red;
   mGLDiffuse[1] = light->colour.green * s.green;
   mGLDiffuse[2] = light->colour.blue * s.blue;
   mGLDiffuse[3] = s.alpha;
   mGLAmbient[0] = light->ambient.red * s.red;
   mGLAmbient[1] = light->ambient.green * s.green;
   mGLAmbient[2] = light->ambient.blue * s.blue;
   mGLAmbient[3] = s.alpha;
   mGLPosition[0] = light->position.x;
   mGLPosition[1] = light->position.y;
   mGLPosition[2] = light->position.z;
   mGLPosition[3] = 1.0f;
   // The record's direction points against a spot's beam but along a vector light's travel.
   // Negated, it serves as the GL beam direction for the first and, with w at 0, as the direction
   // towards the light for the second.
   mGLSpotDirection[0] = -light->direction.x;
   mGLSpotDirection[1] = -light->direction.y;
   mGLSpotDirection[2] = -light->direction.z;
   mGLSpotDirection[3] = 0.0f;

   const F32 r = light->radius;
   mConstant = mConstantTerm;
   // Dividing by the radius makes the falloff stretch with the light: at a distance equal to the
   // radius, the linear and quadratic terms add exactly their scales to the divisor. A radius of
   // zero or less leaves only the constant term and avoids a division by zero.
   if (r > 0.0f)
   {
      if (mLinearScale != 0.0f)
         mLinear = mLinearScale / r;
      if (mQuadraticScale != 0.0f)
         mQuadratic = mQuadraticScale / (r * r);
   }
}

// Needs setLight first and must run again after each one, because the cone tests in lightPoint use
// these cosines. The record stores the full angle in degrees, hence the half: 90 gives cos 45,
// about 0.707, and a remainder of about 0.293.
void qfLightingModelGLBase::prepare()
{
   const F32 c = mCos(mLight->spotAngle * 0.5f * 3.1415927f / 180.0f);
   mConeCos = c;
   mOneMinusConeCos = 1.0f - c;
   mConeCosAgain = c;
   mPrepared = true;
}

void qfLightingModelGLBase::installGLLight(U32 glLight)
{
   const LightRecord& light = *mLight;
   const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
   if (isDirectional(light.type))
   {
      // Ambient takes its share from the diffuse colour, so the two together stay in range.
      const F32 k = clampUnit(1.0f - (mGLAmbient[0] + mGLAmbient[1] + mGLAmbient[2]) / 3.0f);
      // Ambient of 0.3 in each channel gives k = 0.7, so a diffuse of 1 becomes 0.7. This changes
      // the array in place, so a second install without a new setLight would dim it again.
      for (U32 c = 0; c < 3; c++)
         mGLDiffuse[c] *= k;
      // The fourth component is 0, which makes GL treat this as a direction instead of a place. GL
      // applies no distance attenuation to such a light, so the terms set below do not affect its
      // brightness.
      glLightfv(glLight, GL_POSITION, mGLSpotDirection);
      glLightfv(glLight, GL_DIFFUSE, mGLDiffuse);
      glLightfv(glLight, GL_AMBIENT, mGLAmbient);
      glLightfv(glLight, GL_SPECULAR, none);
      LightManager::noteInstalledDirectionalLight(light.type, mGLDiffuse, mGLAmbient);
      glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
      glLightf(glLight, GL_CONSTANT_ATTENUATION, 0.0f);
      glLightf(glLight, GL_QUADRATIC_ATTENUATION, 0.0f);
      glLightf(glLight, GL_LINEAR_ATTENUATION, 1.0f);
      return;
   }
   const bool cone = light.type == LightRecord::Spot || light.type == LightRecord::StaticSpot;
   glLightfv(glLight, GL_POSITION, mGLPosition);
   if (cone)
      glLightfv(glLight, GL_SPOT_DIRECTION, mGLSpotDirection);
   glLightfv(glLight, GL_DIFFUSE, mGLDiffuse);
   glLightfv(glLight, GL_AMBIENT, none);
   glLightfv(glLight, GL_SPECULAR, none);
   // GL measures the cutoff from the axis, so it gets half the full angle. The value 180 turns the
   // cone off, and setting it each time clears one left by an earlier light in the same slot.
   glLightf(glLight, GL_SPOT_CUTOFF, cone ? light.spotAngle * 0.5f : 180.0f);
   glLightf(glLight, GL_CONSTANT_ATTENUATION, mConstant);
   glLightf(glLight, GL_QUADRATIC_ATTENUATION, mQuadratic);
   glLightf(glLight, GL_LINEAR_ATTENUATION, mLinear);
}

// Type and position come from the argument, but the attenuation terms are those of the last
// setLight, so the same light should be bound first. The square root is skipped when there is no
// linear term.
F32 qfLightingModelGLBase::getIntensity(const LightRecord* light, const Point3F& point)
{
   if (isDirectional(light->type))
      return 0.5f;
   const F32 d2 = (light->position - point).lenSquared();
   const F32 d = mLinear > 0.0f ? mSqrt(d2) : 0.0f;
   const F32 divisor = mLinear * d + mConstant + mQuadratic * d2;
   const F32 intensity = 1.0f / getMax(divisor, MinDivisor);
   return intensity < 0.0f ? 0.0f : intensity;
}

// Tests the point of the box nearest to the light, where the light is strongest. The box counts as
// lit if any colour channel there reaches about 1/255. Cone and surface facing are not considered,
// so a true result does not promise visible light.
bool qfLightingModelGLBase::getBoxIntensity(const Box3F& box)
{
   const LightRecord& light = *mLight;
   if (isDirectional(light.type))
      return true;
   const F32 d2 = (light.position - nearestInBox(box, light.position)).lenSquared();
   // Stays 1 when the light is inside the box, so a constant term of zero cannot reject the box.
   F32 divisor = 1.0f;
   if (d2 > 0.0f)
   {
      divisor = mQuadratic * d2 + mConstant;
      if (mLinear > 0.0f)
         divisor += mLinear * mSqrt(d2);
   }
   if (!(divisor > 0.0f))
      return false;
   const F32 intensity = 1.0f / divisor;
   return intensity * light.colour.red >= 0.0039215f || intensity * light.colour.green >= 0.0039215f ||
          intensity * light.colour.blue >= 0.0039215f;
}

F32 qfLightingModelGLBase::getRadius(bool tenthCutOff, bool)
{
   if (isDirectional(mLight->type))
      return NoReach;
   // Solves 1 / divisor = limit for the distance, the limit being a tenth or about 1/255. With
   // constant 1, no linear term and quadratic 0.09, the tenth cut-off leaves v = 9 and a reach of
   // sqrt(9 / 0.09) = 10.
   const F32 v = (tenthCutOff ? 10.0f : 255.00447f) - mConstant;
   if (!(v > 0.0f))
      return 0.0f;
   if (mLinear > 0.0f)
      return v / mLinear;
   if (mQuadratic > 0.0f)
      return mSqrt(v / mQuadratic);
   // With neither distance term the intensity never falls, so any positive constant below the
   // limit reaches without end.
   return mConstant > 0.0f ? NoReach : 0.0f;
}

Point3F qfLightingModelGLBase::getAttenuation()
{
   return Point3F(mConstant, mLinear, mQuadratic);
}

F32 qfLightingModelGLBase::coneFactor(F32 spot) const
{
   F32 s;
   // A cone angle near zero would make the division below blow up, so it becomes a plain inside or
   // outside test.
   if (mOneMinusConeCos < 1e-6f)
      s = spot >= mConeCos ? 1.0f : 0.0f;
   else
      s = clampUnit((spot - mConeCos) / mOneMinusConeCos);
   // Darkens the outer part of the cone and leaves the core alone: 0.5 becomes 0.5 * 0.6 = 0.3,
   // while anything from about 0.83 up is multiplied by 1.
   if (mLight->smoothSpotLight)
      s *= getMin(1.2f * s, 1.0f);
   return s;
}

// The early returns leave diffuse and ambient untouched, so the caller must initialise both. Only
// direction is written in every case, and it has unit length only once the distance tests are
// passed.
void qfLightingModelGLBase::lightPoint(const Point3F& point, const Point3F& normal, ColorF& diffuse,
                                       ColorF& ambient, Point3F& direction)
{
   const LightRecord& light = *mLight;
   const bool vector = light.type == LightRecord::Vector;
   const bool staticSpot = light.type == LightRecord::StaticSpot;

   Point3F toLight = vector ? -light.direction : light.position - point;
   direction = toLight;
   F32 nDotL = mDot(toLight, normal);
   // The sign is enough here, so nothing is normalised yet. A surface facing away goes on only
   // when double-sided ambient could still add something to it.
   if (nDotL <= 0.0f && !(light.doubleSidedAmbient && (light.localAmbientAmount >= VisibleLimit || vector)))
      return;

   F32 atten = 1.0f;
   F32 spot = 1.0f;
   if (!vector)
   {
      const F32 d2 = toLight.lenSquared();
      const F32 d = mSqrt(d2);
      const F32 divisor = mLinear * d + mConstant + mQuadratic * d2;
      if (divisor <= 0.0f)
         return;
      atten = 1.0f / divisor;
      if (atten <= VisibleLimit)
         return;
      normalizeOrKeep(toLight, d);
      direction = toLight;
      if (staticSpot)
      {
         spot = mDot(light.direction, toLight);
         if (spot < mConeCos)
            return;
      }
   }
   // The first dot product used unnormalised vectors, so it is taken again before it scales the
   // light. Without useNormals only its sign matters.
   if (nDotL > 0.0f && light.useNormals)
   {
      Point3F n = normal;
      normalizeOrKeep(n, n.len());
      nDotL = mDot(toLight, n);
   }
   nDotL = clampUnit(nDotL);
   if (staticSpot)
      spot = coneFactor(spot);
   const F32 f = spot * atten;
   if (nDotL > 0.0f)
   {
      // localAmbientAmount splits the light in two: with 0.25, f = 0.8 and nDotL = 0.5, diffuse
      // gets 0.75 * 0.4 = 0.3 of the colour and the ambient below gets 0.8 * 0.25 = 0.2.
      const F32 k = clampUnit((1.0f - light.localAmbientAmount) * (light.useNormals ? f * nDotL : f));
      diffuse = scaled(light.colour, k);
   }
   if (nDotL <= 0.0f && !light.doubleSidedAmbient)
      return;
   ambient = vector ? light.ambient : scaled(light.colour, clampUnit(f * light.localAmbientAmount));
}

// ---- qfLightingModelAdvanced ----------------------------------------------------------------------

void qfLightingModelAdvanced::prepare()
{
   Parent::prepare();
   mRadiusSquared = mLight->radius * mLight->radius;
}

void qfLightingModelAdvanced::lightPoint(const Point3F& point, const Point3F& normal, ColorF& diffuse,
                                         ColorF& ambient, Point3F& direction)
{
   const LightRecord& light = *mLight;
   const bool vector = light.type == LightRecord::Vector;
   const bool staticSpot = light.type == LightRecord::StaticSpot;

   Point3F toLight;
   F32 d2 = 0.0f;
   if (vector)
      toLight = -light.direction;
   else
   {
      toLight = light.position - point;
      d2 = toLight.lenSquared();
      // Also turns away every point when the radius is zero, which keeps the division by
      // mRadiusSquared further down from being 0 / 0.
      if (mRadiusSquared <= d2)
         return;
      normalizeOrKeep(toLight, mSqrt(d2));
   }
   direction = toLight;
   F32 spot = 1.0f;
   if (staticSpot)
   {
      spot = mDot(light.direction, toLight);
      if (spot < mConeCos)
         return;
   }
   Point3F n = normal;
   normalizeOrKeep(n, n.len());
   const F32 nDotL = mDot(toLight, n);
   F32 k = clampUnit(light.useNormals ? nDotL : 1.0f);
   F32 atten = 1.0f;
   if (!vector)
   {
      // Falls from 1 at the light to 0 at the radius: radius 10 and distance 5 give 1 - 25 / 100 =
      // 0.75.
      atten = getMax(1.0f - d2 / mRadiusSquared, 0.0f);
      if (staticSpot)
         atten *= coneFactor(spot);
   }
   k = clampUnit((1.0f - light.localAmbientAmount) * (atten * k));
   diffuse = scaled(light.colour, k);
   if (!light.doubleSidedAmbient && nDotL <= 0.0f)
      return;
   ambient = scaled(light.colour, clampUnit(light.localAmbientAmount * atten));
}

bool qfLightingModelAdvanced::getBoxIntensity(const Box3F& box)
{
   const LightRecord& light = *mLight;
   if (isDirectional(light.type))
      return true;
   const F32 r = light.radius;
   // The strict comparison agrees with lightPoint, which gives nothing at exactly the radius. It
   // reads the record's radius, so prepare need not have run.
   return (light.position - nearestInBox(box, light.position)).lenSquared() < r * r;
}

F32 qfLightingModelAdvanced::getRadius(bool tenthCutOff, bool stockRule)
{
   // This model's light ends at its radius; stockRule asks for the distance worked out from the
   // attenuation terms instead.
   return stockRule ? Parent::getRadius(tenthCutOff, stockRule) : mLight->radius;
}

// ---- The registry ------------------------------------------------------------------------------------

void qfLightingModelManager::registerModels()
{
   // Makes repeated calls harmless; a second pass would list each model twice.
   if (!smModels.empty())
      return;
   static qfLightingModelStock stock;
   static qfLightingModelAdvanced advanced;
   static qfLightingModelInverseSquare inverseSquare;
   static qfLightingModelInverseSquareFastFalloff inverseSquareFast;
   static qfLightingModelNearLinear nearLinear;
   static qfLightingModelNearLinearFastFalloff nearLinearFast;
   for (qfLightingModel* model : std::initializer_list<qfLightingModel*>{&stock, &advanced, &inverseSquare,
                                                                         &inverseSquareFast, &nearLinear,
                                                                         &nearLinearFast})
      smModels.push_back(model);
}

// Does not register the models itself, unlike both getModel calls, so it returns 0 until one of
// them or registerModels has run.
U32 qfLightingModelManager::getModelCount()
{
   return smModels.size();
}

qfLightingModel* qfLightingModelManager::getModel(U32 index)
{
   if (smModels.empty())
      registerModels();
   return index < smModels.size() ? smModels[index] : nullptr;
}

qfLightingModel* qfLightingModelManager::getModel(const char* name)
{
   if (smModels.empty())
      registerModels();
   return findModel(smModels, name);
}

// Accepts the full name or the short mode name, case-sensitively. A null, empty or unknown name
// yields the first model, so the list must not be empty and the stock model must stay first in it.
qfLightingModel* qfLightingModelManager::findModel(const Vector<qfLightingModel*>& models, const char* name)
{
   if (name && *name)
      for (qfLightingModel* model : models)
         if (std::strcmp(model->getName(), name) == 0 || std::strcmp(model->getModeName(), name) == 0)
            return model;
   return models[0];
}

// Creates its own instances because a model carries its bound light and prepared values. Binding a
// light here leaves the shared registry models alone. The order matches registerModels, so the
// fallback is the same kind of model.
qfLightingModelSet::qfLightingModelSet()
{
   for (qfLightingModel* model : std::initializer_list<qfLightingModel*>{
           new qfLightingModelStock, new qfLightingModelAdvanced, new qfLightingModelInverseSquare,
           new qfLightingModelInverseSquareFastFalloff, new qfLightingModelNearLinear,
           new qfLightingModelNearLinearFastFalloff})
      mModels.push_back(model);
}

qfLightingModelSet::~qfLightingModelSet()
{
   for (qfLightingModel* model : mModels)
      delete model;
}

qfLightingModel* qfLightingModelSet::getModel(const char* name) const
{
   return qfLightingModelManager::findModel(mModels, name);
}

ConsoleFunction(qfLightingModelCount, S32, 1, 1)
{
   return S32(qfLightingModelManager::getModelCount());
}

ConsoleFunction(qfLightingModelName, const char*, 2, 2)
{
   // Read unsigned: a negative index wraps far beyond the count.
   const unsigned long index = std::strtoul(argv[1], nullptr, 10);
   // The range check is made on the full unsigned long before narrowing to U32, so a huge value
   // cannot wrap round to a valid index. Text that is not a number parses as 0.
   const qfLightingModel* model =
      index < qfLightingModelManager::getModelCount() ? qfLightingModelManager::getModel(U32(index)) : nullptr;
   return model ? Con::getReturnCopy(model->getName(), U32(std::strlen(model->getName()))) : "";
}
