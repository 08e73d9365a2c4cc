// The contract every effect adapter follows, as shared pieces:
//
// zphEA_Adapter<Data> keeps the adapter's effect datablock: only a datablock of exactly its
// class (another class leaves null), and at the start, when the datablock carries "$$"
// statements, a per-effect copy with them evaluated for the choreographer and the group index
// (a peer's statements in the restricted mode). The copy belongs to the adapter until the
// adapter hands it on; the shared datablock is never changed.
//
// zphEA_RegisterOrReport registers an object an adapter made, or deletes it and reports.
//
// zphEA_Desc is a descriptor row: the datablock class it accepts (exact match), when the effect
// must be stopped, on which sides it runs and whether it has a place in the world. The rows
// are registered in one fixed order by zphEffectAdapterDesc::registerAll (zphAdapterTable.cpp).
#pragma once

#include "console/console.h"
#include "zph/ce/zphParamData.h"
#include "zph/zphChoreographer.h"
#include "zph/zphEffectWrapper.h"

#include <type_traits>

/// Registers the object; on failure deletes it, prints "<className>::ea_update() -- effect
/// failed to register." and answers false.
bool zphEA_RegisterOrReport(SimObject* object, const char* className);
/// "<className>::ea_start() -- missing or incompatible datablock."
void zphEA_ReportMissingData(const char* className);

template <class Data> class zphEA_Adapter : public zphEffectWrapper
{
protected:
   typedef zphEffectWrapper Parent; ///< the console class an adapter derives from

public:
   ~zphEA_Adapter() override { releaseData(); }
   void ea_set_datablock(SimDataBlock* effect) override
   {
      releaseData();
      mData = effect && effect->getClassRep() == Data::getStaticClassRep() ? static_cast<Data*>(effect) : nullptr;
   }
   Data* getEffectData() const { return mData; }

protected:
   /// ea_start's first steps: false with the error when there is no datablock of the class;
   /// otherwise a datablock with statements is replaced by its evaluated copy, which must pass
   /// the checks the declared datablock passed.
   bool startData()
   {
      if (!mData)
      {
         zphEA_ReportMissingData(getClassName());
         return false;
      }
      if constexpr (std::is_constructible_v<Data, const Data&, bool>)
      {
         if (mData->getSubstitutionCount() == 0)
            return true;
         Data* copy = new Data(*mData, true);
         mData->performSubstitutions(copy, mChoreographer, mGroupIndex);
         mData = copy;
         if constexpr (std::is_base_of_v<zphParamData, Data>)
            if (!copy->checkCopy())
            {
               releaseData();
               zphEA_ReportMissingData(getClassName());
               return false;
            }
      }
      return true;
   }
   /// Takes the datablock as the adapter's, for adapters that take more than one class.
   void keepData(Data* data)
   {
      releaseData();
      mData = data;
   }
   /// An object that deletes the copy with itself took it: the adapter forgets it.
   void handOverData() { mData = nullptr; }
   Data* mData = nullptr;

private:
   void releaseData()
   {
      if (mData && mData->isTempClone())
         delete mData;
      mData = nullptr;
   }
};

/// Where a descriptor row runs.
enum class zphEA_Side : U8
{
   Never,
   Always,
};

/// When a descriptor row's effect must be stopped.
enum class zphEA_Stop : U8
{
   Never,
   InfiniteLife, ///< the wrapper's lifetime is negative
};

template <class Data, class Adapter, zphEA_Stop Stop, zphEA_Side Server, zphEA_Side Client, bool Positional>
class zphEA_Desc : public zphEffectAdapterDesc
{
public:
   bool testEffectType(const SimDataBlock* effect) const override
   {
      return effect && effect->getClassRep() == Data::getStaticClassRep();
   }
   bool requiresStop(const zphEffectWrapperData*, const zphEffectTiming& timing) const override
   {
      return Stop == zphEA_Stop::InfiniteLife && timing.lifetime < 0.0f;
   }
   bool runsOnServer(const zphEffectWrapperData*) const override { return Server == zphEA_Side::Always; }
   bool runsOnClient(const zphEffectWrapperData*) const override { return Client == zphEA_Side::Always; }
   bool isPositional() const override { return Positional; }
   zphEffectWrapper* create() const override { return new Adapter; }
};
