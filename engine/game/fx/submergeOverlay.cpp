// The submerge overlay's grid, its warp and its two layers.
#include "game/fx/submergeOverlay.h"
#include "console/simManager.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "math/mRect.h"
#include "platform/glApi.h"
#include "terrain/waterBlock.h"

namespace
{
// Covers the viewport with up to two blended layers of one wavy grid. render asks setup for the
// frame's grid, and drawGrid splits it into strips whose texture coordinates go through warp. The
// vertices themselves stay on a regular lattice, so only the picture moves. No state is kept
// between frames, as the motion comes from the simulation time alone.
const F64 TwoPi = 6.283185307179586;
/// The second layer's wave runs this many radians ahead of the first.
const F32 SecondLayerPhase = 10.0f;
const U32 ColumnsPerRepeat = 50;
} // namespace

SubmergeOverlay::Grid SubmergeOverlay::setup(S32 viewportWidth, S32 viewportHeight, U32 simMs)
{
   Grid grid;
   // A whole number of repeats; a viewport without height draws nothing.
   grid.horizontalRepeat = viewportHeight > 0 ? F32(viewportWidth / viewportHeight) : 0.0f;
   // The division above is between integers: 1920 by 1080 gives 1 repeat and 50 columns, 2560 by
   // 1080 gives 2 and 100. A 1080 by 1920 view gives 0, which drawGrid skips.
   grid.columns = U32(grid.horizontalRepeat * F32(ColumnsPerRepeat));
   const F32 seconds = F32(simMs) / 1000.0f;
   grid.phase = 2.0f * seconds;
   grid.drift = 0.025f * seconds;
   return grid;
}

F32 SubmergeOverlay::warp(const Grid& grid, F32 coordinate)
{
   // With phase and drift at 0, coordinate 0.125 reaches the wave's crest and becomes 0.145.
   return coordinate + grid.amplitude * mSin(F32(TwoPi) * grid.frequency * coordinate + grid.phase) + grid.drift;
}

void SubmergeOverlay::drawStrip(const Grid& grid, U32 row, U32 rowDivisions, U32 columnDivisions)
{
   const F32 rowSpan = F32(rowDivisions);
   const F32 columnSpan = F32(columnDivisions);
   const F32 y0 = 2.0f * F32(row) / rowSpan - 1.0f;
   const F32 y1 = 2.0f * F32(row + 1) / rowSpan - 1.0f;
   const F32 v0 = warp(grid, grid.verticalRepeat * F32(row) / rowSpan);
   // The next strip computes its lower edge from the same row number, so both strips agree along
   // the shared edge and no seam shows.
   const F32 v1 = warp(grid, grid.verticalRepeat * F32(row + 1) / rowSpan);
   glBegin(GL_TRIANGLE_STRIP);
   for (U32 i = 0; i <= columnDivisions; i++)
   {
      const F32 x = 2.0f * F32(i) / columnSpan - 1.0f;
      const F32 u = warp(grid, grid.horizontalRepeat * F32(i) / columnSpan);
      glTexCoord2f(u, v0);
      glVertex2f(x, y0);
      glTexCoord2f(u, v1);
      glVertex2f(x, y1);
   }
   glEnd();
}

void SubmergeOverlay::drawGrid(const Grid& grid)
{
   // Fewer than two columns or rows span no strip (a view taller than wide, or without height).
   if (grid.columns < 2 || grid.rows < 2)
      return;
   // Fifty vertex rows make 49 strips. The check above keeps both division counts at 1 or more,
   // and drawStrip divides by them.
   for (U32 row = 0; row + 1 < grid.rows; row++)
      drawStrip(grid, row, grid.rows - 1, grid.columns - 1);
}

void SubmergeOverlay::render()
{
   RectI viewport;
   dglGetViewport(&viewport);
   Grid grid = setup(viewport.extent.x, viewport.extent.y, U32(Sim::getCurrentTime()));
   const TextureHandle first = WaterBlock::getSubmergeTexture(0);
   const TextureHandle second = WaterBlock::getSubmergeTexture(1);

   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   // With both matrices at identity, the lattice's range of -1 to 1 fills the viewport exactly.
   glLoadIdentity();
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glLoadIdentity();
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, first.getGLName());
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDepthMask(GL_FALSE);
   glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

   if (!first.isNull())
      drawGrid(grid);
   // Only the phase differs for the second layer, so its waves don't line up with the first while
   // both slide together.
   grid.phase += SecondLayerPhase;
   if (!second.isNull())
   {
      glBindTexture(GL_TEXTURE_2D, second.getGLName());
      drawGrid(grid);
   }

   glDepthMask(GL_TRUE);
   glDisable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDisable(GL_BLEND);
   // Each matrix is popped in its own mode, and modelview comes last so that it is the current
   // mode on return.
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
}
