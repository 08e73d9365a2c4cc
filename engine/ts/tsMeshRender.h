// TSMeshRender: the render state every mesh draws through, and the GL set-up that goes with
// it. A shape instance fills the state before it draws a detail (how each texture unit is
// used, fog, alpha, override texture, object scale) and the meshes read it: the material
// switch runs only when a primitive's material word changes, the colour only when the alpha
// product moves by more than 0.001, the detail texture matrix only when the detail scale moves.
//
// Texturing methods, numbered as the instance chooses them: environment map 0 none, 1 one
// unit, 2 three units, 3 separate pass; detail map 4 none, 5 one unit, 6 two units, 7 separate
// pass; light map 13 none, 14 one unit, 15 separate pass; fog 8 none, 9 one unit, 11 separate
// pass. The set-up and reset pairs enable and configure the units for the chosen methods and
// leave GL as they found it (canonical state: texture unit 0 active, arrays off, blending off,
// depth writes on).
//
// Process-wide, valid between one detail's set-up and reset, main thread only.
#pragma once

#include "core/color.h"
#include "math/mPoint.h"
#include "platform/types.h"

class TSMaterialList;
struct TextureObject;

class TSMeshRender
{
public:
   enum Method
   {
      NoEnvironmentMap = 0,
      EnvironmentMapOneUnit = 1,
      EnvironmentMapThreeUnits = 2,
      EnvironmentMapTwoPass = 3,
      NoDetailMap = 4,
      DetailMapOneUnit = 5,
      DetailMapTwoUnits = 6,
      DetailMapTwoPass = 7,
      NoFog = 8,
      FogOneUnit = 9,
      FogTwoPass = 11,
      NoLightMap = 13,
      LightMapOneUnit = 14,
      LightMapTwoPass = 15,
   };

   /// The material word after a set-up: no real word equals it, so the first primitive switches.
   static constexpr U32 UnsetMaterialWord = 0xFFFFFFFF;

   struct State
   {
      S32 environmentMethod = NoEnvironmentMap;
      S32 environmentUnit = 0;
      F32 environmentAlpha = 1.0f;
      U32 environmentTexture = 0; ///< GL name of the environment map, 0 for none
      S32 detailMethod = NoDetailMap;
      S32 detailUnit = 0;
      F32 detailAmount = 1.0f;
      F32 detailScale = 1.0f; ///< the scale now in the detail unit's texture matrix
      S32 lightMapMethod = NoLightMap;
      S32 lightMapUnit = 0;
      S32 fogMethod = NoFog;
      S32 fogUnit = 0;
      F32 fogAmount = 0.0f;
      ColorF fogColor = ColorF(0.0f, 0.0f, 0.0f, 0.0f); ///< with the amount as alpha
      U32 fogTexture = 0;   ///< GL name of the fog texture
      S32 baseUnit = 0;
      TextureObject* overrideTexture = nullptr;
      bool useOverrideTexture = false;
      bool lightingOn = true;       ///< the draw is lit (materials keep their colours)
      bool glLightingWasOn = false; ///< GL lighting when the set-up ran, put back by the resets
      bool alwaysAlpha = false;     ///< the instance's alpha is in force
      F32 alwaysAlphaValue = 1.0f;
      bool renderScaleOn = false;
      F32 renderScale = 1.0f;
      const Point3F* objectScale = nullptr; ///< reapplied to billboard meshes
      U32 materialFlags = 0;
      U32 materialWord = 0;
      F32 visibility = 1.0f;
      F32 environmentAmount = 1.0f;
      F32 fogFactor = 1.0f;
      F32 fadeFactor = 1.0f; ///< a fade carried while the mesh fade is held at 1 (decals)
      F32 lastAlpha = -1.0f; ///< the alpha product the colour was last set to
      U32 unitsMadeActive = 0; ///< bit u: unit u > 0 was made active since the last reset
   };

   /// The one render state.
   static State& state() { return smState; }
   /// The fade every mesh draws with (1 unless an object draws faded).
   static F32 getFade() { return smFade; }
   static void setFade(F32 fade) { smFade = fade; }
   /// The colour self-illuminated materials draw with: the lighting kit's adaptive colour while
   /// it sets one up for the object being drawn (null: the material's own grey).
   static void setSelfIlluminationColour(const ColorF* colour) { smSelfIlluminationColour = colour; }
   static const ColorF* getSelfIlluminationColour() { return smSelfIlluminationColour; }

   /// Whether texture combining and multitexturing can be used.
   static bool combineUsable();
   static bool multitextureUsable();
   static bool lockArraysUsable();

   /// Enables and configures the units of the chosen methods, then the common state.
   static void setup();
   static void reset();

   /// The material switch for a primitive's material word.
   static void selectMaterial(U32 word, TSMaterialList* materials);
   /// The visibility of the object drawn next (below 1 forces translucency).
   static void setVisibility(F32 visibility);
   /// Sets the colour and material to (1, 1, 1, alpha product) when it moved by over 0.001.
   static void updateAlpha();
   /// The alpha product of the state's factors.
   static F32 alphaProduct();

   // The separate passes' own set-up and reset.
   static void setupEnvironmentMapPass();
   static void resetEnvironmentMapPass();
   static void setupDetailMapPass();
   static void resetDetailMapPass();
   static void setupLightMapPass();
   static void resetLightMapPass();

   /// Makes the unit the active one for texture state and client arrays.
   static void activeUnit(S32 unit);

private:
   static void setupCombine(S32 unit);
   static void setupDetailUnits();
   static void setupEnvironmentUnits();
   static void setupFogUnit();
   static void setupLightMapUnit();
   /// The unit the material switch binds the base texture on: two above the environment unit in
   /// the three-unit environment chain, else the base unit.
   static S32 baseTextureUnit();
   static void bindTextureOn(S32 unit, TextureObject* texture);
   /// GL lighting as the last set-up found it.
   static void restoreLighting();
   static void bindMaterialMap(S32 unit, TSMaterialList* materials, S32 map);
   /// The translucency part of the switch: blending, depth writes, fog factor, blend function.
   static void switchTranslucency(U32 flags, U32 changed);

   static State smState;
   static F32 smFade;
   static const ColorF* smSelfIlluminationColour;
};
