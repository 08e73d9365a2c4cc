// The selectron: startSelectron, the start's finish, the phases and the step, the script
// methods.
#include "zph/zphSelectron.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "game/gameConnection.h"
#include "platform/platform.h"
#include "zph/zephrane.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectVector.h"
#include <cmath>
#include <cstdio>

// Runs a selection effect from the script call to its own deletion. startSelectron() picks a
// datablock by object type and style, lets script veto, then registers the selectron and posts an
// event that ends in finishStartup(), which binds the constraints and raises ActivateEvent. From
// then on advanceTime() drives everything: it asks nextPhase() where to go, changePhase() starts
// and stops the phrases, and the phrases are updated once the constraints have been sampled.
// Script methods only raise event bits, which take effect at the next step. Entering Done posts
// the delayed delete event.
IMPLEMENT_CONOBJECT(zphSelectron);

namespace
{
// Added to the time the effects still need before the delete event is due.
constexpr double DeleteWaitMs = 500.0;

struct ConstraintNames
{
   StringTableEntry camera = StringTable->insert("camera");
   StringTableEntry listener = StringTable->insert("listener");
   StringTableEntry freeTarget = StringTable->insert("freeTarget");
};

const ConstraintNames& names()
{
   // Interned at the first call rather than during static initialisation, when the string table
   // may not be ready.
   static const ConstraintNames interned;
   return interned;
}

class SelectronFinishStartupEvent : public SimEvent
{
public:
   void process(SimObject* object) override
   {
      if (zphSelectron* selectron = dynamic_cast<zphSelectron*>(object))
         selectron->finishStartup();
   }
};

class SelectronDeleteEvent : public SimEvent
{
public:
   void process(SimObject* object) override { object->deleteObject(); }
};

/// The parameter holder deleted through a delete event, unless script deleted it already.
void deleteHolder(const SimObjectPtr<SimObject>& holder)
{
   if (SimObject* object = holder)
      Sim::postEvent(object, new SelectronDeleteEvent, Sim::getCurrentTime());
}

/// "onPreactivate" vetoes only with a result that has text and reads false.
bool vetoes(const char* result)
{
   // A callback that is not defined or returns an empty text lets the start go on, while "0" stops
   // it.
   return result && *result && !Platform::atob(result);
}

/// A phrase with effects still running, in its current set or the one a loop left fading.
bool isPlaying(const zphPhrase* phrase)
{
   if (!phrase)
      return false;
   const zphEffectVector* previous = phrase->getPreviousEffects();
   return phrase->getCurrentEffects()->count() > 0 || (previous && previous->count() > 0);
}
} // namespace

// ---- Life -------------------------------------------------------------------------------------------

zphSelectron::zphSelectron() : zphSelectron(true) {}

zphSelectron::zphSelectron(bool createdByNew)
{
   mNetFlags &= ~U32(Ghostable | ScopeAlways);
   mCreatedByNew = createdByNew;
   // A client object. Script's "new" makes none: its selectron stays unflagged, so that setting
   // its datablock does nothing before onAdd refuses it.
   if (!createdByNew)
      mNetFlags |= IsGhost;
   // Registered here, before initConstraints() builds the definitions and binds sources to the
   // same three names.
   mConstraintMgr->addPredefinedName(zphConstraintMgr::CameraSource, names().camera);
   mConstraintMgr->addPredefinedName(zphConstraintMgr::PointSource, names().listener);
   mConstraintMgr->addPredefinedName(zphConstraintMgr::PointSource, names().freeTarget);
}

zphSelectron::~zphSelectron()
{
   for (zphPhrase*& phrase : mPhrases)
   {
      if (phrase)
         phrase->interrupt(mElapsed);
      delete phrase;
      phrase = nullptr;
   }
   // Comes after the phrases, which were initialised with pointers to effect lists inside this
   // datablock. A datablock that is not a temporary copy is left alone.
   if (mData && mData->isTempClone())
      delete mData;
}

bool zphSelectron::onAdd()
{
   if (mCreatedByNew)
   {
      Con::errorf("zphSelectron::onAdd() -- selectrons cannot be created with the \"new\" operator. Use "
                  "startSelectron() instead.");
      return false;
   }
   GameConnection* connection = GameConnection::getServerConnection();
   if (!connection || !Parent::onAdd())
      return false;
   connection->addObject(this);
   return true;
}

