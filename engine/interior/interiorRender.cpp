// Interior rendering: one detail level drawn from its render list. The base pass draws whole
// batches from the shader kit's vertex buffer (one 64-byte vertex per winding entry), its
// strips turned into 16-bit triangle indices in the kit's index buffer, one draw call per run of
// surfaces that share base texture and light map (a batch holds at most 4095 indices). The fog
// pass draws the same strips over the point records and the frame's fog coordinates in client
// memory; the environment-map and dynamic-light passes are immediate-mode strips over their
// short lists. Without buffer objects the same vertices are drawn from client memory.
//
// Texture units: the light map on unit 0 (replacing), the base texture on unit 1 combined with
// it at twice the product; the material's faded detail texture (or the neutral grey) on unit 2,
// again at twice the product, while the light manager's detail maps are in use. Without
// multitexturing the base texture alone is drawn on unit 0.
// While the shader kit's material path draws (see LFInterior) the base pass binds each surface
// group's material instead, fog included, and the passes of the fixed-function units are left
// out.
// Every pass leaves blending and polygon offset off, depth writes on, GL_REPLACE on unit 0 and
// the blend function (one, zero); the instance's render restores the rest.
#include "interior/interior.h"

#include "Lumenforge/lfInterior.h"
#include "Lumenforge/vertexBufferObject.h"
#include "console/console.h"
#include "constructor/constructorSimpleMesh.h"
#include "dgl/dgl.h"
#include "dgl/materialList.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"

#include <cstdint>

