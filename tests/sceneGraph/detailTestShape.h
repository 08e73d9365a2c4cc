// A shape of three detail levels and nothing else, for the scene tests that choose details by
// size on screen: detail 0 from 100 pixels (1000 polygons), 1 from 20 (200), 2 from 5 (20);
// below 5 pixels nothing is drawn.
#pragma once

#include "ts/tsShape.h"

inline TSShape& detailTestShape()
{
   static TSShape* shape = [] {
      static TSShape::Detail details[3] = {{-1, 0, 0, 100.0f, -1.0f, -1.0f, 1000},
                                           {-1, 0, 0, 20.0f, -1.0f, -1.0f, 200},
                                           {-1, 0, 0, 5.0f, -1.0f, -1.0f, 20}};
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
   }();
   return *shape;
}
