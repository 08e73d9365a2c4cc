// The effectron: start-up, the state machine on both sides, the ghost update and the script
// functions.
#include "zph/zphEffectron.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include "sim/netConnection.h"
#include "zph/zephrane.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectVector.h"
#include <cmath>
#include <cstdio>
#include <cstring>

// Runs one phrase of effects from start to self-deletion, with the server deciding and a ghost
// following the requests it receives. Script "new" and startEffectron both lead to
// scheduleStartup, whose event builds the constraints, opens scoping and sets the activate
// request. From then on desiredState picks the next state from mRequests, mElapsed and the phrase,
// and enterState does the work of the change. processTick drives that pair on the server and
// advanceTime on a ghost. In both, constraints are sampled before the phrase is updated, so
// effects see the positions of the same step.
IMPLEMENT_CO_NETOBJECT(zphEffectron);

namespace
{
const char* const InvalidUpdate = "Invalid packet zphEffectron::unpackUpdate()";
// The server's phrase clock advances by this much per processTick call, so it has to match the
// length of a simulation tick.
constexpr F32 TickSeconds = 0.032f;

// Posted for the current time, so the finish runs from the event queue and not inside the call
// that schedules it. That gap lets startEffectron add its constraint after scheduling and still
// have it present when the constraints are built.
class EffectronFinishStartupEvent : public SimEvent
{
public:
   void process(SimObject* object) override
   {
      if (zphEffectron* effectron = dynamic_cast<zphEffectron*>(object))
         effectron->finishStartup();
   }
};

// Deletes through the event queue, so enterState can order the effectron's end without destroying
// the object whose tick is still running.
class ObjectDeleteEvent : public SimEvent
{
public:
   void process(SimObject* object) override { object->deleteObject(); }
};

Point3F listenerPosition()
{
   F32 listener[3] = {0.0f, 0.0f, 0.0f};
   alGetListener3f(AL_POSITION, &listener[0], &listener[1], &listener[2]);
   return Point3F(listener[0], listener[1], listener[2]);
}

/// "onPreactivate" cancels only with a result that has text and reads false.
bool cancels(const char* result)
{
   // A handler that returns nothing or an empty string lets the start go on; a result such as "0"
   // stops it.
   return result && *result && !Platform::atob(result);
}
} // namespace

void addToMissionCleanup(SimObject* object)
{
   SimGroup* cleanup = nullptr;
   if (Sim::findObject("MissionCleanup", cleanup))
      cleanup->addObject(object);
}

// ---- Life -------------------------------------------------------------------------------------------

zphEffectron::zphEffectron() : zphEffectron(true) {}

zphEffectron::zphEffectron(bool createdByNew)
{
   // Nothing may be ghosted until startScoping has run, because the explicit client list and the
   // constraints are not settled before then.
   mNetFlags &= ~U32(Ghostable | ScopeAlways);
   mCreatedByNew = createdByNew;
   mConstraintMgr->addPredefinedName(3, StringTable->insert("camera"));
   mConstraintMgr->addPredefinedName(0, StringTable->insert("listener"));
}

zphEffectron::~zphEffectron()
{
   delete mPhrase;
   // Only the per-instance copy belongs to the effectron. The shared datablock serves other
   // instances and must not be deleted here.
   if (mData && mData->isTempClone())
      delete mData;
}

bool zphEffectron::onNewDataBlock(GameBaseData* dataBlock)
{
   zphEffectronData* data = dynamic_cast<zphEffectronData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   // A second datablock change would otherwise leak the copy made for the previous one.
   if (mData && mData->isTempClone())
      delete mData;
   mData = data;
   if (isGhost())
   {
      // The copy is filled in onAdd, once the parameter fields have arrived.
      if (data->getSubstitutionCount() > 0)
         mData = new zphEffectronData(*data, true);
      return true;
   }
   // Set by setExecDataBlock before the datablock is assigned, which marks the startEffectron
   // path. That path evaluates the copy itself from its parameter object, so no substitution is
   // done here.
   if (mPendingExec)
   {
      mExecDataBlock = mPendingExec;
      return true;
   }
   if (mCreatedByNew)
   {
      // The parameter fields must be on the effectron before performSubstitutions, which is given
      // this object to evaluate the statements against.
      assignDynamicFieldsFrom(data, Zephrane::getParameterFieldPrefix(), true);
      if (data->getSubstitutionCount() > 0)
      {
         mData = new zphEffectronData(*data, true);
         data->performSubstitutions(mData, this, mRanking);
      }
   }
   return true;
}

