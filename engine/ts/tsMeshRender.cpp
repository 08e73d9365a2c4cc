// The mesh render state, the material switch, the texture-unit set-up for each method, and
// the drawing of standard and skinned meshes (base pass, separate passes, fog and shadows).
#include "ts/tsMeshRender.h"

#include "collision/bitRender.h"
#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"

// Draws mesh frames through fixed-function OpenGL, with one static State that remembers what GL
// was last told. setup() lays the chosen detail, environment, fog and light-map methods out over
// texture units, TSMesh::render draws the primitives and calls selectMaterial when the material
// word changes, and reset() puts the touched units and the global state back. The environment,
// detail and light-map passes have their own setup and reset pairs and redraw the mesh through
// renderPass. Because switches are skipped when the remembered state matches, code that changes GL
// in between must also clear that memory. Shadows use no GL: vertices become integer points that
// are rasterised into a bit mask.
TSMeshRender::State TSMeshRender::smState;
// A factor of every alpha sent to GL; below 1 it also makes all materials blend.
F32 TSMeshRender::smFade = 1.0f;
// Colour for self-illuminating materials, or null for mid grey. Only the pointer is held, so the
// colour must outlive the drawing that uses it.
const ColorF* TSMeshRender::smSelfIlluminationColour = nullptr;

namespace
{
/// The GL name a texture draws with (its small copy while low-resolution textures are on).
GLuint glNameOf(const TextureObject* texture)
{
   if (!texture)
      return 0;
   // A texture without a small copy has name 0 there and falls back to its full one.
   return TextureManager::lowResTexturesActive() && texture->smallTexGLName ? texture->smallTexGLName
                                                                           : texture->texGLName;
}

/// The bits of a material word the switch compares: the index and the no-material bit.
const U32 MaterialCompareMask = 0x1FFFFFFF;

// The current colour counts while lighting is off and the material while it is on, so both are set
// and the alpha survives a lighting switch.
void setColorAndMaterial(F32 r, F32 g, F32 b, F32 a)
{
   const GLfloat color[4] = {r, g, b, a};
   glColor4f(r, g, b, a);
   glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, color);
}

/// The combine environment of the active unit: one colour operation over up to three sources
/// (with their operands) and one alpha operation over its first source.
void combine(GLint rgbMode, GLint rgb0, GLint rgbOp0, GLint rgb1, GLint rgbOp1, GLint rgb2, GLint rgbOp2,
             GLint alphaMode, GLint alpha0, GLint alpha1 = GL_PRIMARY_COLOR_EXT)
{
   // The settings below count only while the unit is in combine mode. The RGB scale is not touched
   // here: callers that double set it themselves, and reset() returns it to 1.
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, rgbMode);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, rgb0);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_EXT, rgbOp0);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, rgb1);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_EXT, rgbOp1);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_EXT, rgb2);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_EXT, rgbOp2);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_EXT, alphaMode);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_EXT, alpha0);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_EXT, GL_SRC_ALPHA);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_EXT, alpha1);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_EXT, GL_SRC_ALPHA);
}

/// The active unit back to plain modulation, untextured, without coordinate generation.
void resetUnit()
{
   // Acts on the active unit for both server and client state, so activeUnit must have selected
   // it. The texture matrix and the RGB scale are left to the caller.
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_TEXTURE_GEN_S);
   glDisable(GL_TEXTURE_GEN_T);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void sphereMapGeneration(bool on)
{
   if (on)
   {
      // Sphere mapping derives the coordinates from eye-space positions and normals, so the draw
      // must supply normals even when it is unlit.
      glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
      glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
   }
   else
   {
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
   }
}

/// The detail unit's texture matrix: a scale by the material's detail scale.
void setDetailScale(F32 scale)
{
   glMatrixMode(GL_TEXTURE);
   glLoadIdentity();
   glScalef(scale, scale, scale);
   // The matrix mode has to return to modelview, because the billboard code pushes and loads
   // matrices without setting the mode.
   glMatrixMode(GL_MODELVIEW);
}

/// The constant of the detail unit for method 6: grey toward which the detail fades.
void setDetailFadeColor(F32 amount)
{
   // An amount of 1 gives the constant (0, 0, 0, 1), which passes the detail texture through
   // unchanged; an amount of 0 gives 0.5 in all four components.
   const F32 grey = (1.0f - amount) * 0.5f;
   const GLfloat constant[4] = {grey, grey, grey, 1.0f - grey};
   glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
}

/// Draws one primitive: a triangle list or a strip over 16-bit indices.
void drawPrimitive(const TSMesh::Primitive& p, const U16* indices)
{
   // Any type other than a triangle list is drawn as a strip; GL alternates the winding of a strip
   // by itself.
   const GLenum mode = (p.matIndex & TSMesh::Primitive::TypeMask) == TSMesh::Primitive::Triangles ? GL_TRIANGLES
                                                                                                  : GL_TRIANGLE_STRIP;
   glDrawElements(mode, p.numElements, GL_UNSIGNED_SHORT, indices + p.start);
}
} // namespace

// ---- capabilities ----

bool TSMeshRender::multitextureUsable() { return gGLCaps.multitexture && !gGLCaps.disableARBMultitexture; }

bool TSMeshRender::combineUsable()
{
   return multitextureUsable() && gGLCaps.textureEnvCombine && !gGLCaps.disableEXTTexEnvCombine;
}

bool TSMeshRender::lockArraysUsable()
{
   return gGLCaps.compiledVertexArray && !gGLCaps.disableEXTCompiledVertexArray;
}