namespace
{
const U32 NoTexture = 0xFFFFFFFF;
/// Byte offsets in a vertex of the kit's buffer.
const uintptr_t BaseCoordOffset = 8;
const uintptr_t PositionOffset = 16;
const uintptr_t NormalOffset = 52; ///< the surface normal the GL-lit pass reads
static_assert(offsetof(LFInterior::Vertex, position) == PositionOffset, "positions at byte 16");
static_assert(offsetof(LFInterior::Vertex, normal) == NormalOffset, "the normal closes the vertex");

bool multitextureUsable()
{
   return gGLCaps.multitexture && !gGLCaps.disableARBMultitexture;
}

void activeUnit(U32 unit)
{
   if (multitextureUsable())
      glActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

/// 2D texturing on both units, unit 1 (when multitexturing is usable) multiplying by what unit 0
/// gives; unit 0 active.
void enableCombinedUnits(bool multi)
{
   if (multi)
   {
      activeUnit(1);
      glEnable(GL_TEXTURE_2D);
      LightManager::setupTextureCombine();
   }
   activeUnit(0);
   glEnable(GL_TEXTURE_2D);
}

/// The reverse of enableCombinedUnits: unit 1's combine reset and its texturing off, unit 0
/// active and back to GL_REPLACE.
void disableCombinedUnits(bool multi)
{
   if (multi)
   {
      activeUnit(1);
      LightManager::resetTextureCombine();
      glDisable(GL_TEXTURE_2D);
   }
   activeUnit(0);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

void clientUnit(U32 unit)
{
   if (multitextureUsable())
      glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

/// The detail unit: the base texture's coordinates, the detail texture times what units 0 and 1
/// give, doubled, so that its neutral grey (127) leaves the picture as it was.
const U32 DetailUnit = 2;

void enableDetailUnit(const void* baseCoords)
{
   clientUnit(DetailUnit);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, sizeof(LFInterior::Vertex), baseCoords);
   clientUnit(0);
   activeUnit(DetailUnit);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
   glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
   activeUnit(0);
}

/// The reverse of enableDetailUnit; unit 0 active.
void disableDetailUnit()
{
   clientUnit(DetailUnit);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   clientUnit(0);
   activeUnit(DetailUnit);
   glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glBindTexture(GL_TEXTURE_2D, 0);
   glDisable(GL_TEXTURE_2D);
   activeUnit(0);
}

/// The shader kit's buffer bindings; nothing while the kit is down (the interior's vertices are
/// in client memory then).
void bindVertexBuffer(VertexBufferObject* buffer)
{
   if (gVBOManager)
      gVBOManager->bindVertexBuffer(buffer);
}

void bindIndexBuffer(VertexBufferObject* buffer)
{
   if (gVBOManager)
      gVBOManager->bindIndexBuffer(buffer);
}

/// Indices of the batch while buffer objects are missing.
U16 sClientIndices[Interior::BatchIndexRoom];

/// A batch of triangle indices, collected in the interior's index buffer (or in client memory)
/// and drawn with the textures bound while it was collected.
class IndexBatch
{
public:
   explicit IndexBatch(VertexBufferObject* buffer) : mBuffer(buffer) { open(); }
   /// The last batch is drawn; the index buffer is left unmapped.
   ~IndexBatch() { draw(); }

   /// Appends a surface's strip, drawing what was collected first when it would not fit.
   void append(U32 first, U32 count)
   {
      if (count <= 2)
         return;
      if (mCount + 3 * (count - 2) >= Interior::BatchIndexRoom)
         flush();
      mCount = U32(Interior::stripToTriangleList(mStart + mCount, first, count) - mStart);
   }

   /// Draws what was collected and starts a new batch.
   void flush()
   {
      draw();
      open();
   }

private:
   void open()
   {
      U16* mapped = mBuffer ? static_cast<U16*>(mBuffer->map()) : nullptr;
      if (!mapped)
         mBuffer = nullptr;
      bindIndexBuffer(mBuffer);
      mStart = mapped ? mapped : sClientIndices;
   }

   void draw()
   {
      // Unmapping leaves no index buffer bound.
      if (mBuffer)
      {
         mBuffer->unmap();
         bindIndexBuffer(mBuffer);
      }
      if (mCount)
      {
         // A bound index buffer takes an offset; client memory a pointer.
         glDrawElements(GL_TRIANGLES, GLsizei(mCount), GL_UNSIGNED_SHORT, mBuffer ? nullptr : sClientIndices);
         mCount = 0;
      }
   }

   VertexBufferObject* mBuffer;
   U16* mStart = nullptr;
   U32 mCount = 0;
};

void bindTexture(U32 name)
{
   glBindTexture(GL_TEXTURE_2D, name);
}
} // namespace

const void* Interior::arrayAt(uintptr_t offset) const
{
   const U8* base = mShaderData->getArrayBase();
   return base ? static_cast<const void*>(base + offset) : reinterpret_cast<const void*>(offset);
}

U16* Interior::stripToTriangleList(U16* at, U32 first, U32 count)
{
   for (U32 i = 2; i < count; i++)
   {
      const U32 b = first + i;
      // Odd triangles swap their first two vertices to keep the strip's winding.
      *at++ = U16(i & 1 ? b - 1 : b - 2);
      *at++ = U16(i & 1 ? b - 2 : b - 1);
      *at++ = U16(b);
   }
   return at;
}

void Interior::setCameraPosition(const Point3F& objectSpaceCamera)
{
   smRenderState.cameraPosition = objectSpaceCamera;
}

void Interior::beginFogState(SceneState*) {}

void Interior::endFogState() {}

void Interior::setFogColor(const ColorF& color)
{
   smRenderState.fogColor = color;
}

// ---- Vertex data ----------------------------------------------------------------------------------

bool Interior::ensureVertexData()
{
   if (mShaderData->getVertexCount())
      return true;
   if (mWindings.empty())
      return false;
   Vector<LFInterior::Vertex> vertices;
   vertices.setSize(mWindings.size());
   for (U32 s = 0; s < mSurfaces.size(); s++)
   {
      const Surface& surface = mSurfaces[s];
      const TexGenPlanes& base = mTexGens[surface.texGenIndex];
      const TexGenPlanes& lightMap = mLightMapTexGens[s];
      const PlaneF plane = getFlippedPlane(surface.planeIndex);
      // A surface of fewer than three entries draws nothing; its frame is the plane's.
      LFInterior::SurfaceFrame frame;
      frame.faceNormal = plane;
      frame.tangent = frame.binormal = Point3F(0, 0, 1);
      frame.normal = plane;
      if (surface.windingCount >= 3)
      {
         const Point3F corners[3] = {mPoints[mWindings[surface.windingStart]].point,
                                     mPoints[mWindings[surface.windingStart + 1]].point,
                                     mPoints[mWindings[surface.windingStart + 2]].point};
         frame = LFInterior::computeSurfaceFrame(plane, corners, base.planeX, base.planeY);
      }
      for (U32 w = 0; w < surface.windingCount; w++)
      {
         LFInterior::Vertex& v = vertices[surface.windingStart + w];
         const Point3F& p = mPoints[mWindings[surface.windingStart + w]].point;
         v.lightMapCoord.set(lightMap.planeX.distToPlane(p), lightMap.planeY.distToPlane(p));
         v.baseCoord.set(base.planeX.distToPlane(p), base.planeY.distToPlane(p));
         v.position = p;
         v.tangent = frame.tangent;
         v.binormal = frame.binormal;
         v.normal = frame.normal;
      }
   }
   // Without buffer objects the kit keeps the vertices in client memory.
   mShaderData->buildVertexData(vertices.address(), vertices.size());
   return true;
}

// ---- The light-mapped pass ------------------------------------------------------------------------

void Interior::drawLightMapped(bool alarm, MaterialList* materials, S32 instanceHandle, const Vector<ColorI>&,
                               const Vector<ColorI>&)
{
   RenderState& rs = smRenderState;
   if (!ensureVertexData())
      return;
   if (!materials)
      materials = mMaterialList;
   const bool multi = multitextureUsable();
   glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
   const Vector<U32>& lightMaps = alarm ? mAlarmLMapIndices : mNormalLMapIndices;

   TextureHandle fog;
   const bool fogged = rs.fogActive && rs.fogCoords;
   if (fogged && gClientSceneGraph)
      gClientSceneGraph->getFogTexture(fog);
   mShaderData->beginRender(fogged, rs.fogCoords, mWindings.address(), fog.getGLName(), rs.cameraPosition);
   const bool kitMaterials = mShaderData->drawsMaterials();
   if (kitMaterials)
   {
      // The programs read the fog colour from the GL state.
      glFogfv(GL_FOG_COLOR, &rs.fogColor.red);
   }
   else
   {
      if (!multi)
      {
         // The base texture takes unit 0's coordinates when it is the only texture.
         glTexCoordPointer(2, GL_FLOAT, sizeof(LFInterior::Vertex), arrayAt(BaseCoordOffset));
      }
      // The fixed-function units: the light map replaces, the base texture multiplies it by two.
      enableCombinedUnits(multi);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, multi ? GL_REPLACE : GL_MODULATE);
   }
   // The detail textures exist only where the light manager finds four units and combining.
   const bool detailed = !kitMaterials && multi && mDetailMapping.getNeutralTexture().getGLName() != 0;
   if (detailed)
      enableDetailUnit(arrayAt(BaseCoordOffset));
   glColor4f(1, 1, 1, 1);

   {
      IndexBatch batch(mShaderData->getIndexBuffer());
      U32 lastBase = NoTexture, lastLightMap = NoTexture;
      for (U32 i = 0; i < rs.surfaceCount; i++)
      {
         const Surface& surface = mSurfaces[rs.surfaces[i]];
         const U32 baseName =
            surface.textureIndex < materials->size() ? materials->getMaterial(surface.textureIndex).getGLName() : 0;
         if (baseName != lastBase)
         {
            batch.flush();
            lastBase = baseName;
            if (kitMaterials)
               mShaderData->bindMaterial(surface.textureIndex);
            else
            {
               activeUnit(multi ? 1 : 0);
               bindTexture(baseName);
            }
            if (detailed)
            {
               const TextureHandle* detail = mDetailMapping.getDetailTexture(surface.textureIndex);
               activeUnit(DetailUnit);
               bindTexture((detail ? *detail : mDetailMapping.getNeutralTexture()).getGLName());
            }
            activeUnit(0);
         }
         const U32 lightMap = lightMaps[rs.surfaces[i]];
         if (multi && lightMap != lastLightMap)
         {
            batch.flush();
            activeUnit(0);
            bindTexture(gInteriorLMManager.lightMapTexture(mLightMapHandle, instanceHandle, lightMap).getGLName());
            lastLightMap = lightMap;
         }
         batch.append(surface.windingStart, surface.windingCount);
      }
   }
   if (detailed)
      disableDetailUnit();
   bindVertexBuffer(nullptr);
   bindIndexBuffer(nullptr);
   fog.unlock();
   if (mShaderData->endRender())
   {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      return;
   }
   if (fogged)
      drawFogPass();

   // Client arrays off.
   if (multi)
   {
      clientUnit(1);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   }
   clientUnit(0);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   if (multi)
   {
      activeUnit(1);
      LightManager::resetTextureCombine();
   }
   activeUnit(0);

   if (InteriorInstance::smShowEnvironmentMaps && rs.envMapSurfaceCount && multi)
      drawEnvironmentMapPass();
   glDisable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void Interior::drawFogPass()
{
   RenderState& rs = smRenderState;
   const bool multi = multitextureUsable();
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, sizeof(PointRecord), mPoints.address());
   if (multi)
   {
      clientUnit(1);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   }
   clientUnit(0);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, sizeof(Point2F), rs.fogCoords);
   if (multi)
   {
      activeUnit(1);
      glDisable(GL_TEXTURE_2D);
   }
   activeUnit(0);

