// The animation scratch that every instance's node pass writes: per node of the shape being
// animated, its rotation, translation and scale and the threads that gave them. Process-wide
// (main thread only), sized on use and overwritten by every sub-shape animated; the reference
// capture of a transition reads it right after the instance brought its pose up to date.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include "math/mQuat.h"

class TSThread;

struct TSAnimationScratch
{
   Vector<QuatF> rotations;
   Vector<Point3F> translations;
   Vector<TSThread*> rotationThreads;
   Vector<TSThread*> translationThreads;
   Vector<TSThread*> scaleThreads;
   Vector<F32> uniformScales;
   Vector<Point3F> scaleFactors;  ///< aligned and arbitrary scales
   Vector<QuatF> scaleRotations;  ///< arbitrary scales

   /// Room for at least count nodes (entries beyond what was animated hold identities).
   void reserveNodes(U32 count);

   static TSAnimationScratch& get();
};