void TSMeshRender::activeUnit(S32 unit)
{
   if (!multitextureUsable())
      return;
   // Marks the unit for reset(): using units 1 and 3 gives the mask 1010 in binary. Unit 0 is left
   // out because reset() always restores it.
   if (unit > 0 && unit < 32)
      smState.unitsMadeActive |= 1u << unit;
   // The server and client selectors move together, so that texture enables and coordinate arrays
   // set afterwards land on the same unit.
   glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
   glClientActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
}

// ---- set-up and reset ----

void TSMeshRender::setupCombine(S32 unit)
{
   activeUnit(unit);
   glEnable(GL_TEXTURE_2D);
}

void TSMeshRender::setupDetailUnits()
{
   State& s = smState;
   if (s.detailMethod == DetailMapOneUnit)
   {
      setupCombine(s.detailUnit);
      combine(GL_MODULATE, GL_PREVIOUS_EXT, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_PREVIOUS_EXT, GL_SRC_COLOR,
              GL_REPLACE, GL_PREVIOUS_EXT);
      // Doubling makes mid grey neutral: a detail texel of 0.5 leaves the colour as it was and one
      // of 0.75 brightens it by half.
      glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 2.0f);
   }
   else if (s.detailMethod == DetailMapTwoUnits)
   {
      // The detail texture fades toward grey by the constant's alpha; the base unit after it
      // modulates.
      setupCombine(s.detailUnit);
      combine(GL_INTERPOLATE_EXT, GL_TEXTURE, GL_SRC_COLOR, GL_CONSTANT_EXT, GL_SRC_COLOR, GL_CONSTANT_EXT,
              GL_SRC_ALPHA, GL_REPLACE, GL_PRIMARY_COLOR_EXT);
      setDetailFadeColor(s.detailAmount);
      setupCombine(s.detailUnit + 1);
      combine(GL_MODULATE, GL_PREVIOUS_EXT, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_PREVIOUS_EXT, GL_SRC_COLOR,
              GL_MODULATE, GL_PREVIOUS_EXT, GL_TEXTURE);
      glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 2.0f);
   }
   else
      return;
   // The scale goes into the texture matrix of the detail unit alone. The two-unit branch leaves
   // the next unit active, so the detail unit is selected again first.
   activeUnit(s.detailUnit);
   setDetailScale(s.detailScale);
}

void TSMeshRender::setupEnvironmentUnits()
{
   State& s = smState;
   if (s.environmentMethod == EnvironmentMapOneUnit)
   {
      setupCombine(s.environmentUnit);
      glBindTexture(GL_TEXTURE_2D, s.environmentTexture);
      sphereMapGeneration(true);
      // The incoming alpha is the share of the lit colour that stays: at 0.75 the result is 75%
      // lit colour and 25% environment map. An alpha of 1 therefore shows no reflection.
      combine(GL_INTERPOLATE_EXT, GL_PREVIOUS_EXT, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_PREVIOUS_EXT,
              GL_SRC_ALPHA, GL_REPLACE, GL_PREVIOUS_EXT);
   }
   else if (s.environmentMethod == EnvironmentMapThreeUnits)
   {
      // The reflectance map (bound by the material switch) scales the alpha, the environment
      // map is interpolated in by it, and the base texture (bound by the switch) comes last.
      setupCombine(s.environmentUnit);
      // Colour passes through unchanged; only the alpha is multiplied by the reflectance map's
      // alpha, ready for the interpolation on the next unit.
      combine(GL_REPLACE, GL_PREVIOUS_EXT, GL_SRC_COLOR, GL_PREVIOUS_EXT, GL_SRC_COLOR, GL_PREVIOUS_EXT, GL_SRC_COLOR,
              GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR_EXT);
      setupCombine(s.environmentUnit + 1);
      glBindTexture(GL_TEXTURE_2D, s.environmentTexture);
      sphereMapGeneration(true);
      combine(GL_INTERPOLATE_EXT, GL_PREVIOUS_EXT, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_PREVIOUS_EXT,
              GL_SRC_ALPHA, GL_REPLACE, GL_PREVIOUS_EXT);
      setupCombine(s.environmentUnit + 2);
      if (s.detailMethod == DetailMapTwoUnits)
      {
         // The base unit above the detail unit holds no texture here: the doubling of the faded
         // detail that it does moves up with the base texture.
         combine(GL_MODULATE, GL_PREVIOUS_EXT, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_PREVIOUS_EXT,
                 GL_SRC_COLOR, GL_MODULATE, GL_PREVIOUS_EXT, GL_TEXTURE);
         glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 2.0f);
      }
      else
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   }
}

S32 TSMeshRender::baseTextureUnit()
{
   // With the three-unit chain starting at unit 1, the base texture sits on unit 3. The combine
   // test matches setup(), which builds the chain only when combining is usable.
   const State& s = smState;
   return s.environmentMethod == EnvironmentMapThreeUnits && combineUsable() ? s.environmentUnit + 2 : s.baseUnit;
}

void TSMeshRender::setupFogUnit()
{
   State& s = smState;
   if (s.fogMethod != FogOneUnit)
      return;
   setupCombine(s.fogUnit);
   glBindTexture(GL_TEXTURE_2D, s.fogTexture);
   const GLfloat color[4] = {s.fogColor.red, s.fogColor.green, s.fogColor.blue, s.fogColor.alpha};
   glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
   // The fog amount comes from the fog texture's alpha when it is written there, else from the
   // constant; the texture's colour is the fog colour either way.
   combine(GL_INTERPOLATE_EXT, GL_TEXTURE, GL_SRC_COLOR, GL_PREVIOUS_EXT, GL_SRC_COLOR,
           TSShapeInstance::smFogTexture ? GL_TEXTURE : GL_CONSTANT_EXT, GL_SRC_ALPHA, GL_REPLACE, GL_PREVIOUS_EXT);
   // The texture is sampled at a constant coordinate: every texel holds the same fog.
   sphereMapGeneration(false);
   // No coordinate array is enabled on this unit here, so the current coordinate set by this call
   // serves every vertex.
   glMultiTexCoord2fARB(GLenum(GL_TEXTURE0_ARB + s.fogUnit), 0.5f, 0.5f);
}

