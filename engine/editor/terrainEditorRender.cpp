// TerrainEditor's drawing: the selection filled, the brush outlined, the block's border, and the
// "onGuiUpdate" text before every render.
#include "editor/terrainEditor.h"

#include "console/console.h"
#include "editor/terrainActions.h"
#include "platform/glApi.h"
#include "platform/glCapabilities.h"
#include "platform/platform.h"
#include "terrain/terrData.h"

#include <cstdio>

namespace
{
/// One corner of a point's quadrilateral as the vertex array holds it.
struct PointVertex
{
   F32 x, y, z;
   U8 colour[4];
};
static_assert(sizeof(PointVertex) == 16, "a selection vertex is three F32 and four colour bytes");

void setColour(PointVertex& v, U8 r, U8 g, U8 b) { v.colour[0] = r, v.colour[1] = g, v.colour[2] = b, v.colour[3] = 255; }
} // namespace

void TerrainEditor::updateGuiInfo()
{
   char text[128];
   std::snprintf(text, sizeof text, "%d %g %d %g", S32(mBrush->size()), double(mBrush->averageHeight()),
                 S32(mSelection.size()), double(mSelection.averageHeight()));
   Con::executef(this, 2, "onGuiUpdate", text);
}

void TerrainEditor::renderScene(const RectI&)
{
   if (!getTerrainBlock())
      return;
   if (!mSelectionHidden)
      renderPoints(mSelection, true);
   if (mCurrentUsesBrush && !mBrush->empty())
      renderPoints(*mBrush, false);
   if (mRenderBorder)
      renderBorder();
}

void TerrainEditor::renderPoints(const Selection& points, bool filled)
{
   static Vector<PointVertex> vertices;
   vertices.setSize(points.size() * 4);
   for (U32 i = 0; i < points.size(); i++)
   {
      const GridInfo& info = points[i];
      PointVertex* quad = &vertices[i * 4];
      Point3F centre;
      const bool on = gridPointToWorld(info.gridPos, centre);
      if (mRenderVertexSelection)
      {
         const F32 dx[4] = {-1.0f, 1.0f, 1.0f, -1.0f}, dy[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
         for (U32 k = 0; k < 4; k++)
            quad[k].x = centre.x + dx[k], quad[k].y = centre.y + dy[k], quad[k].z = centre.z;
      }
      else
      {
         const S32 gx[4] = {0, 1, 1, 0}, gy[4] = {0, 0, 1, 1};
         for (U32 k = 0; k < 4; k++)
         {
            Point3F corner;
            gridPointToWorld(Point2I(info.gridPos.x + gx[k], info.gridPos.y + gy[k]), corner);
            quad[k].x = corner.x, quad[k].y = corner.y, quad[k].z = corner.z;
         }
      }
      // Green at weight 0 to red at 1; red outside 0..1; blue off the block.
      U8 r = 0, g = 0, b = 255;
      if (on)
      {
         const F32 w = info.weight >= 0.0f && info.weight <= 1.0f ? info.weight : 1.0f;
         r = U8(w * 255.0f + 0.5f);
         g = U8((1.0f - w) * 255.0f + 0.5f);
         b = 0;
      }
      for (U32 k = 0; k < 4; k++)
         setColour(quad[k], r, g, b);
   }
   if (vertices.empty())
      return;

   glDisable(GL_CULL_FACE);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_COLOR_ARRAY);
   glVertexPointer(3, GL_FLOAT, sizeof(PointVertex), &vertices[0].x);
   glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(PointVertex), vertices[0].colour);
   const bool lock = gGLCaps.compiledVertexArray;
   if (lock)
      glLockArraysEXT(0, GLsizei(vertices.size()));
   if (filled)
   {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
      glDrawArrays(GL_QUADS, 0, GLsizei(vertices.size()));
      glDisable(GL_BLEND);
   }
   else
      for (U32 i = 0; i < points.size(); i++)
         glDrawArrays(GL_LINE_LOOP, GLint(i * 4), 4);
   if (lock)
      glUnlockArraysEXT();
   glDisableClientState(GL_COLOR_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
}

void TerrainEditor::renderBorder()
{
   TerrainBlock* block = getTerrainBlock();
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_CULL_FACE);
   if (mBorderLineMode)
   {
      glColor4ub(mBorderFrameColor.red, mBorderFrameColor.green, mBorderFrameColor.blue, mBorderFrameColor.alpha);
      glBegin(GL_LINE_STRIP);
      const S32 stepX[4] = {1, 0, -1, 0}, stepY[4] = {0, 1, 0, -1};
      Point2I at(0, 0);
      for (U32 side = 0; side < 4; side++)
         for (S32 i = 0; i < 256; i++)
         {
            Point3F p;
            gridPointToWorld(at, p);
            glVertex3f(p.x, p.y, p.z);
            at.x += stepX[side];
            at.y += stepY[side];
         }
      Point3F p;
      gridPointToWorld(at, p);
      glVertex3f(p.x, p.y, p.z);
      glEnd();
   }
   else
   {
      const Point3F origin = block->getPosition();
      const F32 size = 256.0f * F32(block->getSquareSize());
      const F32 top = F32(block->getMaxHeight()) * TerrainFile::HeightUnit + mBorderHeight;
      const F32 x[5] = {origin.x, origin.x + size, origin.x + size, origin.x, origin.x};
      const F32 y[5] = {origin.y, origin.y, origin.y + size, origin.y + size, origin.y};
      glEnable(GL_DEPTH_TEST);
      for (U32 pass = 0; pass < 2; pass++)
      {
         const ColorI& c = pass == 0 ? mBorderFrameColor : mBorderFillColor;
         glColor4ub(c.red, c.green, c.blue, c.alpha);
         for (U32 wall = 0; wall < 4; wall++)
         {
            glBegin(pass == 0 ? GL_LINE_LOOP : GL_QUADS);
            glVertex3f(x[wall], y[wall], 0.0f);
            glVertex3f(x[wall + 1], y[wall + 1], 0.0f);
            glVertex3f(x[wall + 1], y[wall + 1], top);
            glVertex3f(x[wall], y[wall], top);
            glEnd();
         }
      }
   }
   glDisable(GL_BLEND);
}
