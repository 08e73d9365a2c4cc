// qfLightingModel: how one light falls off with distance. A model turns a bound LightRecord into
// numbers: its attenuation at a point (getIntensity), whether it reaches a box, its reach, its
// contribution at a surface point for light maps and vertex colours (lightPoint) and the
// fixed-function GL light it is drawn with (installGLLight).
//
// A model is a stateful program-wide object: a caller binds one light (setLight), uses the model
// and unbinds it (reset); binding is not re-entrant. Cone constants are derived by prepare, which
// lightPoint needs for cone lights. Six models exist, registered by one start-up call in a fixed
// order (the index is script-visible through "qfLightingModelName"); a light picks one by name,
// and a name no model bears picks the stock model, index 0.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include <string>

struct LightRecord;

class qfLightingModel
{
public:
   /// modeName: the model's short name ("Near Linear"); its full name is "QF - " + modeName +
   /// " (Glowmere)".
   explicit qfLightingModel(const char* modeName);
   virtual ~qfLightingModel() = default;
   qfLightingModel(const qfLightingModel&) = delete;
   qfLightingModel& operator=(const qfLightingModel&) = delete;

   // ---- Virtual operations, in slot order ----
   /// Binds a light and derives the model's constants from it; always called first.
   virtual void setLight(LightRecord* light);
   /// Sets up one GL light (GL_LIGHT0 + i) from the bound light.
   virtual void installGLLight(U32 glLight) = 0;
   /// Derives the cone constants that lightPoint uses.
   virtual void prepare() = 0;
   /// The bound light's contribution at a surface point: the diffuse and ambient colours and the
   /// direction towards the light; outputs are written only as far as the light reaches.
   virtual void lightPoint(const Point3F& point, const Point3F& normal, ColorF& diffuse, ColorF& ambient,
                           Point3F& direction);
   /// Unbinds the light.
   virtual void reset();
   /// The attenuation factor of the light at a point, 1/1000000 at the least divisor; 0 here.
   virtual F32 getIntensity(const LightRecord* light, const Point3F& point);
   /// Whether the bound light reaches a world box.
   virtual bool getBoxIntensity(const Box3F& box) = 0;
   /// The bound light's reach in world units: where the attenuation falls to a tenth
   /// (tenthCutOff) or to 1/255; stockRule asks a model with a reach of its own for that rule.
   virtual F32 getRadius(bool tenthCutOff, bool stockRule) = 0;
   /// The constant, linear and quadratic attenuation terms.
   virtual Point3F getAttenuation() = 0;

   /// "QF - <mode> (Glowmere)".
   const char* getName() const { return mName.c_str(); }
   const char* getModeName() const { return mModeName.c_str(); }
   bool isBound() const { return mBound; }
   bool isPrepared() const { return mPrepared; }

protected:
   bool mBound = false;
   bool mPrepared = false;
   LightRecord* mLight = nullptr; ///< not owned
   std::string mModeName;
   std::string mName;
};

/// What every model shares: the three attenuation terms, the cone constants and the GL colours,
/// position and spot direction, with the stock model's operations. A model's terms come from
/// its row: constant, then linear = linearScale / r and quadratic = quadraticScale / r^2 for the
/// bound light's radius r (0 when r <= 0).
class qfLightingModelGLBase : public qfLightingModel
{
   typedef qfLightingModel Parent;

public:
   qfLightingModelGLBase(const char* modeName, F32 constant, F32 linearScale, F32 quadraticScale);

   void setLight(LightRecord* light) override;
   void installGLLight(U32 glLight) override;
   void prepare() override;
   void lightPoint(const Point3F& point, const Point3F& normal, ColorF& diffuse, ColorF& ambient,
                   Point3F& direction) override;
   F32 getIntensity(const LightRecord* light, const Point3F& point) override;
   bool getBoxIntensity(const Box3F& box) override;
   F32 getRadius(bool tenthCutOff, bool stockRule) override;
   Point3F getAttenuation() override;