void TSMeshRender::setupLightMapUnit()
{
   State& s = smState;
   if (s.lightMapMethod != LightMapOneUnit)
      return;
   setupCombine(s.lightMapUnit);
   combine(GL_MODULATE, GL_PREVIOUS_EXT, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_PREVIOUS_EXT, GL_SRC_COLOR,
           GL_REPLACE, GL_PREVIOUS_EXT);
   // Enabled once for the whole draw; render() must point this unit's array at valid coordinates
   // for each mesh.
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void TSMeshRender::setup()
{
   State& s = smState;
   // selectMaterial turns lighting on and off per material, so the state found here is saved for
   // reset().
   s.glLightingWasOn = glIsEnabled(GL_LIGHTING) != 0;
   // selectMaterial acts only on flags that differ from the remembered ones, so zero has to agree
   // with the plain blend function and the depth writes set below.
   s.materialFlags = 0;
   s.materialWord = UnsetMaterialWord;
   // No product of non-negative factors comes near -1, so the updateAlpha call at the end always
   // sends a colour.
   s.lastAlpha = -1.0f;
   if (combineUsable())
   {
      setupDetailUnits();
      setupEnvironmentUnits();
      setupFogUnit();
      setupLightMapUnit();
   }
   activeUnit(s.baseUnit);
   // The base texture modulates the lit colour (unless the detail method set its unit up). When
   // the environment chain carries it further up, the base unit has no texture of this draw:
   // it passes the lit colour on untextured, since any texture left bound there would tint it.
   if (baseTextureUnit() == s.baseUnit)
      glEnable(GL_TEXTURE_2D);
   else
      glDisable(GL_TEXTURE_2D);
   // Plain modulation here would overwrite the doubling combine that two-unit detail has just put
   // on the base unit.
   if (s.detailMethod != DetailMapTwoUnits || !combineUsable())
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_CULL_FACE);
   glFrontFace(GL_CW);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_NORMAL_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   const bool translucent = s.alwaysAlpha || smFade < 1.0f;
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   if (translucent)
      glEnable(GL_BLEND);
   else
      glDisable(GL_BLEND);
   // Depth writes start enabled even for a fading shape; the first translucent material turns them
   // off in switchTranslucency.
   glDepthMask(GL_TRUE);
   updateAlpha();
}

void TSMeshRender::reset()
{
   State& s = smState;
   if (multitextureUsable())
   {
      // The units above 0 that this draw set up, from the highest down; a unit it never made
      // active still holds what it held before the draw.
      for (S32 unit = 31; unit > 0; unit--)
      {
         if (!(s.unitsMadeActive & (1u << unit)))
            continue;
         activeUnit(unit);
         resetUnit();
         if (unit == s.detailUnit && (s.detailMethod == DetailMapOneUnit || s.detailMethod == DetailMapTwoUnits))
            setDetailScale(1.0f);
         // resetUnit leaves the RGB scale alone, and a doubling left behind would brighten later
         // draws that combine on this unit.
         glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 1.0f);
      }
      activeUnit(0);
      // The loop stops above unit 0, so unit 0's own detail matrix and scale are restored here.
      if (s.detailMethod == DetailMapTwoUnits)
      {
         setDetailScale(1.0f);
         glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 1.0f);
      }
   }
   // The remembered scale must follow the matrix, or the next material with the old scale would
   // skip loading it.
   s.detailScale = 1.0f;
   resetUnit();
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_NORMAL_ARRAY);
   glDisable(GL_CULL_FACE);
   glFrontFace(GL_CCW);
   glDisable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDepthMask(GL_TRUE);
   restoreLighting();
   s.materialWord = UnsetMaterialWord;
   s.lastAlpha = -1.0f;
   // Cleared last, since the activeUnit calls above mark the units again.
   s.unitsMadeActive = 0;
}

// ---- the material switch ----

void TSMeshRender::bindTextureOn(S32 unit, TextureObject* texture)
{
   activeUnit(unit);
   glBindTexture(GL_TEXTURE_2D, glNameOf(texture));
}

void TSMeshRender::bindMaterialMap(S32 unit, TSMaterialList* materials, S32 map)
{
   activeUnit(unit);
   // Maps are indices into the same material list. A negative or out-of-range index disables the
   // unit, which then hands the previous unit's colour on unchanged.
   if (map < 0 || !materials || U32(map) >= materials->size())
   {
      glDisable(GL_TEXTURE_2D);
      return;
   }
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, glNameOf(materials->getMaterial(U32(map))));
}

