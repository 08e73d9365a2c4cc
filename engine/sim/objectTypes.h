// The object type bits: one bit per kind of world object, in SceneObject's type mask. Container
// queries, collision and scoping select objects by them, and the script sees them as
// "$TypeMasks::..." globals. One table, so that every class and query agrees on each bit.
#pragma once

#include "platform/types.h"

constexpr U32 StaticObjectType = 1 << 0;
constexpr U32 EnvironmentObjectType = 1 << 1;
constexpr U32 TerrainObjectType = 1 << 2;
constexpr U32 InteriorObjectType = 1 << 3;
constexpr U32 WaterObjectType = 1 << 4;
constexpr U32 TriggerObjectType = 1 << 5;
constexpr U32 MarkerObjectType = 1 << 6;
constexpr U32 InteriorMapObjectType = 1 << 8;
constexpr U32 DecalManagerObjectType = 1 << 9;
constexpr U32 GameBaseObjectType = 1 << 10;
constexpr U32 ShapeBaseObjectType = 1 << 11;
constexpr U32 CameraObjectType = 1 << 12;
constexpr U32 StaticShapeObjectType = 1 << 13;
constexpr U32 PlayerObjectType = 1 << 14;
constexpr U32 ItemObjectType = 1 << 15;
constexpr U32 VehicleObjectType = 1 << 16;
constexpr U32 VehicleBlockerObjectType = 1 << 17;
constexpr U32 ProjectileObjectType = 1 << 18;
constexpr U32 ExplosionObjectType = 1 << 19;
constexpr U32 CorpseObjectType = 1 << 20;
constexpr U32 DebrisObjectType = 1 << 22;
constexpr U32 PhysicalZoneObjectType = 1 << 23;
constexpr U32 StaticTSObjectType = 1 << 24;
constexpr U32 StaticRenderedObjectType = 1 << 26;
constexpr U32 DamagableItemObjectType = 1 << 27;
constexpr U32 ScopeAlwaysObjectType = 1 << 28;