bool zphEffectron::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (isGhost())
   {
      // A ghost's copy was made in onNewDataBlock but left unevaluated; it is filled here before
      // the first advanceTime can start a phrase from it.
      if (mData && mData->isTempClone() && mExecDataBlock)
         mExecDataBlock->performSubstitutions(mData, this, mRanking);
      return true;
   }
   // With postponeActivation set, nothing more happens until script calls activate. An effectron
   // from startEffectron is scheduled by that function instead.
   if (mCreatedByNew && !mPostponeActivation)
      scheduleStartup();
   return true;
}

void zphEffectron::scheduleStartup()
{
   // Set before "onActivate" runs, so a call to activate from within that callback is refused
   // rather than posting a second finish event.
   mStartupScheduled = true;
   Sim::postEvent(this, new EffectronFinishStartupEvent, Sim::getCurrentTime());
   if (mExecDataBlock)
      Con::executef(mExecDataBlock, 2, "onActivate", getIdString());
}

void zphEffectron::activate()
{
   // Three cases are refused: an effectron not made by "new", one that was not postponed, and one
   // whose start is already scheduled.
   if (!mCreatedByNew || !mPostponeActivation || mStartupScheduled)
   {
      Con::errorf("zphEffectron::activate() -- activate() is only required when creating an effectron with the "
                  "\"new\" operator and the postponeActivation field is set to \"true\".");
      return;
   }
   scheduleStartup();
}

void zphEffectron::finishStartup()
{
   // Constraints come first, so they exist before a client can be sent the object and before the
   // request lets the next tick start the phrase.
   buildConstraints();
   startScoping();
   request(ActivateRequest);
}

void zphEffectron::buildConstraints()
{
   // Runs once per object. unpackUpdate may reach this again with late constraints, and a call
   // without a datablock leaves the flag clear so that a later call can still build.
   if (mConstraintsBuilt || !mData)
      return;
   Vector<zphConstraintDef> definitions;
   mData->gatherConstraintDefs(definitions);
   mConstraintMgr->buildConstraints(definitions, !isGhost(), -1.0f);
   mCameraObject = getCamera(nullptr);
   if (SceneObject* camera = mCameraObject)
      mCameraId = mConstraintMgr->setReferenceObject(StringTable->insert("camera"), camera);
   // Only a ghost has a listener, so on the server mListenerId stays none.
   if (isGhost())
      mListenerId = mConstraintMgr->setReferencePoint(StringTable->insert("listener"), listenerPosition(),
                                                      Point3F(0, 0, 1));
   mConstraintMgr->processAfterSources(this);
   mConstraintsBuilt = true;
}

void zphEffectron::startScoping()
{
   if (mScopingStarted)
      return;
   mScopingStarted = true;
   // With no explicit clients the effectron is in scope for everyone; otherwise only the listed
   // connections are told to keep it in scope.
   if (mExplicitClients.empty())
   {
      mNetFlags |= Ghostable;
      setScopeAlways();
      return;
   }
   mNetFlags |= Ghostable;
   for (NetConnection* connection : mExplicitClients)
      connection->objectLocalScopeAlways(this);
}

void zphEffectron::request(U8 bits)
{
   // Bits are only added here, never taken away, so on the server an activate request is still set
   // when a deactivate or done request joins it. The mask bit sends the whole set to clients.
   mRequests |= bits;
   setMaskBits(StateMask);
}