   TextureHandle fog;
   if (gClientSceneGraph)
      gClientSceneGraph->getFogTexture(fog);
   bindTexture(fog.getGLName());
   fog.unlock();
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glColor4f(rs.fogColor.red, rs.fogColor.green, rs.fogColor.blue, 1);

   const bool lock = gGLCaps.compiledVertexArray && !gGLCaps.disableEXTCompiledVertexArray;
   if (lock)
      glLockArraysEXT(0, GLsizei(mPoints.size()));
   for (U32 i = 0; i < rs.surfaceCount; i++)
   {
      const Surface& surface = mSurfaces[rs.surfaces[i]];
      glDrawElements(GL_TRIANGLE_STRIP, GLsizei(surface.windingCount), GL_UNSIGNED_INT,
                     mWindings.address() + surface.windingStart);
   }
   if (lock)
      glUnlockArraysEXT();
   if (multi)
   {
      activeUnit(1);
      glEnable(GL_TEXTURE_2D);
      activeUnit(0);
   }
}

void Interior::drawEnvironmentMapPass()
{
   RenderState& rs = smRenderState;
   activeUnit(0);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   activeUnit(1);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   activeUnit(0);
   U32 lastBase = NoTexture, lastEnvironment = NoTexture;
   for (U32 i = 0; i < rs.envMapSurfaceCount; i++)
   {
      const Surface& surface = mSurfaces[rs.envMapSurfaces[i]];
      const U32 material = surface.textureIndex;
      const U32 baseName = mMaterialList->getMaterial(material).getGLName();
      if (baseName != lastBase)
      {
         bindTexture(baseName);
         lastBase = baseName;
      }
      const U32 environmentName = mEnvironmentMaps[material].getGLName();
      if (environmentName != lastEnvironment)
      {
         activeUnit(1);
         bindTexture(environmentName);
         activeUnit(0);
         lastEnvironment = environmentName;
      }
      const Point3F n = getFlippedPlane(surface.planeIndex);
      const F32 factor = mEnvironmentMapFactors[material];
      const TexGenPlanes& texGen = mTexGens[surface.texGenIndex];
      glBegin(GL_TRIANGLE_STRIP);
      for (U32 w = 0; w < surface.windingCount; w++)
      {
         const Point3F& p = mPoints[mWindings[surface.windingStart + w]].point;
         glColor4f(1, 1, 1, factor);
         glMultiTexCoord2fARB(GL_TEXTURE0_ARB, texGen.planeX.distToPlane(p), texGen.planeY.distToPlane(p));
         // The reflected view ray, as sphere-map coordinates.
         const Point3F v = p - rs.cameraPosition;
         const Point3F r = v - n * (2.0f * mDot(v, n));
         const F32 m = 2.0f * mSqrt(r.x * r.x + r.y * r.y + (r.z + 1.0f) * (r.z + 1.0f));
         const F32 s = m < 1e-6f ? 0.5f : r.x / m + 0.5f;
         const F32 t = m < 1e-6f ? 0.5f : r.y / m + 0.5f;
         glMultiTexCoord2fARB(GL_TEXTURE1_ARB, s, t);
         glVertex3fv(&p.x);
      }
      glEnd();
   }
   activeUnit(1);
   glDisable(GL_TEXTURE_2D);
   activeUnit(0);
}