void TSMeshRender::switchTranslucency(U32 flags, U32 changed)
{
   State& s = smState;
   const bool translucent = (flags & TSMaterialList::Translucent) != 0;
   // Any changed flag sets blending and depth writes afresh, even one that has nothing to do with
   // translucency.
   if (changed)
   {
      if (translucent)
      {
         glEnable(GL_BLEND);
         // A see-through surface must not write depth, or it would hide what is drawn behind it
         // later.
         glDepthMask(GL_FALSE);
      }
      else
      {
         glDisable(GL_BLEND);
         glDepthMask(GL_TRUE);
      }
      // The factor set here reaches GL through alphaProduct: a fog amount of 0.3 draws the faded
      // surface at 0.7. With two-pass fog every translucent material fades this way, because
      // renderFog leaves those out.
      if (s.fogMethod == FogOneUnit)
      {
         // An additive or subtractive surface cannot take the fog colour in: it fades instead.
         if (flags & (TSMaterialList::Additive | TSMaterialList::Subtractive))
         {
            activeUnit(s.fogUnit);
            translucent ? glDisable(GL_TEXTURE_2D) : glEnable(GL_TEXTURE_2D);
            s.fogFactor = translucent ? 1.0f - s.fogAmount : 1.0f;
         }
         else
            s.fogFactor = 1.0f;
      }
      else if (s.fogMethod == FogTwoPass)
         s.fogFactor = translucent ? 1.0f - s.fogAmount : 1.0f;
   }
   // The additive case adds the source, weighted by its alpha, to the frame. The subtractive case
   // scales the frame by one minus the source colour, so a source of 0.25 leaves 75% of it.
   if (changed & (TSMaterialList::Additive | TSMaterialList::Subtractive))
   {
      if (flags & TSMaterialList::Additive)
         glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else if (flags & TSMaterialList::Subtractive)
         glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
      else
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   }
}

// Brings GL to the state of one material word. Textures and flags come first, since they decide
// the fog and environment factors; the alpha is sent after those, and the fixed colour of unlit
// materials comes last because updateAlpha sets white.
void TSMeshRender::selectMaterial(U32 word, TSMaterialList* materials)
{
   State& s = smState;
   // Without a material list every primitive draws untextured.
   if (!materials)
      word |= TSMesh::Primitive::NoMaterial;
   if (word & TSMesh::Primitive::NoMaterial)
   {
      activeUnit(baseTextureUnit());
      glDisable(GL_TEXTURE_2D);
      // A faded or see-through shape blends its untextured primitives too.
      if (s.alwaysAlpha || smFade < 1.0f || s.visibility < 1.0f)
      {
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      else
         glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      s.materialWord = word;
      updateAlpha();
      return;
   }
   activeUnit(baseTextureUnit());
   // The untextured branch above disabled this unit, so leaving it must enable texturing again.
   if (s.materialWord & TSMesh::Primitive::NoMaterial)
      glEnable(GL_TEXTURE_2D);

   const U32 m = word & TSMesh::Primitive::MaterialMask;
   const bool known = materials && m < materials->size();
   // An index past the list draws as a plain opaque material with texture name 0.
   U32 flags = known ? materials->getFlags(m) : 0;
   if (s.alwaysAlpha || smFade < 1.0f || s.visibility < 1.0f)
      flags |= TSMaterialList::Translucent;
   // The exclusive or leaves the flags that differ: going from 0001 to 0101 in binary gives 0100,
   // and only switches that test that bit react to it.
   const U32 changed = flags ^ s.materialFlags;
   s.materialFlags = flags;
   s.materialWord = word;

   TextureObject* base = known ? materials->getMaterial(m).getObject() : nullptr;
   // Tested after fading was folded into the flags, so a shape that is fading shows its own
   // textures and not the override.
   const bool overridden = s.useOverrideTexture && s.overrideTexture && !(flags & TSMaterialList::Translucent);
   if (overridden)
      base = s.overrideTexture;
   if (s.environmentMethod == EnvironmentMapThreeUnits)
   {
      // A material that never takes the environment map turns the reflectance and map units off:
      // the lit colour reaches the base texture as it would without the chain.
      const bool neverMapped = !overridden && (flags & TSMaterialList::NeverEnvMap);
      bindTextureOn(s.environmentUnit + 2, base);
      // With no map to bind, the unit is disabled and the alpha goes on to the next unit unscaled.
      bindMaterialMap(s.environmentUnit, materials, known && !neverMapped ? materials->getReflectanceMap(m) : -1);
      activeUnit(s.environmentUnit + 1);
      neverMapped ? glDisable(GL_TEXTURE_2D) : glEnable(GL_TEXTURE_2D);
   }
   else
      bindTextureOn(s.baseUnit, base);

   switchTranslucency(flags, changed);
   if (s.environmentMethod == EnvironmentMapOneUnit && !overridden && (changed & TSMaterialList::NeverEnvMap))
   {
      activeUnit(s.environmentUnit);
      (flags & TSMaterialList::NeverEnvMap) ? glDisable(GL_TEXTURE_2D) : glEnable(GL_TEXTURE_2D);
   }
   const bool selfIlluminating = (flags & TSMaterialList::SelfIlluminating) != 0;
   if (changed & TSMaterialList::SelfIlluminating)
   {
      if (s.detailMethod == DetailMapTwoUnits)
      {
         activeUnit(1);
         // The RGB scale applies only in combine mode, so plain modulation draws a
         // self-illuminating texture without the doubling, and the combine call brings it back.
         if (selfIlluminating)
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
         else
            combine(GL_MODULATE, GL_PREVIOUS_EXT, GL_SRC_COLOR, GL_TEXTURE, GL_SRC_COLOR, GL_PREVIOUS_EXT,
                    GL_SRC_COLOR, GL_MODULATE, GL_PREVIOUS_EXT, GL_TEXTURE);
      }
      if (selfIlluminating || !s.lightingOn)
         glDisable(GL_LIGHTING);
      else
         glEnable(GL_LIGHTING);
   }

   // Wrap modes of the base texture, bound last on its unit.
   activeUnit(s.environmentMethod == EnvironmentMapThreeUnits ? s.environmentUnit + 2 : s.baseUnit);
   // Wrap modes belong to the texture object and not to the unit, so they stay with this texture
   // when it is bound elsewhere.
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & TSMaterialList::S_Wrap) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & TSMaterialList::T_Wrap) ? GL_REPEAT : GL_CLAMP_TO_EDGE);

   if (s.detailMethod == DetailMapOneUnit || s.detailMethod == DetailMapTwoUnits)
   {
      bindMaterialMap(s.detailUnit, materials, known ? materials->getDetailMap(m) : -1);
      const F32 scale = known ? materials->getDetailScale(m) : 1.0f;
      // bindMaterialMap has left the detail unit active, which setDetailScale depends on. The
      // tolerance saves reloading the matrix for materials of equal scale.
      if (mFabs(scale - s.detailScale) > 0.001f)
      {
         setDetailScale(scale);
         s.detailScale = scale;
      }
   }
   if (s.lightMapMethod == LightMapOneUnit)
      bindMaterialMap(s.lightMapUnit, materials, known ? materials->getLightMap(m) : -1);
   activeUnit(s.baseUnit);

   // The amount is the share of the lit colour that stays, hence 1 for a material that never
   // reflects. A reflection amount of 0.5 with an environment alpha of 0.8 gives 0.4.
   s.environmentAmount = (flags & TSMaterialList::NeverEnvMap)
                            ? 1.0f
                            : (known ? materials->getReflectionAmount(m) : 1.0f) * s.environmentAlpha;
   updateAlpha();

   if (s.alwaysAlpha && s.alwaysAlphaValue < 1.0f && combineUsable())
   {
      // The shape's own alpha replaces the texture's: the whole shape fades evenly.
      glEnable(GL_BLEND);
      if (flags & TSMaterialList::Translucent)
         glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      const GLfloat constant[4] = {1.0f, 1.0f, 1.0f, s.alwaysAlphaValue};
      // On the unit of the base texture: at the top of the environment chain it modulates what
      // the chain made, else the lit colour.
      const S32 unit = baseTextureUnit();
      activeUnit(unit);
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
      const GLint lit = unit == s.baseUnit ? GL_PRIMARY_COLOR_EXT : GL_PREVIOUS_EXT;
      combine(GL_MODULATE, GL_TEXTURE, GL_SRC_COLOR, lit, GL_SRC_COLOR, lit, GL_SRC_COLOR, GL_REPLACE, GL_CONSTANT_EXT);
      activeUnit(s.baseUnit);
   }
   // Lighting is off in both cases, so the current colour is what gets drawn. It replaces the
   // white from updateAlpha and keeps the alpha last sent.
   if (selfIlluminating && smSelfIlluminationColour)
      glColor4f(smSelfIlluminationColour->red, smSelfIlluminationColour->green, smSelfIlluminationColour->blue,
                s.lastAlpha);
   else if (selfIlluminating || !s.lightingOn)
      glColor4f(0.5f, 0.5f, 0.5f, s.lastAlpha);
}

