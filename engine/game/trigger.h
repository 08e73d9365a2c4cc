// Triggers: invisible convex volumes (a corner and three edge vectors) that tell scripts when
// game objects enter, stay in and leave them. Moving objects report themselves
// (potentialEnterObject); the trigger keeps the objects inside in entry order, re-tests them
// every tickPeriodMS (at tick granularity) and calls its datablock's "onEnterTrigger",
// "onLeaveTrigger" and "onTickTrigger". The datablock class's own versions of these forward
// "onTrigger" and "onTriggerTick" to the objects of the trigger's group. Script may delete
// anything from those callbacks: every walk holds deletion-safe pointers and re-checks.
//
// Triggers are server objects; clients get them only while the world editor is active.
//
// The polyhedron console type ("TriggerPolyhedron", twelve numbers: o, a, b, c) and the
// checked polyhedron reader of the wire are shared with physical zones.
#pragma once

#include "collision/earlyOutPolyList.h"
#include "collision/polyhedron.h"
#include "game/gameBase.h"
#include "sim/missionEditor.h"
#include "sim/objectTypes.h"
#include <vector>

class BitStream;
class Convex;

DefineConsoleType(TypeTriggerPolyhedron)

namespace TriggerPolyhedron
{
/// The parallelepiped of corner o and edges a, b, c: 8 points, 6 planes, 12 edges.
void build(Polyhedron& polyhedron, const Point3F& o, const Point3F& a, const Point3F& b, const Point3F& c);
/// Point 0 and the three edges from it, ordered by their far vertex, in "%7.7f".
void format(const Polyhedron& polyhedron, char* buffer, U32 size);
/// The polyhedron fields' set check: a text with a number that is not finite is refused with
/// the field's console error, and the polyhedron stays.
bool checkFieldText(ConsoleObject* object, const char* data);
/// The whole polyhedron: counts and raw 32-bit values.
void write(BitStream* stream, const Polyhedron& polyhedron);
/// The reader of write: false (the polyhedron untouched) for counts beyond the bytes left,
/// non-finite values or edge indices outside the lists.
bool read(BitStream* stream, Polyhedron& polyhedron);
/// The object box of the points (-0.5..0.5 without points) and the clip list's planes.
void apply(const Polyhedron& polyhedron, Box3F& objectBox, EarlyOutPolyList& clipList);
/// The clip list's base transform for an object: world to object, then the inverse scale.
void setClipTransform(EarlyOutPolyList& clipList, const MatrixF& worldToObject, const Point3F& scale);
/// Whether any polygon of the object, gathered in the volume's world box and sphere, survives
/// the planes; false without points.
bool testObject(const Polyhedron& polyhedron, EarlyOutPolyList& clipList, const Box3F& worldBox, SceneObject* object);
/// The slab test of a segment in object space against the object box.
bool castRay(SceneObject* owner, const Point3F& start, const Point3F& end, RayInfo* info);
/// One box convex of the object box per working list.
void buildConvex(SceneObject* owner, Convex& ownList, const Box3F& box, Convex* convex);
} // namespace TriggerPolyhedron

/// The editors' flag: set while the world editor is awake (after every object heard
/// onEditorEnable), cleared when it sleeps. Objects that draw only for the editor test it. It
/// is the mission editor's awake flag under the game's name, so world objects below the game
/// read the same flag.
inline bool& gEditorActive = gMissionEditorActive;

class TriggerData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   DECLARE_CONOBJECT(TriggerData);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   S32 tickPeriodMS = 100; ///< least time between membership checks; negative is 0
   S32 dynamicType = 0;    ///< only 0x8000000 joins the trigger's type mask
};

class Trigger : public GameBase
{
   typedef GameBase Parent;

public:

   Trigger();
   ~Trigger() override;
   DECLARE_CONOBJECT(Trigger);
   static void registerFields();
   /// Binds "pref::Trigger::renderAllTriggers".
   static void bindVariables();

   bool onAdd() override;
   void onRemove() override;
   void onDeleteNotify(SimObject* object) override;
   void onEditorEnable() override;
   void onEditorDisable() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void setTransform(const MatrixF& transform) override;
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   void buildConvex(const Box3F& box, Convex* convex) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;

   /// Called by moving objects for each trigger around them: tests the object unless inside.
   void potentialEnterObject(GameBase* object);
   bool testObject(GameBase* object);
   void setTriggerPolyhedron(const Polyhedron& polyhedron);
   const Polyhedron& getTriggerPolyhedron() const { return mTriggerPolyhedron; }

   S32 getNumTriggeringObjects() const { return mObjects.size(); }
   GameBase* getObject(S32 index) const;

   /// One translucent image per view; drawn only under $pref::Trigger::renderAllTriggers, as
   /// the four side walls of the trigger's box, faint green (triggerRender.cpp).
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   static bool smRenderAllTriggers;

private:
   /// The datablock's method with this trigger's id and, when given, the object's.
   bool callDataBlock(const char* method, GameBase* object);
   void removeObjectAt(S32 index);

   Polyhedron mTriggerPolyhedron;
   EarlyOutPolyList mClippedList;
   std::vector<SimObjectPtr<GameBase>> mObjects; // deletion-safe pointers never move as raw bytes
   TriggerData* mTriggerData = nullptr;
   U32 mLastThink = 0;
   U32 mCurrTick = 0;
   Convex* mConvexList;
};