void zphEffectron::setTimeFactor(F32 factor)
{
   // Zero, negative, infinite and NaN factors all become 1, whether they come from script or from
   // the network. The value is read when a phrase is made and sent with the initial update, so a
   // later call does not by itself change a running phrase.
   mTimeFactor = std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

// ---- The state machine ------------------------------------------------------------------------------

U8 zphEffectron::desiredState()
{
   // Gives at most one step per call. If activate and interrupt are both set while idle, the first
   // call still answers Active and the next one Cleanup.
   switch (mState)
   {
   case Idle:
      return (mRequests & ActivateRequest) ? U8(Active) : U8(Idle);
   case Active:
      if (mRequests & (InterruptRequest | DeactivateRequest))
         return Cleanup;
      // The order matters: recycle is tried only once the phrase has expired, and a successful
      // recycle keeps the state Active for another loop.
      if (!mPhrase || (mPhrase->expired(mElapsed) && !mPhrase->recycle(mElapsed)))
         return Cleanup;
      return Active;
   case Cleanup:
      // Cleanup lasts until the phrase has no current effects left, which gives fading effects
      // time to finish. Done and Late fall to the default, so this function never leaves them.
      return (!mPhrase || mPhrase->getCurrentEffects()->count() == 0) ? U8(Done) : U8(Cleanup);
   default:
      return mState;
   }
}

void zphEffectron::startPhrase(F32 startTime, F32 now)
{
   // Objects and points set explicitly are applied before the effects are created and started
   // against them. Any earlier phrase is then replaced.
   applyExplicitConstraints();
   delete mPhrase;
   mPhrase = new zphPhrase(!isGhost(), true);
   mPhrase->init(mData ? &mData->getEffects() : nullptr, mData ? mData->duration : 0.0f, this, mTimeFactor,
                 mData ? mData->numLoops : 1, 0, 0.0f);
   mPhrase->start(startTime, now);
}

void zphEffectron::enterState(U8 state)
{
   if (state == mState)
      return;
   // Must run while mState still holds the old state. Stopping the phrase here covers every way
   // out of Active, on the server and on a ghost alike.
   if (mState == Active && mPhrase)
      mPhrase->stop(mElapsed);
   mState = state;
   if (isGhost())
   {
      if (state == Active)
      {
         // A ghost's clock is not reset, as it has been counting since the object was added. If it
         // stands at 0.3 s, the constraint start time is set 300 ms back and the phrase starts at
         // 0.3, so its effects still play from their beginning.
         mConstraintMgr->setStartTime(Platform::getVirtualMilliseconds() - U32(mElapsed * 1000.0f));
         startPhrase(mElapsed, mElapsed);
      }
      return;
   }
   switch (state)
   {
   case Active:
      mConstraintMgr->setStartTime(Platform::getVirtualMilliseconds());
      mElapsed = 0.0f;
      startPhrase(0.0f, 0.0f);
      break;
   case Cleanup:
      // Reached also when the phrase simply ran out, so clients hear of the end, and a late client
      // sees the bit and does not join.
      request(DeactivateRequest);
      break;
   case Done:
   {
      request(DoneRequest);
      F32 end = mElapsed;
      if (mPhrase)
      {
         // A stopped phrase with a negative duration has no end of its own to ask for, so its end
         // is taken as now plus the longest fade-out.
         const F32 phraseEnd = (mPhrase->willStop() && mPhrase->getDuration() < 0.0f)
                                  ? mElapsed + mPhrase->getLongestFadeOut()
                                  : mPhrase->getEnd();
         if (phraseEnd > end)
            end = phraseEnd;
      }
      double delay = double(end - mElapsed);
      // Written as a negated comparison so that NaN becomes zero too.
      if (!(delay > 0.0))
         delay = 0.0;
      // Adds half a second to the time left. With mElapsed at 10 s and a phrase end of 10.25 s,
      // that is 250 + 500 = 750 ms.
      double ms = std::floor(delay * 1000.0 + 500.0);
      const double most = double(0xFFFFFFFFu - Sim::getCurrentTime());
      // Keeps the sum of current time and delay within 32 bits; a wrapped event time would lie in
      // the past.
      if (ms > most)
         ms = most;
      Sim::postEvent(this, new ObjectDeleteEvent, Sim::getCurrentTime() + U32(ms));
      if (mExecDataBlock)
         Con::executef(mExecDataBlock, 2, "onDeactivate", getIdString());
      break;
   }
   default:
      break;
   }
}

void zphEffectron::processTick(const Move* move)
{
   // A script callback of an effect may delete the effectron: its memory stays to the step's end.
   SimObjectUse hold(this);
   Parent::processTick(move);
   if (isGhost())
      return;
   // The clock stands still while idle, and enterState sets it back to zero on activation, so
   // server time counts from the start of the phrase.
   if (mState != Idle)
      mElapsed += TickSeconds;
   enterState(desiredState());
   if (mState == Idle)
      return;
   mConstraintMgr->sample(TickSeconds, Platform::getVirtualMilliseconds(), nullptr);
   if (mPhrase)
      mPhrase->update(TickSeconds, mElapsed);
}

void zphEffectron::advanceTime(F32 seconds)
{
   SimObjectUse hold(this);
   Parent::advanceTime(seconds);
   if (!isGhost())
      return;
   // Unlike the server's, this clock also runs while idle or late. A late client's value is
   // overwritten with the server's when it joins.
   mElapsed += seconds;
   enterState(desiredState());
   if (mState == Idle || mState == Late)
      return;
   // The listener moves freely, so its point is refreshed every frame before sampling. A none id
   // means no such point was set up.
   if (!mListenerId.isNone())
      mConstraintMgr->setReferencePoint(mListenerId, listenerPosition(), Point3F(0, 0, 1));
   Point3F cameraPosition;
   SceneObject* camera = getCamera(&cameraPosition);
   // The reference is set again only when the camera object changes, for example when control
   // passes to another object.
   if (!mCameraId.isNone() && camera != mCameraObject)
   {
      mConstraintMgr->setReferenceObject(mCameraId, camera);
      mCameraObject = camera;
   }
   mConstraintMgr->sample(seconds, Platform::getVirtualMilliseconds(), camera ? &cameraPosition : nullptr);
   if (mPhrase)
      mPhrase->update(seconds, mElapsed);
}

void zphEffectron::inflictDamage(const char* label, const char* flavor, SimObjectId target, F32 damage, U8 repeats,
                                 F32 areaDamage, F32 areaRadius, const Point3F& position, F32 areaImpulse)
{
   // Damage is reported to the script of the shared datablock; without one there is nobody to
   // call.
   if (!mExecDataBlock)
      return;
   char targetText[16], damageText[32], repeatText[8], positionText[96], areaText[32], radiusText[32],
      impulseText[32];
   std::snprintf(targetText, sizeof(targetText), "%u", target);
   std::snprintf(damageText, sizeof(damageText), "%g", damage);
   std::snprintf(repeatText, sizeof(repeatText), "%u", U32(repeats));
   std::snprintf(positionText, sizeof(positionText), "%f %f %f", position.x, position.y, position.z);
   std::snprintf(areaText, sizeof(areaText), "%g", areaDamage);
   std::snprintf(radiusText, sizeof(radiusText), "%g", areaRadius);
   std::snprintf(impulseText, sizeof(impulseText), "%g", areaImpulse);
   Con::executef(mExecDataBlock, 11, "onDamage", getIdString(), label, flavor, targetText, damageText, repeatText,
                 positionText, areaText, radiusText, impulseText);
}

// ---- Ghost update -----------------------------------------------------------------------------------

U32 zphEffectron::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const S32 startBit = stream->getBitPosition();
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // The flags and values from here on must match unpackUpdate bit for bit, since one missing or
   // extra bit shifts everything read after it.
   if (stream->writeFlag(mask & InitialUpdateMask))
   {
      NetObject* extra = dynamic_cast<NetObject*>(getExtra());
      if (stream->writeFlag(extra != nullptr))
      {
         const S32 index = connection ? connection->getGhostIndex(extra) : -1;
         if (stream->writeFlag(index != -1))
            stream->writeInt(U32(index), GhostIndexBits);
         else if (stream->writeFlag(extra->getScopeId() != 0))
            stream->writeInt(extra->getScopeId(), 14);
      }
      stream->write(mTimeFactor);
      GameConnection* game = dynamic_cast<GameConnection*>(connection);
      // A client not yet zoned in gets false here and goes into Late. Its constraints follow once
      // notifyNewClient has set ConstraintsMask.
      if (stream->writeFlag(game && game->isZonedIn()))
         packConstraints(connection, stream);
   }
   // ConstraintsMask forces the state out as well, because a late client needs the requests and
   // elapsed time to decide whether to join.
   if (stream->writeFlag(mask & (StateMask | ConstraintsMask)))
   {
      stream->write(mRequests);
      stream->write(mState);
      stream->write(mElapsed);
   }
   // Left out of an initial update, which has already settled above whether constraints are sent.
   if (stream->writeFlag((mask & ConstraintsMask) && !(mask & InitialUpdateMask)))
      packConstraints(connection, stream);
   reportPacketUsage(stream, startBit, "zphEffectron:");
   if (!stream->isValid() && !mWriteFailureReported)
   {
      // Reported once per effectron, or a repeated failure would fill the console.
      mWriteFailureReported = true;
      Con::errorf("zphEffectron::packUpdate(): write failure occurred, possibly caused by packet-size overrun.");
   }
   return retMask;
}

