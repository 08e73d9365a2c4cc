// The queries that world objects make over lists of a shape's details: which details are for
// collision and which for line-of-sight rays (by their names), the nearest hit of a ray over
// several details, and the features of a collision hull replayed from its accelerator.
//
// Shape-based objects and static scenery shapes both rest on them, so that both read detail
// names, rank ray hits and walk emit strings alike. Detail names are compared on lower-cased
// copies: the shape's name table holds interned strings that every user shares.
#pragma once

#include "core/vector.h"
#include "math/mMatrix.h"
#include "ts/tsShape.h"

struct ConvexFeature;
struct RayInfo;
class TSShapeInstance;

namespace TSDetailQueries
{
/// True when the name, lower-cased, holds the lower-case word.
bool nameContains(const char* name, const char* word);

/// Appends to collision every detail whose name holds "collision-", and to los one entry per
/// collision detail (the detail named "LOS-<index + losNameOffset>" when the shape has it, else
/// the collision detail itself), then every detail whose name holds "los-" not yet listed.
void findCollisionDetails(const TSShape& shape, S32 losNameOffset, Vector<S32>* collision, Vector<S32>* los);

/// The ray (object space) against each detail in list order, each animated first; the hit
/// with the smallest fraction (the earlier detail on a tie) goes into info. False: no hit.
bool castRayNearest(TSShapeInstance* instance, const Vector<S32>& details, const Point3F& start, const Point3F& end,
                    RayInfo* info);

/// The accelerator vertex with the largest dot product with v; the lower index on a tie.
U32 supportVertex(const TSShape::ConvexHullAccelerator& accelerator, const Point3F& v);

/// Appends the vertices (placed by m), edges and faces of the support vertex's emit string to
/// the feature. Every count and index in the string is checked against the accelerator first:
/// a string that names anything outside it adds nothing and returns false.
bool emitFeatures(const TSShape::ConvexHullAccelerator& accelerator, U32 vertex, const MatrixF& m,
                  ConvexFeature* feature);
} // namespace TSDetailQueries