bool zphSelectron::onNewDataBlock(GameBaseData* dataBlock)
{
   zphSelectronData* data = dynamic_cast<zphSelectronData*>(dataBlock);
   // When the type is wrong or the parent refuses, the previous datablock stays in use.
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   if (mData && mData->isTempClone())
      delete mData;
   mData = data;
   return true;
}

void zphSelectron::finishStartup()
{
   // The constraints come first, because the raised event lets the next step start phrases that
   // work with them.
   initConstraints();
   raise(ActivateEvent);
}

void zphSelectron::initConstraints()
{
   if (mConstraintsReady || !mData)
      return;
   mConstraintsReady = true;
   Vector<zphConstraintDef> definitions;
   mData->gatherConstraintDefs(definitions);
   mConstraintMgr->buildConstraints(definitions, false);
   mCameraObject = getCamera(nullptr);
   // Without a camera mCameraId stays none, and advanceTime() binds the name when one appears.
   if (SceneObject* camera = mCameraObject)
      mCameraId = mConstraintMgr->setReferenceObject(names().camera, camera);
   const Point3F up(0, 0, 1);
   mListenerId = mConstraintMgr->setReferencePoint(names().listener, Zephrane::getListenerPosition(), up);
   // The origin stands in when the cast misses, so the constraint gets its id anyway;
   // advanceTime() marks it invalid for as long as the cast keeps missing.
   Point3F target(0, 0, 0);
   Zephrane::getFreeTargetPosition(&target);
   mFreeTargetId = mConstraintMgr->setReferencePoint(names().freeTarget, target, up);
   mConstraintMgr->processAfterSources(this);
}

void zphSelectron::raise(U8 event)
{
   // Bits are only added, so an event raised before its phase is kept until nextPhase() looks for
   // it.
   mEvents |= event;
}