// ---- GL lighting --------------------------------------------------------------------------------

void Interior::drawGLLit()
{
   if (!ensureVertexData())
      return;
   glEnable(GL_LIGHTING);
   const GLfloat white[4] = {1, 1, 1, 0};
   glMaterialfv(GL_FRONT, GL_AMBIENT, white);
   glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
   activeUnit(0);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glBlendFunc(GL_ONE, GL_ZERO);

   // Positions, base coordinates and the surfaces' normals, all from the kit's vertices.
   bindVertexBuffer(mShaderData->getArrayBase() ? nullptr : mShaderData->getVertexBuffer());
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, sizeof(LFInterior::Vertex), arrayAt(PositionOffset));
   glEnableClientState(GL_NORMAL_ARRAY);
   glNormalPointer(GL_FLOAT, sizeof(LFInterior::Vertex), arrayAt(NormalOffset));
   clientUnit(0);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, sizeof(LFInterior::Vertex), arrayAt(BaseCoordOffset));
   glColor4f(1, 1, 1, 1);
   {
      IndexBatch batch(mShaderData->getIndexBuffer());
      U32 lastName = NoTexture;
      for (const Surface& surface : mSurfaces)
      {
         const U32 name = mMaterialList->getMaterial(surface.textureIndex).getGLName();
         if (name != lastName)
         {
            batch.flush();
            bindTexture(name);
            lastName = name;
         }
         batch.append(surface.windingStart, surface.windingCount);
      }
   }
   bindVertexBuffer(nullptr);
   bindIndexBuffer(nullptr);

   glDisable(GL_LIGHTING);
   glDisableClientState(GL_NORMAL_ARRAY);
   if (multitextureUsable())
   {
      clientUnit(1);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   }
   clientUnit(0);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
   drawStaticMeshes(true, false, 0);
}

