// GuiTerrPreviewCtrl: a top-down preview of the terrain (the terraformer hands it the picture)
// that scrolls with the local client's camera, with marks for the world origin, the corners of
// the repeating terrain tiles and a wedge for the camera's heading at the control's centre.
//
// Script offsets the view by a committed "root" and a pending "origin" (setOrigin, then setRoot
// adds the origin to the root). Both are kept with y negated, because the control's y grows
// downwards; script reads and writes them with y in world orientation. World points wrap into
// one tile of the terrain, the tile's side being the "Terrain" block's square size times 256
// (2,048 without one).
#pragma once

#include "dgl/gTexManager.h"
#include "gui/core/guiControl.h"
#include "math/mPoint.h"

class GuiTerrPreviewCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   static constexpr F32 DefaultWorldSize = 2048.0f;

   GuiTerrPreviewCtrl();
   DECLARE_CONOBJECT(GuiTerrPreviewCtrl);

   /// Holds a reference to the texture (an empty handle shows black).
   void setBitmap(const TextureHandle& texture);
   const TextureHandle& getBitmap() const { return mTexture; }

   /// Root and origin become 0 0.
   void reset();
   /// The root takes the origin on; the origin becomes 0 0.
   void setRoot();
   /// The offsets in world orientation.
   Point2F getRoot() const { return worldOriented(mRoot); }
   Point2F getOrigin() const { return worldOriented(mOrigin); }
   void setOrigin(const Point2F& origin) { mOrigin = worldOriented(origin); }
   /// Root x, root y, origin x, origin y from "%g %g %g %g"; the values missing keep theirs.
   void setValue(const char* text);

   /// The tile side in use and the camera as the last render found them (y negated).
   F32 getWorldSize() const { return mWorldSize; }
   const Point2F& getCameraPosition() const { return mCamera; }
   /// A coordinate brought into [0, world size); one that is not finite counts as 0.
   F32 wrap(F32 value) const;
   /// Where the texture shows a world point (y negated), in texture repeats. Offsets and camera
   /// coordinates that are not finite count as 0 here and below.
   Point2F textureCoordinate(const Point2F& point) const;
   /// Where a world point (y negated) falls, relative to the control's top-left corner.
   Point2F screenPosition(const Point2F& point) const;

   void onRender(Point2I offset, const RectI& updateRect) override;

private:
   /// y negated, without making a zero negative.
   static Point2F worldOriented(const Point2F& p) { return Point2F(p.x, 0.0f - p.y); }
   /// Reads the camera and the world size for this frame.
   void updateView(Point2F* forward);
   void renderTexture(const Point2I& offset);
   void renderOriginMarks(const Point2I& offset);
   void renderTileCorners(const Point2I& offset);
   void renderCameraWedge(const Point2I& offset, const Point2F& forward);

   TextureHandle mTexture;
   Point2F mRoot;
   Point2F mOrigin;
   Point2F mCentreOffset;
   Point2F mCamera;
   F32 mWorldSize = DefaultWorldSize;
};