void zphSelectron::setTimeFactor(F32 factor)
{
   // Zero, negative, infinite and NaN factors all become 1. The factor is handed over in
   // startPhrase(), so it has to be set before the phase that should use it.
   mTimeFactor = std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

// ---- Phases -----------------------------------------------------------------------------------------

U8 zphSelectron::nextPhase()
{
   switch (mPhase)
   {
   case Inactive:
      // A stop raised before activation does not prevent the start: one step goes to Active and
      // the next to Deselecting.
      return (mEvents & ActivateEvent) ? U8(Active) : U8(Inactive);
   case Active:
   {
      if (mEvents & (StopEvent | DeselectEvent))
         return Deselecting;
      zphPhrase* main = mPhrases[zphSelectronData::MainPhrase];
      // More than a query: an expired main phrase is asked to recycle, and the phase lasts as long
      // as it agrees. The stop events are tested first, so a stopped selectron does not begin
      // another loop.
      return (!main || (main->expired(mElapsed) && !main->recycle(mElapsed))) ? U8(Deselecting) : U8(Active);
   }
   case Deselecting:
      // All phrases count, so effects of the main phrase that are still fading hold the phase too.
      for (const zphPhrase* phrase : mPhrases)
         if (isPlaying(phrase))
            return Deselecting;
      return Done;
   default:
      // Done leads nowhere else, so changePhase() posts the delete event only once.
      return mPhase;
   }
}

void zphSelectron::startPhrase(U32 list, F32 duration, S32 loops, bool willStop)
{
   delete mPhrases[list];
   zphPhrase* phrase = new zphPhrase(false, willStop);
   mPhrases[list] = phrase;
   phrase->init(mData ? &mData->getEffects(list) : nullptr, duration, this, mTimeFactor, loops, 0, 0.0f);
   phrase->start(mElapsed, mElapsed);
}

F32 zphSelectron::effectsEnd() const
{
   // Starting from now keeps the result from lying in the past, even if every phrase has ended.
   F32 end = mElapsed;
   for (const zphPhrase* phrase : mPhrases)
   {
      if (!phrase)
         continue;
      // A phrase that needs stopping and has a negative duration has no end of its own, so it
      // counts as if it were stopped now. At 10 s elapsed with a longest fade-out of 0.5 s it ends
      // at 10.5 s.
      const F32 phraseEnd = phrase->willStop() && phrase->getDuration() < 0.0f
                               ? mElapsed + phrase->getLongestFadeOut()
                               : phrase->getEnd();
      if (phraseEnd > end)
         end = phraseEnd;
   }
   return end;
}

void zphSelectron::changePhase(U8 phase)
{
   if (phase == mPhase)
      return;
   if (mPhase == Active)
   {
      if (zphPhrase* main = mPhrases[zphSelectronData::MainPhrase])
         main->stop(mElapsed);
   }
   mPhase = phase;
   switch (phase)
   {
   case Active:
      // Set back by the time already elapsed, so that the constraints' clock and mElapsed share
      // one origin: at 50000 ms with 0.25 s elapsed the start is 49750.
      mConstraintMgr->setStartTime(Platform::getVirtualMilliseconds() - U32(mElapsed * 1000.0f));
      // Applied before the phrases start, so that their effects find these constraints in place.
      applyExplicitConstraints();
      startPhrase(zphSelectronData::MainPhrase, mData ? mData->mainDur : 0.0f, mData ? mData->mainRepeats : 1,
                  true);
      startPhrase(zphSelectronData::SelectPhrase, -1.0f, 1, true);
      break;
   case Deselecting:
      // The select phrase never runs out: left playing, an endless select effect would keep the
      // selectron deselecting for ever.
      if (zphPhrase* select = mPhrases[zphSelectronData::SelectPhrase])
         select->interrupt(mElapsed);
      // Not marked as needing a stop, so effectsEnd() takes its own end in spite of the negative
      // duration.
      startPhrase(zphSelectronData::DeselectPhrase, -1.0f, 1, false);
      raise(DeselectEvent);
      break;
   case Done:
   {
      raise(DeactivateEvent);
      double delay = double(effectsEnd() - mElapsed);
      if (!(delay > 0.0))
         delay = 0.0;
      // Effects that need another 1.25 s give 1250 + 500 = 1750 ms.
      double ms = std::floor(delay * 1000.0 + DeleteWaitMs);
      // The largest delay that still fits: beyond it the 32-bit sum would wrap to a time already
      // past.
      const double most = double(0xFFFFFFFFu - Sim::getCurrentTime());
      if (ms > most)
         ms = most;
      // Posted before the callback, which may delete the selectron itself; nothing in this
      // function touches the object after that.
      Sim::postEvent(this, new SelectronDeleteEvent, Sim::getCurrentTime() + U32(ms));
      if (mExecDataBlock)
         Con::executef(mExecDataBlock, 2, "onDeactivate", getIdString());
      break;
   }
   default:
      break;
   }
}

void zphSelectron::updateReferences()
{
   if (!mListenerId.isNone())
      mConstraintMgr->setReferencePoint(mListenerId, Zephrane::getListenerPosition(), Point3F(0, 0, 1));
   Point3F target;
   // On a miss the constraint keeps its last point.
   if (!mFreeTargetId.isNone() && Zephrane::getFreeTargetPosition(&target))
      mConstraintMgr->setReferencePoint(mFreeTargetId, target, Point3F(0, 0, 1));
}

void zphSelectron::advanceTime(F32 seconds)
{
   // A callback of an effect or of "onDeactivate" may delete the selectron: its memory stays to
   // the step's end.
   SimObjectUse hold(this);
   Parent::advanceTime(seconds);
   // Time also adds up while the selectron is inactive, which is why the Active phase sets its
   // start time back.
   mElapsed += seconds;
   changePhase(nextPhase());
   // The second test catches a selectron that was deleted by the "onDeactivate" callback a moment
   // ago.
   if (mPhase == Inactive || !isProperlyAdded())
      return;
   updateReferences();
   Point3F cameraPosition;
   SceneObject* camera = getCamera(&cameraPosition);
   if (camera != mCameraObject)
   {
      // A camera that arrives after the start takes the name's constraint then.
      if (!mCameraId.isNone())
         mConstraintMgr->setReferenceObject(mCameraId, camera);
      else if (camera)
         mCameraId = mConstraintMgr->setReferenceObject(names().camera, camera);
      mCameraObject = camera;
   }
   mConstraintMgr->sample(seconds, Platform::getVirtualMilliseconds(), camera ? &cameraPosition : nullptr);
   // After the sampling, which finds a point valid again: while the free-target cast misses,
   // the effects of this step see no free target.
   Point3F target;
   if (!mFreeTargetId.isNone() && !Zephrane::getFreeTargetPosition(&target))
      mConstraintMgr->invalidateReference(mFreeTargetId);
   // Done is included, so what is still fading goes on until the delete event arrives.
   for (zphPhrase* phrase : mPhrases)
      if (phrase)
         phrase->update(seconds, mElapsed);
}

// ---- startSelectron ---------------------------------------------------------------------------------

SimObjectId zphSelectron::startSelectron(S32 argc, const char** argv)
{
   SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(argv[1]));
   // A style left out counts as 0.
   const S32 style = argc >= 3 ? Platform::atoi(argv[2]) : 0;
   SimObject* extra = nullptr;
   if (argc == 4)
   {
      extra = Sim::findObject(argv[3]);
      if (!extra)
         Con::errorf("startSelectron() -- failed to find extra object [%s].", argv[3]);
   }
   const U32 typeMask = object ? object->getType() : 0;
   zphSelectronData* data = Zephrane::findSelectronData(typeMask, U8(style));
   // The range is checked on the full number because the lookup saw only its low byte: style 256
   // would pass for 0 and -1 for 255.
   if (!data || style < 0 || style > 255)
   {
      Con::errorf("startSelectron() -- failed to match object-type (%x/%d) to a selection-effect.", typeMask, style);
      return 0;
   }
   SimObject* parameters = new SimObject;
   if (!parameters->registerObject())
   {
      delete parameters;
      Con::errorf("zphSelectron: failed to register parameter object.");
      return 0;
   }
   const StringTableEntry prefix = Zephrane::getParameterFieldPrefix();
   parameters->assignDynamicFieldsFrom(data, prefix, false);
   // The extra object's fields come second, on top of those from the datablock.
   if (extra)
      parameters->assignDynamicFieldsFrom(extra, prefix, false);
   // These pointers turn null if the callback below deletes their objects, which a plain pointer
   // would not show.
   const SimObjectPtr<SimObject> extraHeld = extra;
   const SimObjectPtr<zphSelectronData> dataHeld = data;
   const SimObjectPtr<SimObject> holder = parameters;
   // Object id texts share one buffer: the extra's is copied before the holder's is formed.
   char extraId[16] = "";
   if (extra)
      std::snprintf(extraId, sizeof(extraId), "%u", extra->getId());
   const char* result = Con::executef(data, 3, "onPreactivate", parameters->getIdString(), extraId);
   // The callback may have deleted the datablock or the holder: nothing is left to start.
   if (vetoes(result) || dataHeld.isNull() || holder.isNull())
   {
      deleteHolder(holder);
      return 0;
   }
   zphSelectronData* copy = nullptr;
   if (data->getSubstitutionCount() > 0)
   {
      // Substitutions are written into a private copy, so the shared datablock keeps its values
      // for later starts.
      copy = new zphSelectronData(*data, true);
      data->performSubstitutions(copy, parameters, 0);
   }
   zphSelectron* selectron = new zphSelectron(false);
   selectron->setDataBlock(data);
   // Set directly after setDataBlock(), so the selectron is bound to the registered datablock but
   // reads its values from the copy. The destructor deletes a temporary copy.
   if (copy)
      selectron->mData = copy;
   selectron->setExtraObject(extraHeld);
   selectron->assignDynamicFieldsFrom(parameters, prefix, false);
   deleteHolder(holder);
   if (!selectron->registerObject())
   {
      Con::errorf("zphSelectron: failed to register selectron instance.");
      delete selectron;
      return 0;
   }
   // Binding and activation wait for the event, so what "onActivate" sets on the selectron, such
   // as its time factor, is there before the first phrase starts.
   Sim::postEvent(selectron, new SelectronFinishStartupEvent, Sim::getCurrentTime());
   Con::executef(data, 2, "onActivate", selectron->getIdString());
   return selectron->getId();
}

// The counts include the function's own name: the object is required, the style and the extra
// object are optional. The result is 0 when nothing was started.
ConsoleFunction(startSelectron, S32, 2, 4)
{
   return S32(zphSelectron::startSelectron(argc, argv));
}

ConsoleMethod(zphSelectron, setTimeFactor, void, 3, 3)
{
   object->setTimeFactor(F32(Platform::atof(argv[2])));
}

ConsoleMethod(zphSelectron, interrupt, void, 2, 2)
{
   // Nothing is cut off at once: the next step of an active selectron stops the main phrase and
   // moves on to Deselecting.
   object->raise(zphSelectron::StopEvent);
}

ConsoleMethod(zphSelectron, stopSelectron, void, 2, 2)
{
   // Raising the bit again changes nothing, so repeated calls do no harm.
   object->raise(zphSelectron::StopEvent);
}
