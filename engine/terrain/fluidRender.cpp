// Fluid: drawing the frame's mesh. Through the shader kit's water shader when it has one, else in
// fixed-function passes: with multitexture and the depth maps up to seven (specular colours,
// two surface layers, shore, specular, environment, fog), without them the two surface layers
// over generated coordinates, the environment and the fog.
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/shaderManager.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/fluid.h"

#include <cstddef>

namespace
{
// Draws the frame's fluid mesh through fixed-pipeline GL client arrays. The render entry fixes the
// eye side and the GL state, then lets the quad tree walk fill the static vertex and index
// buffers. Whatever lies in them goes out through one path: the shader pass, the multitexture
// passes when that pass declines, or the single-texture passes without a depth mask or
// multitexture. The passes redraw the same triangles and differ in the vertex member, textures and
// blending they select, so each must set what it needs and undo what would leak into the next.
const GLsizei Stride = sizeof(Fluid::Vertex);

/// The member of the first vertex, as a GL array pointer.
template <class T> const GLvoid* field(const Fluid::Vertex* vertices, T Fluid::Vertex::*member)
{
   // Only an address inside the interleaved vertex is formed here; paired with Stride it lets GL
   // step from one vertex to the next without copying.
   return &(vertices->*member);
}

void bindTexture(const TextureHandle& texture)
{
   glBindTexture(GL_TEXTURE_2D, texture.getGLName());
}

bool useMultitexture()
{
   // The capability alone is not enough: the disable switch forces the single-texture path even on
   // hardware that has the extension.
   return gGLCaps.multitexture && !gGLCaps.disableARBMultitexture;
}

/// The texture matrix of the active unit: the drift, optionally after a turn of 30 degrees.
void setTextureDrift(F32 x, F32 y, bool turned)
{
   glMatrixMode(GL_TEXTURE);
   glLoadIdentity();
   // GL multiplies on the right, so the coordinate is drifted first and then turned. A drift of
   // (1, 0) therefore moves the turned layer along about (0.87, 0.5).
   if (turned)
      glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
   glTranslatef(x, y, 0.0f);
   // Callers expect the modelview matrix to be current again, here and in resetTextureMatrix.
   glMatrixMode(GL_MODELVIEW);
}

void resetTextureMatrix()
{
   glMatrixMode(GL_TEXTURE);
   glLoadIdentity();
   glMatrixMode(GL_MODELVIEW);
}
} // namespace

// Both arguments are kept in members because drawMesh may run from inside the tree walk and reads
// them there. The side found by setupEye also goes back to the caller through submerged.
void Fluid::render(bool& submerged, bool allowShader)
{
   beginFrame();
   // The eye first: the culling side depends on it, and a mesh that fills is drawn at once.
   mRenderSubmerged = submerged = setupEye();
   mRenderAllowShader = allowShader;
   mDrawing = true;

   // Water is still tested against the depth buffer but leaves no depth of its own, so repeated
   // passes over the same triangles do not hide one another, nor does the surface hide things
   // drawn later behind it.
   glDepthMask(GL_FALSE);
   glEnable(GL_CULL_FACE);
   // The triangles face up: from below the surface the other side shows.
   glCullFace(mRenderSubmerged ? GL_FRONT : GL_BACK);

   walkQuadTree();
   // Draws what remains in the buffers after the walk; with nothing left it returns at once.
   drawMesh();
   mDrawing = false;

   // Hands the caller back-face culling switched off, depth writes on, blending off and the arrays
   // of the current client unit disabled, whichever path ran.
   glCullFace(GL_BACK);
   glDisable(GL_CULL_FACE);
   glDepthMask(GL_TRUE);
   glDisable(GL_BLEND);
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_COLOR_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void Fluid::drawMesh()
{
   if (smIndexCount == 0)
      return;
   if (mWireFrame)
      drawWireFrame();
   if (mDepthMask && useMultitexture())
   {
      // False means the shader pass drew no water triangles, so the fixed-function passes must
      // still do it.
      if (drawShaderPass())
         return;
      drawMultiTexturePasses();
   }
   else
      drawSingleTexturePasses();
}

void Fluid::drawTriangles()
{
   // Indices are 16 bits wide, so one mesh can address at most 65536 vertices. The arrays must
   // already point at smVertices.
   glDrawElements(GL_TRIANGLES, GLsizei(smIndexCount), GL_UNSIGNED_SHORT, smIndices.address());
}

void Fluid::setArrays(bool secondUnit)
{
   const Vertex* v = smVertices.address();
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, Stride, field(v, &Vertex::position));
   // Unit 1 takes the depth map coordinates, which stay the same through all the passes that use
   // them. Client unit 0 is selected again at the end so that later pointers land there.
   if (secondUnit)
   {
      glClientActiveTextureARB(GL_TEXTURE1_ARB);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, Stride, field(v, &Vertex::depthCoord));
      glClientActiveTextureARB(GL_TEXTURE0_ARB);
   }
   // Unit 0 is enabled without a pointer: the caller has to set one before drawing, as each pass
   // reads a different member.
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void Fluid::drawWireFrame()
{
   glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, Stride, field(smVertices.address(), &Vertex::position));
   glDisable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   // The first draw ignores depth and shows the whole grid in half-transparent grey, hidden parts
   // included. The second, with the test back on, paints the visible lines yellow over it.
   glDisable(GL_DEPTH_TEST);
   glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
   drawTriangles();
   glEnable(GL_DEPTH_TEST);
   glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
   drawTriangles();
   // Back to filled triangles, or the water passes that follow would come out as lines too.
   glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

