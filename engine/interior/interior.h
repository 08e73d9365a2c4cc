// Interior: one detail level of an interior resource, the geometry that interior instances
// place in the world. What other subsystems rely on already: the program-wide hull search
// switch, false at start. While it is set, an interior's polygon-list query leaves out the
// hulls marked as static meshes; the shadows' gathering of receiver polygons sets it for the
// length of its container query.
#pragma once

class Interior
{
public:
   static inline bool hullSearchSwitch = false;
};
