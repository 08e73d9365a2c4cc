// InteriorMap: the world object that shows a building straight from a ".map" brush file (its
// "File" field): it loads the InteriorMapResource, scales its brushes by the file's
// geometry_scale, loads the textures the faces name (from the file's directory) and turns
// their texture planes into texel units once per resource, answers ray casts against every
// brush that built, gives collision through one InteriorMapConvex per brush a box reaches, and
// draws the brushes in one of its render modes.
//
// Clients receive the placement, the scale and the file name (at most 255 characters) and the
// render mode with the first update and load the same file.
#pragma once

#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "sim/sceneObject.h"

class Convex;
class InteriorMapResource;
class SceneState;

class InteriorMap : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum MaskBits : U32
   {
      MoveMask = 1 << 0,
      RenderModeMask = 1 << 1,
   };

   /// Render modes: 0 textured, 1 untextured, 2 textured, 3 untextured, 4 nothing, 5 a colour
   /// per brush, 6 a colour per face, 7 and 8 nothing, 9 and 10 a second texture unit.
   enum : U32
   {
      RenderModeCount = 11,
   };

   InteriorMap();
   ~InteriorMap() override;
   DECLARE_CONOBJECT(InteriorMap);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void buildConvex(const Box3F& box, Convex* convex) override;
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   InteriorMapResource* getResource() const;
   bool isLoaded() const { return mLoaded; }
   StringTableEntry getFilePath() const { return mFilePath; }
   StringTableEntry getTexturePath() const { return mTexturePath; }
   U32 getRenderMode() const { return mRenderMode; }
   /// The texture of a texture name's index (empty when it did not load).
   const TextureHandle& getTexture(U32 index) const { return mTextures[index]; }
   U32 getTextureCount() const { return mTextures.size(); }

private:
   /// Sets filePath and texturePath from the file name.
   void setPaths();
   void loadTextures();
   /// Turns the faces' texture planes into texel units, once per resource.
   void fixTextureCoords();
   void computeObjectBox();
   /// The texture a face draws with: its own when loaded, else the white texture.
   U32 faceTexture(S32 textureIndex) const;

   bool mLoaded = false;
   SceneState* mLastRenderState = nullptr;
   U32 mLastRenderKey = 0;
   Vector<TextureHandle> mTextures;
   TextureHandle mWhiteTexture;
   StringTableEntry mFileName;
   StringTableEntry mFilePath;
   StringTableEntry mTexturePath;
   U32 mRenderMode = 0;
   bool mUseMaterial = true;
   ResourceHandle<InteriorMapResource> mResource;
   Convex* mConvexList;
};