bool Fluid::drawShaderPass()
{
   // Leaves before touching any GL state, so the fallback starts from what render set up.
   if (!mRenderAllowShader || mReflection.getReflectionSize() <= 1)
      return false;
   const Vertex* v = smVertices.address();
   mReflection.drawRefractionMask(v, smIndices.address(), U32(Stride), smIndexCount);
   if (mReflection.getReflectionSize() <= 1 || !mReflection.setupShader(mRenderSubmerged, false))
      return false;

   const bool refract = mReflection.getRefraction();
   // The screen is copied before this mesh is drawn, so the copy holds the scene without it.
   if (refract)
      ShaderKitRenderState::copyScreen();
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, Stride, field(v, &Vertex::position));
   mReflection.bindTexture(0);
   glClientActiveTextureARB(GL_TEXTURE0_ARB);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, Stride, field(v, &Vertex::surface));
   // With refraction the shader has the screen copy on unit 4 and the result is written opaque;
   // without it the water is blended over the frame buffer.
   if (!refract)
   {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   }
   glActiveTextureARB(GL_TEXTURE1_ARB);
   bindTexture(mTextures[NormalMapTexture]);
   glActiveTextureARB(GL_TEXTURE2_ARB);
   bindTexture(mTextures[ShoreMapTexture]);
   // The active unit and the client active unit are separate selectors: the first steers texture
   // binding, the second the coordinate arrays. Only units 0 and 2 get coordinates of their own.
   glClientActiveTextureARB(GL_TEXTURE2_ARB);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, Stride, field(v, &Vertex::depthCoord));
   glActiveTextureARB(GL_TEXTURE3_ARB);
   bindTexture(mTextures[SurfaceTexture]);
   ShaderKitRenderState::bindScreenCopy(4);
   glActiveTextureARB(GL_TEXTURE0_ARB);
   glEnableClientState(GL_COLOR_ARRAY);
   glColorPointer(4, GL_FLOAT, Stride, field(v, &Vertex::fogColor));

   Point3F light(0.5f, 0.5f, -0.5f);
   if (gClientSceneGraph && gClientSceneGraph->getLightManager().hasSpecialLight(0))
      light = gClientSceneGraph->getLightManager().getSpecialLight(0)->direction;
   // A zero direction is passed on as it is, since normalizing it would divide by zero. The
   // default becomes about (0.58, 0.58, -0.58).
   if (light.lenSquared() > 0.0f)
      light.normalize();
   // The water shader bound by setupShader takes the fluid's own values.
   if (ShaderManager* shaders = gShaderManager)
   {
      shaders->setParameter3f("EyePos", mEye.x, mEye.y, mEye.z);
      shaders->setParameter2f("BaseDrift", mDriftX, mDriftY);
      shaders->setParameter1f("SurfaceParallax", mSurfaceParallax);
      shaders->setParameter4f("SpecularColor", mSpecularColor.red, mSpecularColor.green, mSpecularColor.blue,
                              mSpecularColor.alpha);
      shaders->setParameter1f("SpecularPower", mSpecularPower);
      shaders->setParameter3f("LightDirection", light.x, light.y, light.z);
   }
   drawTriangles();
   if (gShaderManager)
      gShaderManager->unbindShader();

   // The coordinate array of unit 2 has to be switched off here, because render's own cleanup
   // reaches only the current client unit.
   glClientActiveTextureARB(GL_TEXTURE2_ARB);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glClientActiveTextureARB(GL_TEXTURE0_ARB);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisableClientState(GL_COLOR_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   return true;
}