F32 TSMeshRender::alphaProduct()
{
   const State& s = smState;
   // One alpha carries every kind of fading: visibility 0.5 and environment amount 0.8 with the
   // other factors at 1 give 0.4. A factor that does not apply must be 1, since a 0 anywhere hides
   // the mesh.
   return s.visibility * s.environmentAmount * s.fogFactor * (s.alwaysAlpha ? s.alwaysAlphaValue : 1.0f) * smFade *
          s.fadeFactor;
}

void TSMeshRender::updateAlpha()
{
   State& s = smState;
   const F32 alpha = alphaProduct();
   // The comparison is with the alpha last sent and not the last one computed, so a slow fade in
   // tiny steps still gets through once the steps add up to more than 0.001.
   if (mFabs(alpha - s.lastAlpha) <= 0.001f)
      return;
   s.lastAlpha = alpha;
   setColorAndMaterial(1.0f, 1.0f, 1.0f, alpha);
}

void TSMeshRender::setVisibility(F32 visibility)
{
   State& s = smState;
   s.visibility = visibility;
   // Blending follows at the next material switch: force one.
   s.materialWord = UnsetMaterialWord;
   updateAlpha();
}

// ---- separate passes ----

void TSMeshRender::setupEnvironmentMapPass()
{
   State& s = smState;
   activeUnit(0);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDepthMask(GL_FALSE);
   glEnable(GL_CULL_FACE);
   glFrontFace(GL_CW);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_NORMAL_ARRAY);
   if (multitextureUsable())
   {
      activeUnit(1);
      glEnable(GL_TEXTURE_2D);
      sphereMapGeneration(true);
      glBindTexture(GL_TEXTURE_2D, s.environmentTexture);
      // Replace drops the colour that comes from unit 0. The alpha from unit 0 survives only if
      // the environment texture has no alpha channel of its own.
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      activeUnit(0);
   }
   else
   {
      glBindTexture(GL_TEXTURE_2D, s.environmentTexture);
      sphereMapGeneration(true);
   }
   // The pass changes GL directly, so the remembered material and alpha no longer hold; clearing
   // the alpha makes the next call send a colour.
   s.materialWord = UnsetMaterialWord;
   s.lastAlpha = -1.0f;
   updateAlpha();
}

void TSMeshRender::resetEnvironmentMapPass()
{
   if (multitextureUsable())
   {
      activeUnit(1);
      resetUnit();
      activeUnit(0);
   }
   resetUnit();
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_NORMAL_ARRAY);
   glDisable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDepthMask(GL_TRUE);
   glDisable(GL_CULL_FACE);
   glFrontFace(GL_CCW);
}