   const F32* getGLDiffuse() const { return mGLDiffuse; }
   const F32* getGLAmbient() const { return mGLAmbient; }

protected:
   /// The cone's edge factor for a spot value: (spot - c) / (1 - c) clamped to 0..1, softened
   /// for smooth spot lights. A cone of angle 0 (1 - c below 1e-6) is 1 inside, 0 outside.
   F32 coneFactor(F32 spot) const;

   F32 mConstant = 0.0f;
   F32 mLinear = 0.0f;
   F32 mQuadratic = 0.0f;
   F32 mConeCos = 0.0f;          ///< cosine of half the cone angle
   F32 mOneMinusConeCos = 0.0f;
   F32 mConeCosAgain = 0.0f;
   F32 mGLDiffuse[4] = {0, 0, 0, 0};
   F32 mGLAmbient[4] = {0, 0, 0, 0};
   F32 mGLPosition[4] = {0, 0, 0, 0};
   F32 mGLSpotDirection[4] = {0, 0, 0, 0};

private:
   F32 mConstantTerm;
   F32 mLinearScale;
   F32 mQuadraticScale;
};

class qfLightingModelStock : public qfLightingModelGLBase
{
public:
   qfLightingModelStock() : qfLightingModelGLBase("Original Stock", 0.0f, 0.0f, 1.0f) {}
};

/// Falls to 0 at the light's radius: reach, box test and surface contribution by radius.
class qfLightingModelAdvanced : public qfLightingModelGLBase
{
   typedef qfLightingModelGLBase Parent;

public:
   qfLightingModelAdvanced() : qfLightingModelGLBase("Original Advanced", 0.0f, 6.0f, 0.0f) {}

   void prepare() override;
   void lightPoint(const Point3F& point, const Point3F& normal, ColorF& diffuse, ColorF& ambient,
                   Point3F& direction) override;
   bool getBoxIntensity(const Box3F& box) override;
   F32 getRadius(bool tenthCutOff, bool stockRule) override;

private:
   F32 mRadiusSquared = 0.0f;
};

class qfLightingModelInverseSquare : public qfLightingModelGLBase
{
public:
   qfLightingModelInverseSquare() : qfLightingModelGLBase("Inverse Square", 1.0f, 0.0f, 1.0f) {}
};

class qfLightingModelInverseSquareFastFalloff : public qfLightingModelGLBase
{
public:
   qfLightingModelInverseSquareFastFalloff() : qfLightingModelGLBase("Inverse Square Fast Falloff", 1.0f, 0.0f, 10.0f)
   {
   }
};

class qfLightingModelNearLinear : public qfLightingModelGLBase
{
public:
   qfLightingModelNearLinear() : qfLightingModelGLBase("Near Linear", 1.0f, 1.0f, 0.0f) {}
};

class qfLightingModelNearLinearFastFalloff : public qfLightingModelGLBase
{
public:
   qfLightingModelNearLinearFastFalloff() : qfLightingModelGLBase("Near Linear Fast Falloff", 1.0f, 10.0f, 0.0f) {}
};

/// Six models of one's own, in registration order, for a thread that lights beside the main
/// one: binding the registry's models is not re-entrant.
class qfLightingModelSet
{
public:
   qfLightingModelSet();
   ~qfLightingModelSet();
   qfLightingModelSet(const qfLightingModelSet&) = delete;
   qfLightingModelSet& operator=(const qfLightingModelSet&) = delete;
   /// The set's model by the registry's name rule.
   qfLightingModel* getModel(const char* name) const;

private:
   Vector<qfLightingModel*> mModels; ///< owned
};

/// The registry of the six models, in registration order.
class qfLightingModelManager
{
public:
   /// Registers the six models in their fixed order; once (later calls do nothing).
   static void registerModels();
   static U32 getModelCount();
   /// The model of an index below the count, else null.
   static qfLightingModel* getModel(U32 index);
   /// The first model whose full name equals the name, or whose full name is the name's long
   /// form (the name is its mode name); the stock model for null, "" or any other name.
   static qfLightingModel* getModel(const char* name);
   static qfLightingModel* getStockModel() { return getModel(0u); }
   /// The model of a list (registration order) by the name rule above.
   static qfLightingModel* findModel(const Vector<qfLightingModel*>& models, const char* name);

private:
   static Vector<qfLightingModel*> smModels;
};