void Fluid::drawMultiTexturePasses()
{
   // The depth maps give the alpha here.
   const F32 opacity = 1.0f;
   const Vertex* v = smVertices.address();
   // Has to come before the highlight pass, which reads Vertex::specular.
   calcSpecular();
   setArrays(true);
   glEnable(GL_BLEND);

   glActiveTextureARB(GL_TEXTURE1_ARB);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   // Swaps the map on unit 1 and returns to unit 0, so that the surface textures and texture
   // matrices set afterwards apply to unit 0.
   const auto depthMap = [](const TextureHandle& map) {
      glActiveTextureARB(GL_TEXTURE1_ARB);
      bindTexture(map);
      glActiveTextureARB(GL_TEXTURE0_ARB);
   };
   glActiveTextureARB(GL_TEXTURE0_ARB);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

   // Two surface layers, the second turned and drifting by the parallax.
   glDisableClientState(GL_COLOR_ARRAY);
   glColor4f(1.0f, 1.0f, 1.0f, opacity);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glTexCoordPointer(2, GL_FLOAT, Stride, field(v, &Vertex::surface));
   bindTexture(mTextures[SurfaceTexture]);
   depthMap(mTextures[ShoreMapTexture]);
   setTextureDrift(mDriftX, mDriftY, false);
   drawTriangles();
   setTextureDrift(mSurfaceParallax * mDriftX, mSurfaceParallax * mDriftY, true);
   drawTriangles();

   // The shore, faded out over deep water.
   glTexCoordPointer(2, GL_FLOAT, Stride, field(v, &Vertex::shore));
   bindTexture(mTextures[ShoreTexture]);
   depthMap(mTextures[ShoreFadeMapTexture]);
   setTextureDrift(mDriftX, mDriftY, false);
   drawTriangles();

   // The highlight, added.
   glEnableClientState(GL_COLOR_ARRAY);
   glColorPointer(4, GL_FLOAT, Stride, field(v, &Vertex::specular));
   glTexCoordPointer(2, GL_FLOAT, Stride, field(v, &Vertex::surface));
   glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   bindTexture(mTextures[SpecularMaskTexture]);
   depthMap(mTextures[ShoreMapTexture]);
   glMatrixMode(GL_TEXTURE);
   glLoadIdentity();
   glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
   // Coordinates shrink to a fifth before the turn, so the mask repeats five times wider than its
   // coordinates alone would give.
   glScalef(0.2f, 0.2f, 0.2f);
   glMatrixMode(GL_MODELVIEW);
   drawTriangles();
   // The environment coordinates must go through unshifted, without the highlight's turn and
   // scale.
   resetTextureMatrix();

   // The environment, added.
   if (mEnvIntensity > 0.0f)
   {
      glColorPointer(4, GL_FLOAT, Stride, field(v, &Vertex::color));
      glTexCoordPointer(2, GL_FLOAT, Stride, field(v, &Vertex::envCoord));
      bindTexture(mTextures[mRenderSubmerged ? EnvMapUnderTexture : EnvMapOverTexture]);
      drawTriangles();
   }

   // The fog over it all.
   glDisable(GL_TEXTURE_2D);
   glColorPointer(4, GL_FLOAT, Stride, field(v, &Vertex::fogColor));
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   drawTriangles();

   // Unit 1 would otherwise go on modulating whatever is drawn next.
   glActiveTextureARB(GL_TEXTURE1_ARB);
   glDisable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glActiveTextureARB(GL_TEXTURE0_ARB);
   glClientActiveTextureARB(GL_TEXTURE1_ARB);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glClientActiveTextureARB(GL_TEXTURE0_ARB);
   glDisableClientState(GL_COLOR_ARRAY);
}

void Fluid::drawSingleTexturePasses()
{
   const Vertex* v = smVertices.address();
   glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, Stride, field(v, &Vertex::position));
   glDisableClientState(GL_COLOR_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glEnable(GL_BLEND);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

   // The surface repeats every six squares, twice: the second layer turned and drifting by the
   // parallax.
   const F32 scale = 1.0f / (6.0f * F32(mSquareSize));
   const GLfloat sPlane[4] = {scale, 0.0f, 0.0f, 0.0f};
   const GLfloat tPlane[4] = {0.0f, scale, 0.0f, 0.0f};
   // Coordinates come from the object-space x and y of each vertex, so the surface layers need no
   // coordinate array.
   glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
   glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
   glTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane);
   glTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane);
   glEnable(GL_TEXTURE_GEN_S);
   glEnable(GL_TEXTURE_GEN_T);
   // There is no depth map to shape the alpha here, so the whole surface has the one opacity.
   glColor4f(1.0f, 1.0f, 1.0f, mOpacity);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   bindTexture(mTextures[SurfaceTexture]);
   glMatrixMode(GL_TEXTURE);
   glLoadIdentity();
   glTranslatef(mDriftX, mDriftY, 0.0f);
   glMatrixMode(GL_MODELVIEW);
   drawTriangles();
   glMatrixMode(GL_TEXTURE);
   // The matrix is not reset first: the turn and the second drift are multiplied onto the first
   // layer's drift.
   glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
   glTranslatef(mSurfaceParallax * mDriftX, mSurfaceParallax * mDriftY, 0.0f);
   glMatrixMode(GL_MODELVIEW);
   drawTriangles();
   resetTextureMatrix();
   // Generated coordinates take precedence over the array, so they must be off before envCoord is
   // used.
   glDisable(GL_TEXTURE_GEN_S);
   glDisable(GL_TEXTURE_GEN_T);

   // The environment, added.
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, Stride, field(v, &Vertex::envCoord));
   // The intensity acts as the source alpha, scaling how much is added; at zero the pass adds
   // nothing.
   glColor4f(1.0f, 1.0f, 1.0f, mEnvIntensity);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   bindTexture(mTextures[mRenderSubmerged ? EnvMapUnderTexture : EnvMapOverTexture]);
   drawTriangles();
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);

   // The fog over it all.
   glDisable(GL_TEXTURE_2D);
   glEnableClientState(GL_COLOR_ARRAY);
   glColorPointer(4, GL_FLOAT, Stride, field(v, &Vertex::fogColor));
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   drawTriangles();
   glDisableClientState(GL_COLOR_ARRAY);
}