void zphEffectron::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   const bool initial = stream->readFlag();
   bool constraintsWithInitial = false;
   if (initial)
   {
      if (stream->readFlag())
      {
         if (stream->readFlag())
         {
            const S32 index = S32(stream->readInt(GhostIndexBits));
            if (connection)
               setExtraObject(connection->resolveGhost(index));
         }
         else if (stream->readFlag())
            stream->readInt(14);
      }
      F32 factor = 1.0f;
      stream->read(&factor);
      setTimeFactor(factor);
      constraintsWithInitial = stream->readFlag();
      if (constraintsWithInitial)
      {
         if (!unpackConstraints(connection, stream))
            return;
         buildConstraints();
      }
   }
   U8 requests = 0, state = 0;
   F32 elapsed = 0.0f;
   const bool stateSent = stream->readFlag();
   if (stateSent)
   {
      stream->read(&requests);
      stream->read(&state);
      stream->read(&elapsed);
      // Elapsed time is later converted to unsigned milliseconds, so NaN, infinite and negative
      // values are rejected before anything uses them.
      if (!stream->isValid() || !std::isfinite(elapsed) || elapsed < 0.0f)
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // On a ghost the received set replaces the old one. The next advanceTime acts on it through
      // desiredState.
      mRequests = requests;
   }
   const bool lateConstraints = stream->readFlag();
   if (lateConstraints)
   {
      if (!unpackConstraints(connection, stream))
         return;
      buildConstraints();
   }
   if (!stream->isValid())
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   if (initial && !constraintsWithInitial)
      mState = Late;
   if (lateConstraints && !initial && mState == Late)
   {
      mRequests = requests;
      // A late client joins only if the datablock allows it and no ending request is set;
      // otherwise it goes to Done without playing anything.
      const bool joins = mChoreographerData && mChoreographerData->execOnNewClients &&
                         !(requests & (DeactivateRequest | DoneRequest | InterruptRequest));
      if (!joins)
         mState = Done;
      else if (requests & ActivateRequest)
      {
         mElapsed = elapsed;
         mState = Active;
         mConstraintMgr->setStartTime(Platform::getVirtualMilliseconds() - U32(mElapsed * 1000.0f));
         // Start time 0 with the server's elapsed time as now puts the phrase in mid-course: at 4
         // s elapsed it is treated as begun 4 s ago. enterState is bypassed because it would start
         // the phrase from its beginning.
         startPhrase(0.0f, mElapsed);
      }
   }
}

