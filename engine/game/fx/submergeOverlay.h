// SubmergeOverlay: the picture over the game view while the camera is under the surface of a
// lava-type liquid. Two textures (the submerge textures of the last water block that set them,
// either may be missing) are each drawn as a full-screen grid whose texture coordinates a
// travelling sine wave bends, at half their alpha over the finished frame; the whole picture
// also slides slowly. The game's screen tints call render once per frame of the view, after
// the world, when a lava surface found the camera below it.
//
// Everything is computed afresh at each render from the viewport and the simulation time:
// the texture repeats across the screen the viewport's width divided by its height (a whole
// number) times, and once down it; each repeat carries two waves that bend a coordinate by at
// most 0.02 texture units and travel at 2 radians per second, and the picture slides by 0.025
// texture units per second in both directions.
#pragma once

#include "platform/types.h"

class SubmergeOverlay
{
public:
   /// Draws the overlay over the current viewport, with the GL state it sets and restores.
   static void render();

   /// The grid of one frame: repeats, vertex counts and the wave's state.
   struct Grid
   {
      F32 horizontalRepeat = 0.0f;
      F32 verticalRepeat = 1.0f;
      U32 columns = 0;
      U32 rows = 50;
      F32 frequency = 2.0f;  ///< waves per texture repeat
      F32 amplitude = 0.02f; ///< texture units
      F32 phase = 0.0f;      ///< radians
      F32 drift = 0.0f;      ///< texture units
   };
   /// The grid of a viewport at a simulation time in milliseconds.
   static Grid setup(S32 viewportWidth, S32 viewportHeight, U32 simMs);
   /// A base texture coordinate bent by the wave and moved by the drift.
   static F32 warp(const Grid& grid, F32 coordinate);

private:
   /// One triangle strip between vertex rows row and row + 1 of a lattice with that many row
   /// and column divisions (rows - 1 and columns - 1): columnDivisions + 1 vertex pairs.
   static void drawStrip(const Grid& grid, U32 row, U32 rowDivisions, U32 columnDivisions);
   static void drawGrid(const Grid& grid);
};