void TSMeshRender::restoreLighting()
{
   // setup() and setupDetailMapPass() save into the same slot, so one must be reset before the
   // other begins.
   if (smState.glLightingWasOn)
      glEnable(GL_LIGHTING);
   else
      glDisable(GL_LIGHTING);
}

void TSMeshRender::setupDetailMapPass()
{
   State& s = smState;
   s.glLightingWasOn = glIsEnabled(GL_LIGHTING) != 0;
   activeUnit(0);
   glEnable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   // These factors give twice the product of source and frame: a source of 0.5 over a frame value
   // of 0.4 yields 0.2 + 0.2 and leaves it unchanged.
   glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
   glDepthMask(GL_FALSE);
   glEnable(GL_CULL_FACE);
   glFrontFace(GL_CW);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
   // Blend mode toward grey: the detail fades out as the amount falls.
   const F32 grey = (1.0f - s.detailAmount) * 0.5f;
   const GLfloat color[4] = {grey, grey, grey, 1.0f};
   glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
   glDisable(GL_LIGHTING);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   s.materialWord = UnsetMaterialWord;
   // Expects unit 0's texture matrix to be the identity, as reset() and resetDetailMapPass() leave
   // it, so a material of scale 1 needs no reload.
   s.detailScale = 1.0f;
}

void TSMeshRender::resetDetailMapPass()
{
   const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
   // Zero is GL's default for this constant.
   glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, none);
   setDetailScale(1.0f);
   smState.detailScale = 1.0f;
   resetUnit();
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDepthMask(GL_TRUE);
   glDisable(GL_CULL_FACE);
   glFrontFace(GL_CCW);
   restoreLighting();
}

// The light-map pass runs on the detail pass's state as a whole, including the grey derived from
// detailAmount, so a change there affects both passes.
void TSMeshRender::setupLightMapPass() { setupDetailMapPass(); }

void TSMeshRender::resetLightMapPass() { resetDetailMapPass(); }

// ---- standard meshes ----

bool TSMesh::getDrawArrays(S32 frame, const Point3F** verts, const Point3F** norms)
{
   // A frame past the end, or one without vertices, falls back to frame 0, so a bad index draws
   // the first pose and not nothing.
   const Point3F* frameVerts = getFrameVerts(frame < mNumFrames ? frame : 0);
   if (!frameVerts)
      frameVerts = getFrameVerts(0);
   // Normals run parallel to the vertices of all frames, so the offset of the frame's first vertex
   // finds them too: frame 2 of a 100-vertex mesh starts at 200 in both arrays.
   if (!frameVerts || mNorms.size() < mVerts.size())
      return false;
   *verts = frameVerts;
   *norms = mNorms.address() + (frameVerts - mVerts.address());
   return true;
}

// The frame argument plays no part: skinnedFrame supplies the vertices, and null from it means
// nothing to draw. The base pass, the separate passes and the shadow all fetch their arrays
// through this call, so they work for skinned meshes unchanged.
bool TSSkinMesh::getDrawArrays(S32, const Point3F** verts, const Point3F** norms)
{
   const Point3F* skinned = skinnedFrame();
   if (!skinned)
      return false;
   *verts = skinned;
   *norms = smSkinNorms.address();
   return true;
}

const Point2F* TSMesh::getFrameTVerts(S32 matFrame) const
{
   if (mVertsPerFrame <= 0)
      return nullptr;
   // With 24 vertices per frame and 48 coordinates, frames 0 and 1 exist; frame 2 would need 72
   // and falls back to 0. Null is returned only when not even one frame is present.
   if (matFrame < 0 || U64(matFrame + 1) * U64(mVertsPerFrame) > mTVerts.size())
      matFrame = 0;
   if (U64(mVertsPerFrame) > mTVerts.size())
      return nullptr;
   return mTVerts.address() + U64(matFrame) * U64(mVertsPerFrame);
}

void TSMesh::setupBillboard() const
{
   MatrixF m;
   dglGetModelview(&m);
   if (getFlag(BillboardZAxis))
   {
      // Column 2 is the mesh's Z axis in eye space and is kept as it is; only the other two axes
      // are rebuilt around it.
      Point3F z = m.getColumn(2);
      if (mFabs(z.y) < 0.99f)
      {
         // This vector is perpendicular to z and has no y part: z = (0, 0, 1) gives x = (1, 0, 0)
         // and y = (0, 1, 0). When z lies close to the eye's y axis it shrinks toward zero and
         // cannot be normalised, which is why the other branch starts from y.
         Point3F x(z.z, 0.0f, -z.x);
         x.normalize();
         Point3F y;
         mCross(z, x, &y);
         m.setColumn(0, x);
         m.setColumn(1, y);
      }
      else
      {
         Point3F y(0.0f, z.z, -z.y);
         y.normalize();
         Point3F x;
         mCross(y, z, &x);
         m.setColumn(0, x);
         m.setColumn(1, y);
      }
   }
   else
   {
      // Unit axes line the mesh up with the eye. The translation column is not touched, so the
      // mesh stays in place.
      m.setColumn(0, Point3F(1.0f, 0.0f, 0.0f));
      m.setColumn(1, Point3F(0.0f, 1.0f, 0.0f));
      m.setColumn(2, Point3F(0.0f, 0.0f, 1.0f));
   }
   dglLoadMatrix(m);
   // The replaced columns have lost the object's scale, so it is applied again.
   if (const Point3F* scale = TSMeshRender::state().objectScale)
      glScalef(scale->x, scale->y, scale->z);
}