// ---- startEffectron ---------------------------------------------------------------------------------

SimObjectId zphEffectron::startEffectron(S32 argc, const char** argv)
{
   zphEffectronData* data = nullptr;
   if (!Sim::findObject(argv[1], data))
   {
      Con::errorf("startEffectron() -- failed to find datablock [%s].", argv[1]);
      return 0;
   }
   // The argument count tells the forms apart: 3 is datablock and extra, 4 is datablock, source
   // and constraint name, 5 is all of them.
   const char* source = argc >= 4 ? argv[2] : nullptr;
   const char* name = argc >= 4 ? argv[3] : nullptr;
   SimObject* extra = nullptr;
   if (argc == 3 || argc == 5)
   {
      extra = Sim::findObject(argv[argc - 1]);
      // A missing extra object is reported, but the start goes on without it.
      if (!extra)
         Con::errorf("startEffectron() -- failed to find extra object [%s].", argv[argc - 1]);
   }
   // A temporary object gathers the parameters so that "onPreactivate" can change them before an
   // effectron exists. Every later path deletes it.
   SimObject* parameters = new SimObject;
   if (!parameters->registerObject())
   {
      delete parameters;
      Con::errorf("zphEffectron: failed to register parameter object.");
      return 0;
   }
   const StringTableEntry prefix = Zephrane::getParameterFieldPrefix();
   parameters->assignDynamicFieldsFrom(data, prefix, false);
   // Copied after the datablock's fields, so the extra object's value replaces one of the same
   // name.
   if (extra)
      parameters->assignDynamicFieldsFrom(extra, prefix, false);
   // The callback may delete the extra object; the held pointer then reads null, where the raw one
   // would dangle.
   const SimObjectPtr<SimObject> extraHeld = extra;
   // Each id in a buffer of its own: getIdString's one shared buffer would give both arguments
   // the same text.
   char parametersId[16], extraId[16] = "";
   std::snprintf(parametersId, sizeof(parametersId), "%u", parameters->getId());
   if (extra)
      std::snprintf(extraId, sizeof(extraId), "%u", extra->getId());
   const char* result = Con::executef(data, 3, "onPreactivate", parametersId, extraId);
   if (cancels(result))
   {
      parameters->deleteObject();
      return 0;
   }
   zphEffectronData* copy = nullptr;
   if (data->getSubstitutionCount() > 0)
   {
      copy = new zphEffectronData(*data, true);
      // Comes after "onPreactivate", so the statements see the parameters as the callback left
      // them.
      data->performSubstitutions(copy, parameters, 0);
   }
   zphEffectron* effectron = new zphEffectron(false);
   effectron->setExecDataBlock(data);
   effectron->setDataBlock(data);
   effectron->setExtraObject(extraHeld);
   effectron->assignDynamicFieldsFrom(parameters, prefix, false);
   parameters->deleteObject();
   if (!effectron->registerObject())
   {
      Con::errorf("zphEffectron: failed to register effectron instance.");
      // The effectron has not taken the copy yet, so its destructor would not free it.
      delete copy;
      delete effectron;
      return 0;
   }
   if (copy)
   {
      // Put in place only after registration, because onNewDataBlock points mData at the shared
      // datablock. From here on the destructor frees the copy.
      effectron->mData = copy;
   }
   addToMissionCleanup(effectron);
   effectron->scheduleStartup();
   // An unresolved source is reported, yet the effectron still runs and its id is returned.
   if (source && !effectron->addConstraint(source, StringTable->insert(name)))
      Con::errorf("startEffectron() -- failed to find constraint object [%s].", source);
   return effectron->getId();
}

ConsoleFunction(startEffectron, S32, 2, 5)
{
   return S32(zphEffectron::startEffectron(argc, argv));
}

ConsoleMethod(zphEffectron, setTimeFactor, void, 3, 3)
{
   object->setTimeFactor(F32(Platform::atof(argv[2])));
}

ConsoleMethod(zphEffectron, interrupt, void, 2, 2)
{
   object->request(zphEffectron::InterruptRequest);
}

ConsoleMethod(zphEffectron, activate, void, 2, 2)
{
   object->activate();
}
