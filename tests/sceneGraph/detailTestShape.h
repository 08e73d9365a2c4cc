// A shape of three detail levels and nothing else, for the scene tests that choose details by
// size on screen: detail 0 from 100 pixels (1000 polygons), 1 from 20 (200), 2 from 5 (20);
// below 5 pixels nothing is drawn. Its twin carries the details' errors.
#pragma once

#include "ts/tsShape.h"

/// A shape of the three details given (kept by the caller), the smallest visible one last.
inline TSShape* makeDetailTestShape(TSShape::Detail* details)
{
   static S32 zero[1] = {0};
   TSShape* s = new TSShape;
   s->details.set(details, 3);
   for (TSFixedArray<S32>* a : {&s->subShapeFirstNode, &s->subShapeFirstObject, &s->subShapeFirstDecal,
                                &s->subShapeNumNodes, &s->subShapeNumObjects, &s->subShapeNumDecals})
      a->set(zero, 1);
   s->subShapeFirstTranslucentObject.push_back(0);
   for (F32 band : {-1.0f, -1.0f, -1.0f})
   {
      s->alphaIn.push_back(band);
      s->alphaOut.push_back(band);
   }
   s->smallestVisibleSize = 5.0f;
   s->smallestVisibleDL = 2;
   s->radius = 1.0f;
   return s;
}

inline TSShape& detailTestShape()
{
   static TSShape::Detail details[3] = {{-1, 0, 0, 100.0f, -1.0f, -1.0f, 1000},
                                        {-1, 0, 0, 20.0f, -1.0f, -1.0f, 200},
                                        {-1, 0, 0, 5.0f, -1.0f, -1.0f, 20}};
   static TSShape* shape = makeDetailTestShape(details);
   return *shape;
}

/// The same three details carrying their errors (average 0, 0.5 and 2; maximum 0, 1 and 4),
/// so that the screen error chooses between them.
inline TSShape& errorTestShape()
{
   static TSShape::Detail details[3] = {{-1, 0, 0, 100.0f, 0.0f, 0.0f, 1000},
                                        {-1, 0, 0, 20.0f, 0.5f, 1.0f, 200},
                                        {-1, 0, 0, 5.0f, 2.0f, 4.0f, 20}};
   static TSShape* shape = makeDetailTestShape(details);
   return *shape;
}