void TSMesh::render(S32 frame, S32 matFrame, TSMaterialList* materials)
{
   const Point3F* verts = nullptr;
   const Point3F* norms = nullptr;
   // Returns before the matrix push and the enables, so there is nothing to undo when the mesh has
   // nothing to draw.
   if (mVertsPerFrame < 1 || !getDrawArrays(frame, &verts, &norms))
      return;
   TSMeshRender::State& s = TSMeshRender::state();
   const bool billboard = getFlag(Billboard);
   if (billboard)
   {
      glPushMatrix();
      setupBillboard();
   }
   // A scale in the modelview changes the length of the normals, which would distort the lighting.
   glEnable(GL_NORMALIZE);
   glVertexPointer(3, GL_FLOAT, 0, verts);
   glNormalPointer(GL_FLOAT, 0, norms);
   const Point2F* tverts = getFrameTVerts(matFrame);
   TSMeshRender::activeUnit(s.baseUnit);
   glTexCoordPointer(2, GL_FLOAT, 0, tverts);
   if ((s.detailMethod == TSMeshRender::DetailMapOneUnit || s.detailMethod == TSMeshRender::DetailMapTwoUnits) &&
       TSMeshRender::multitextureUsable())
   {
      // The detail texture uses the base coordinates; its finer tiling comes from the unit's
      // texture matrix.
      TSMeshRender::activeUnit(s.detailUnit);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, tverts);
   }
   if (s.environmentMethod == TSMeshRender::EnvironmentMapThreeUnits && TSMeshRender::combineUsable())
   {
      // The reflectance map and the base texture of the environment chain take the base
      // texture's coordinates on their units.
      for (const S32 unit : {s.environmentUnit, s.environmentUnit + 2})
      {
         TSMeshRender::activeUnit(unit);
         glEnableClientState(GL_TEXTURE_COORD_ARRAY);
         glTexCoordPointer(2, GL_FLOAT, 0, tverts);
      }
   }
   if (s.lightMapMethod == TSMeshRender::LightMapOneUnit && TSMeshRender::multitextureUsable())
   {
      TSMeshRender::activeUnit(s.lightMapUnit);
      // Light-map coordinates are used only when the set covers this material frame; otherwise the
      // base coordinates stand in, so the enabled array still has data.
      const bool has = U64(matFrame + 1) * U64(mVertsPerFrame) <= mLightMapTVerts.size() && matFrame >= 0;
      glTexCoordPointer(2, GL_FLOAT, 0, has ? mLightMapTVerts.address() + U64(matFrame) * U64(mVertsPerFrame) : tverts);
   }
   TSMeshRender::activeUnit(s.baseUnit);
   const bool lock = TSMeshRender::lockArraysUsable();
   // Locked after all pointers are set, since GL may process the vertices ahead; the arrays must
   // not change until the unlock.
   if (lock)
      glLockArraysEXT(0, mVertsPerFrame);
   for (const Primitive& p : mPrimitives)
   {
      // The remembered word outlives the mesh, so a following mesh with the same word skips the
      // switch. Words are indices, so the memory must be cleared before drawing with another
      // material list, as setup() does.
      if ((p.matIndex & MaterialCompareMask) != (s.materialWord & MaterialCompareMask))
         TSMeshRender::selectMaterial(p.matIndex, materials);
      drawPrimitive(p, mIndices.address());
   }
   if (lock)
      glUnlockArraysEXT();
   glDisable(GL_NORMALIZE);
   if (billboard)
      glPopMatrix();
}

/// Draws the primitives of every material the pass takes, switching its map at each change.
template <class Takes, class Switch>
static void renderPass(const TSMesh& mesh, TSMaterialList* materials, Takes takes, Switch onSwitch)
{
   // No masked word can equal this value, so the first primitive always goes through the switch.
   U32 current = ~0u;
   bool drawing = false;
   for (const TSMesh::Primitive& p : mesh.mPrimitives)
   {
      const U32 word = p.matIndex & MaterialCompareMask;
      if (word != current)
      {
         current = word;
         const U32 m = word & TSMesh::Primitive::MaterialMask;
         // The range check comes before the callbacks, so they may look up the material without
         // checking again. Primitives without a material are never drawn in a pass.
         drawing = !(word & TSMesh::Primitive::NoMaterial) && materials && m < materials->size() && takes(m);
         if (drawing)
            onSwitch(m);
      }
      if (drawing)
         drawPrimitive(p, mesh.mIndices.address());
   }
}

void TSMesh::renderEnvironmentMap(S32 frame, S32, TSMaterialList* materials)
{
   const Point3F* verts = nullptr;
   const Point3F* norms = nullptr;
   if (mVertsPerFrame < 1 || !getDrawArrays(frame, &verts, &norms))
      return;
   TSMeshRender::State& s = TSMeshRender::state();
   glVertexPointer(3, GL_FLOAT, 0, verts);
   glNormalPointer(GL_FLOAT, 0, norms);
   renderPass(
      *this, materials, [&](U32 m) { return !(materials->getFlags(m) & TSMaterialList::NeverEnvMap); },
      [&](U32 m) {
         // The amount is stored in the shared state because updateAlpha, called after the bind,
         // reads it through alphaProduct.
         s.environmentAmount = materials->getReflectionAmount(m) * s.environmentAlpha;
         const S32 map = materials->getReflectanceMap(m);
         TSMeshRender::activeUnit(0);
         glBindTexture(GL_TEXTURE_2D, map >= 0 && U32(map) < materials->size()
                                         ? glNameOf(materials->getMaterial(U32(map)))
                                         : 0);
         TSMeshRender::updateAlpha();
      });
}

