// Sample rings of the history constraints: the transforms of a source at whole slots of time
// (one slot every ms-per-sample, counted from the owner's start), so that an effect can read
// where the source was some seconds ago. A ring of n slots covers n x ms-per-sample; reading a
// lag between two slots blends their positions and takes the nearer slot's rotation.
//
// Limits: a ring holds at most 4,096 slots (a longer span is cut with a warning); one record
// stores at most a ring's worth of slots however long the gap since the last one, so a jump of
// days costs one pass; slots start as the identity.
#pragma once

#include "math/mMatrix.h"
#include "platform/types.h"

class zphSampleBuffer
{
public:
   enum
   {
      MaxRingSize = 4096,
      DefaultMsPerSample = 33,
   };

   /// Stores a transform in one slot.
   virtual void storeSample(U32 slot, const MatrixF& transform) = 0;
   virtual ~zphSampleBuffer() = default;
   /// Ring size = ceil(rate x span) + 1 (at most MaxRingSize, cut with a warning naming the
   /// source), ms per sample = ceil(1000 / rate); a rate of 0 counts as 1.
   virtual void configure(F32 historySpan, U8 sampleRate, const char* sourceName);
   /// The transform at lag seconds before the last elapsed time; covered tells whether the
   /// ring reaches that far back with a sample recorded for it.
   virtual void getSample(F32 lag, MatrixF& transform, bool& covered) = 0;

   /// Notes the elapsed time and, with a transform, stores it in every slot from the next
   /// unfilled one through the slot of this time (at most a ring's worth).
   void recordSample(F32 step, U32 elapsedMs, const MatrixF* transform);
   /// The slots to read for a lag, the blend between them (0 reads the first alone) and whether
   /// the lag is covered.
   void findSampleIndices(F32 lag, U32& first, U32& second, F32& blend, bool& covered) const;

   U32 getRingSize() const { return mRingSize; }
   U32 getSpanMs() const { return mSpanMs; }
   U32 getMsPerSample() const { return mMsPerSample; }
   U32 getSampleCount() const { return mSampleCount; }

protected:
   U32 mRingSize = 0;
   U32 mSpanMs = 0;
   U32 mMsPerSample = DefaultMsPerSample;
   U32 mElapsedMs = 0;    ///< the last time passed to recordSample
   U32 mLastSampleMs = 0; ///< the elapsed time of the last stored sample
   U32 mNextSample = 0;   ///< the number of the next slot to fill
   U32 mSampleCount = 0;  ///< slots stored so far
};

/// A ring of whole transforms, allocated on the first configure.
class zphSampleXfmBuffer : public zphSampleBuffer
{
public:
   ~zphSampleXfmBuffer() override;

   void storeSample(U32 slot, const MatrixF& transform) override;
   void configure(F32 historySpan, U8 sampleRate, const char* sourceName) override;
   void getSample(F32 lag, MatrixF& transform, bool& covered) override;
   /// The translation getSample would give, without the rest of the matrix.
   Point3F getSamplePosition(F32 lag, bool& covered) const;

private:
   MatrixF* mRing = nullptr;
};