// ---- Dynamic lights ---------------------------------------------------------------------------------

void Interior::drawDynamicLight(const LightRecord& light, const MatrixF& worldToObject, const Point3F& scale,
                                const Vector<U32>& surfaces)
{
   Point3F p;
   worldToObject.mulP(light.position, &p);
   p.set(p.x / scale.x, p.y / scale.y, p.z / scale.z);
   const F32 R = light.radius;
   if (!(R > 0.0f))
      return;
   const bool multi = multitextureUsable();
   const U32 falloff = mLightingTextures[LightFalloffMono].getGLName();
   if (multi)
   {
      activeUnit(1);
      glDisable(GL_TEXTURE_2D);
   }
   activeUnit(0);
   glEnable(GL_TEXTURE_2D);
   bindTexture(falloff);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   if (multi)
   {
      activeUnit(1);
      glEnable(GL_TEXTURE_2D);
      LightManager::setupTextureCombine();
      bindTexture(falloff);
      activeUnit(0);
   }
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   glEnable(GL_POLYGON_OFFSET_FILL);
   glPolygonOffset(-0.075f, -0.075f);
   glDepthMask(GL_FALSE);
   activeUnit(1);

   U32 lastBase = NoTexture;
   for (U32 index : surfaces)
   {
      if (index >= mSurfaces.size())
         continue;
      const Surface& surface = mSurfaces[index];
      const PlaneF& plane = getPlane(surface.planeIndex);
      const F32 d = plane.distToPlane(p);
      const F32 oriented = surface.planeIndex & PlaneFlip ? -d : d;
      if ((oriented < 0.0f && !light.doubleSidedAmbient) || mFabs(d) >= R)
         continue;
      const F32 r = mSqrt(R * R - d * d);
      const Point3F c = p - plane.getNormal() * d;
      // Two tangents of the plane span the falloff disc around the light's foot.
      const Point3F& n = plane.getNormal();
      Point3F e1 = mFabs(n.z) < 0.9f ? Point3F(n.y, -n.x, 0) : Point3F(-n.z, 0, n.x);
      Point3F e2 = mCross(n, e1);
      e1.normalize();
      e2.normalize();
      const PlaneF p1(e1.x, e1.y, e1.z, -mDot(e1, c));
      const PlaneF p2(e2.x, e2.y, e2.z, -mDot(e2, c));

      if (multi)
      {
         const U32 baseName = mMaterialList->getMaterial(surface.textureIndex).getGLName();
         if (baseName != lastBase)
         {
            bindTexture(baseName);
            lastBase = baseName;
         }
      }
      glColor4f(light.colour.red, light.colour.green, light.colour.blue, (R - mFabs(d)) / R);
      const TexGenPlanes& texGen = mTexGens[surface.texGenIndex];
      glBegin(GL_TRIANGLE_STRIP);
      for (U32 w = 0; w < surface.windingCount; w++)
      {
         const Point3F& q = mPoints[mWindings[surface.windingStart + w]].point;
         const F32 s = (p1.distToPlane(q) / r + 1.0f) * 0.5f;
         const F32 t = (p2.distToPlane(q) / r + 1.0f) * 0.5f;
         if (multi)
         {
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s, t);
            glMultiTexCoord2fARB(GL_TEXTURE1_ARB, texGen.planeX.distToPlane(q), texGen.planeY.distToPlane(q));
         }
         else
            glTexCoord2f(s, t);
         glVertex3fv(&q.x);
      }
      glEnd();
   }

   glDisable(GL_POLYGON_OFFSET_FILL);
   glDepthMask(GL_TRUE);
   disableCombinedUnits(multi);
   glDisable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
}