void TSMesh::renderDetailMap(S32 frame, S32 matFrame, TSMaterialList* materials)
{
   const Point3F* verts = nullptr;
   const Point3F* norms = nullptr;
   if (mVertsPerFrame < 1 || !getDrawArrays(frame, &verts, &norms))
      return;
   TSMeshRender::State& s = TSMeshRender::state();
   glVertexPointer(3, GL_FLOAT, 0, verts);
   glNormalPointer(GL_FLOAT, 0, norms);
   glTexCoordPointer(2, GL_FLOAT, 0, getFrameTVerts(matFrame));
   renderPass(
      *this, materials, [&](U32 m) { return materials->getDetailMap(m) >= 0; },
      [&](U32 m) {
         const S32 map = materials->getDetailMap(m);
         // The filter has already rejected negative indices, so only the upper bound is left to
         // check; past it, texture name 0 is bound.
         glBindTexture(GL_TEXTURE_2D, U32(map) < materials->size() ? glNameOf(materials->getMaterial(U32(map))) : 0);
         const F32 scale = materials->getDetailScale(m);
         // The scale is remembered across meshes, so consecutive meshes of equal detail scale load
         // the matrix once.
         if (mFabs(scale - s.detailScale) > 0.001f)
         {
            setDetailScale(scale);
            s.detailScale = scale;
         }
      });
}

void TSMesh::renderLightMap(S32 frame, S32 matFrame, TSMaterialList* materials)
{
   const Point3F* verts = nullptr;
   const Point3F* norms = nullptr;
   // Unlike the base pass there is no fallback to the base coordinates: a mesh without a light-map
   // set for this material frame is not drawn.
   if (mVertsPerFrame < 1 || !getDrawArrays(frame, &verts, &norms) || matFrame < 0 ||
       U64(matFrame + 1) * U64(mVertsPerFrame) > mLightMapTVerts.size())
      return;
   glVertexPointer(3, GL_FLOAT, 0, verts);
   glTexCoordPointer(2, GL_FLOAT, 0, mLightMapTVerts.address() + U64(matFrame) * U64(mVertsPerFrame));
   renderPass(
      *this, materials, [&](U32 m) { return materials->getLightMap(m) >= 0; },
      [&](U32 m) {
         const S32 map = materials->getLightMap(m);
         glBindTexture(GL_TEXTURE_2D, U32(map) < materials->size() ? glNameOf(materials->getMaterial(U32(map))) : 0);
      });
}

void TSMesh::renderFog(S32 frame, TSMaterialList* materials)
{
   const Point3F* verts = nullptr;
   const Point3F* norms = nullptr;
   if (mVertsPerFrame < 1 || !getDrawArrays(frame, &verts, &norms))
      return;
   glVertexPointer(3, GL_FLOAT, 0, verts);
   // Sets neither texture nor colour, so the caller must have prepared the fog state.
   renderPass(
      *this, materials,
      [&](U32 m) { return !(materials->getFlags(m) & (TSMaterialList::Translucent | TSMaterialList::Additive)); },
      [](U32) {});
}

// ---- shadows ----

void TSMesh::renderShadow(S32 frame, const MatrixF& projection, S32 dim, U32* bits, TSMaterialList* materials)
{
   const Point3F* verts = nullptr;
   const Point3F* norms = nullptr;
   if (mVertsPerFrame < 1 || mPrimitives.empty() || dim <= 0 || !getDrawArrays(frame, &verts, &norms))
      return;
   // The first primitive stands for the whole mesh: its material decides whether there is a shadow
   // at all, and its type picks the rasteriser below, so the primitives are expected to be of one
   // kind.
   const U32 firstWord = mPrimitives[0].matIndex;
   if (!(firstWord & Primitive::NoMaterial) && materials &&
       (materials->getFlags(firstWord & Primitive::MaterialMask) & TSMaterialList::Translucent))
      return;
   FrameAllocatorMarker marker;
   // Frame scratch that is given back when the marker goes out of scope, so the points must not be
   // kept past this call.
   Point2I* points = static_cast<Point2I*>(marker.alloc(U32(mVertsPerFrame) * sizeof(Point2I)));
   if (!points)
      return;
   for (S32 i = 0; i < mVertsPerFrame; i++)
   {
      const Point3F& v = verts[i];
      const F32 x = projection(0, 0) * v.x + projection(0, 1) * v.y + projection(0, 2) * v.z + projection(0, 3);
      const F32 y = projection(2, 0) * v.x + projection(2, 1) * v.y + projection(2, 2) * v.z + projection(2, 3);
      // Clamped as floats first: no out-of-range float reaches an integer.
      points[i].x = S32(mClampF(x == x ? x : 0.0f, 0.0f, F32(dim - 1)));
      // A NaN is unequal to itself and becomes 0. With dim 64, a value of 70.2 becomes 63, -3
      // becomes 0 and 12.9 becomes 12, so each point lies inside the mask.
      points[i].y = S32(mClampF(y == y ? y : 0.0f, 0.0f, F32(dim - 1)));
   }
   if ((firstWord & Primitive::TypeMask) == Primitive::Strip)
      BitRender::drawStrips(mPrimitives.address(), S32(mPrimitives.size()), sizeof(Primitive), mIndices.address(),
                            points, dim, bits);
   else
      BitRender::drawTriangles(mPrimitives.address(), S32(mPrimitives.size()), sizeof(Primitive),
                               mIndices.address(), points, dim, bits);
}