// ---- Static meshes --------------------------------------------------------------------------------

void Interior::drawStaticMeshes(bool combineLightMaps, bool lightMapped, S32 instanceHandle)
{
   const bool multi = multitextureUsable();
   lightMapped = lightMapped && multi;
   if (multi)
   {
      activeUnit(1);
      if (lightMapped)
      {
         glEnable(GL_TEXTURE_2D);
         if (combineLightMaps)
            LightManager::setupTextureCombine();
         else
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      }
      else
         glDisable(GL_TEXTURE_2D);
   }
   activeUnit(0);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glBlendFunc(GL_ONE, GL_ZERO);

   auto pass = [&](bool translucent) {
      for (ConstructorSimpleMesh* mesh : mStaticMeshes)
      {
         glPushMatrix();
         dglMultMatrix(mesh->mTransform);
         glScalef(mesh->mScale.x, mesh->mScale.y, mesh->mScale.z);
         mesh->render(translucent, true, lightMapped, false, mLightMapHandle, instanceHandle);
         glPopMatrix();
      }
   };
   pass(false);
   glEnable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDisable(GL_CULL_FACE);
   glEnable(GL_POLYGON_OFFSET_FILL);
   glPolygonOffset(-1, -1);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDepthMask(GL_FALSE);
   pass(true);

   if (multi)
   {
      activeUnit(1);
      LightManager::resetTextureCombine();
      glDisable(GL_TEXTURE_2D);
   }
   glDepthMask(GL_TRUE);
   glDisable(GL_POLYGON_OFFSET_FILL);
   glPolygonOffset(0, 0);
   glDisable(GL_CULL_FACE);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDisable(GL_BLEND);
}

void Interior::drawStaticMeshesLit(InteriorInstance* instance)
{
   if (mStaticMeshes.empty() || !gClientSceneGraph)
      return;
   const bool multi = multitextureUsable();
   LightManager& lights = gClientSceneGraph->getLightManager();
   const U32 limit = U32(getMax(LightManager::getMaxBestLights(), 0));
   enableCombinedUnits(multi);
   if (gGLCaps.textureEnvCombine && !gGLCaps.disableEXTTexEnvCombine)
   {
      // The light map plus the GL-lit colour, times the base texture on unit 1.
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_ADD);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GL_TEXTURE);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_EXT, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, GL_PREVIOUS_EXT);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_EXT, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_EXT, GL_REPLACE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_EXT, GL_TEXTURE);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_EXT, GL_SRC_ALPHA);
   }
   glEnable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
   // The meshes are placed from the instance's transform again, mesh by mesh.
   glPopMatrix();

   const GLfloat white[4] = {1, 1, 1, 1};
   auto pass = [&](bool translucent) {
      for (ConstructorSimpleMesh* mesh : mStaticMeshes)
      {
         bool has = false;
         for (const ConstructorSimpleMesh::Primitive& primitive : mesh->mPrimitives)
            has = has || primitive.alpha == translucent;
         if (!has)
            continue;
         Box3F box = mesh->mBounds;
         MatrixF place = instance->getRenderTransform();
         place.scale(instance->getScale());
         place.mul(mesh->mTransform);
         place.scale(mesh->mScale);
         mMatrixMulBox(place, box.min, box.max);
         lights.setupBoxLights(instance, box, limit);
         if (!translucent)
            lights.removeLightsByKind(false, true);
         lights.installGLLights();
         glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
         glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
         glPushMatrix();
         dglMultMatrix(place);
         mesh->render(translucent, true, multi, true, mLightMapHandle, instance->getLightMapHandle());
         glPopMatrix();
         lights.resetGLLights();
      }
   };
   pass(false);
   glEnable(GL_POLYGON_OFFSET_FILL);
   glPolygonOffset(-0.075f, -0.075f);
   glDisable(GL_CULL_FACE);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   pass(true);

   glPushMatrix();
   disableCombinedUnits(multi);
   glDisable(GL_CULL_FACE);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDisable(GL_BLEND);
   glPolygonOffset(0, 0);
   glDisable(GL_POLYGON_OFFSET_FILL);
}
