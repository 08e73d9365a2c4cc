// Triggers, their datablock, the polyhedron console type and what triggers share with zones.
#include "game/trigger.h"
#include "collision/boxConvex.h"
#include "collision/convex.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/finiteArgs.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/ghostTransform.h"
#include "math/mMathFn.h"
#include "math/mSphere.h"
#include "math/mathUtils.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Tracks which game objects are inside convex volumes and turns the changes into script calls. A
// candidate comes in through potentialEnterObject, is clipped against the volume's planes by
// testObject and joins mObjects; processTick later re-tests that list and drops what has left.
// setTriggerPolyhedron derives the object box, the clip planes and the clip transform from
// mTriggerPolyhedron, so it has to run before those tests mean anything. callDataBlock hands each
// event to the datablock, whose console methods pass it on to the trigger's group. The
// TriggerPolyhedron functions work only on what the caller passes in.
IMPLEMENT_CO_DATABLOCK(TriggerData);
IMPLEMENT_CO_NETOBJECT(Trigger);

bool Trigger::smRenderAllTriggers = false;

namespace
{
const char* const InvalidUpdate = "Invalid packet Trigger::unpackUpdate()";

/// At most this many points, planes or edges travel in one polyhedron.
const U32 MaxPolyhedronRecords = 1024;

bool finite(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

// ---- The polyhedron ---------------------------------------------------------------------------------

ConsoleType(TypeTriggerPolyhedron, Polyhedron, "TriggerPolyhedron")

ConsoleSetType(TypeTriggerPolyhedron)
{
   if (argc != 1)
   {
      Con::printf("(TypeTriggerPolyhedron) multiple args not supported for polyhedra");
      return;
   }
   Point3F o, a, b, c;
   // With fewer than twelve numbers the old polyhedron stays. The %g format also accepts "nan" and
   // "inf", which is why the field is registered with checkFieldText.
   if (std::sscanf(argv[0], "%g %g %g %g %g %g %g %g %g %g %g %g", &o.x, &o.y, &o.z, &a.x, &a.y, &a.z, &b.x, &b.y,
                   &b.z, &c.x, &c.y, &c.z) != 12)
   {
      Con::printf("Bad polyhedron!");
      return;
   }
   TriggerPolyhedron::build(*static_cast<Polyhedron*>(dptr), o, a, b, c);
}

ConsoleGetType(TypeTriggerPolyhedron)
{
   // The longest finite float prints as 48 characters here (sign, 39 digits, point, 7 decimals),
   // so twelve of them with 11 spaces and the terminator need 588 bytes.
   char* buffer = Con::getReturnBuffer(1024);
   TriggerPolyhedron::format(*static_cast<const Polyhedron*>(dptr), buffer, 1024);
   return buffer;
}

bool TriggerPolyhedron::checkFieldText(ConsoleObject* object, const char* data)
{
   if (FiniteArgs::isFiniteText(data))
      return true;
   FiniteArgs::refuseField(static_cast<SimObject*>(object), "polyhedron", data);
   return false;
}

void TriggerPolyhedron::build(Polyhedron& polyhedron, const Point3F& o, const Point3F& a, const Point3F& b,
                              const Point3F& c)
{
   polyhedron.pointList.setSize(8);
   Point3F* p = polyhedron.pointList.address();
   // The point order is a contract: the edge table below names these indices, and format relies on
   // points 1, 2 and 3 being the ends of a, b and c.
   p[0] = o;
   p[1] = o + a;
   p[2] = o + b;
   p[3] = o + c;
   p[4] = o + a + b;
   p[5] = o + a + c;
   p[6] = o + b + c;
   p[7] = o + a + b + c;

   // The normals follow the left-handed corner order the volumes were always given in.
   const auto plane = [](const Point3F& through, const Point3F& u, const Point3F& v) {
      Point3F normal;
      mCross(u, v, &normal);
      normal.normalize();
      return PlaneF(through, normal);
   };
   polyhedron.planeList.setSize(6);
   PlaneF* planes = polyhedron.planeList.address();
   // The first three planes pass through corner o, the last three through the opposite corner,
   // with the cross product reversed so that opposite faces look opposite ways. With a = +x, b =
   // -y, c = +z, plane 0 gets c x a = +y, which points out of the volume; with b = +y instead, the
   // same normal would point inward.
   planes[0] = plane(p[0], c, a);
   planes[1] = plane(p[0], a, b);
   planes[2] = plane(p[0], b, c);
   planes[3] = plane(p[7], b, a);
   planes[4] = plane(p[7], c, b);
   planes[5] = plane(p[7], a, c);

   // Each row is face, face, vertex, vertex. Row {0, 4, 1, 5} is the edge from o + a to o + a + c,
   // shared by plane 0 (through o, along a and c) and plane 4 (the far side along a). A change to
   // the point or plane order must be matched here.
   static const S32 Edges[12][4] = {{0, 1, 0, 1}, {0, 4, 1, 5}, {0, 3, 5, 3}, {0, 2, 3, 0}, {3, 2, 3, 6}, {2, 5, 6, 2},
                                    {2, 1, 2, 0}, {4, 1, 1, 4}, {1, 5, 4, 2}, {4, 5, 4, 7}, {3, 4, 5, 7}, {3, 5, 7, 6}};
   polyhedron.edgeList.setSize(12);
   for (S32 i = 0; i < 12; i++)
   {
      Polyhedron::Edge& edge = polyhedron.edgeList[i];
      edge.face[0] = Edges[i][0];
      edge.face[1] = Edges[i][1];
      edge.vertex[0] = Edges[i][2];
      edge.vertex[1] = Edges[i][3];
   }
}

void TriggerPolyhedron::format(const Polyhedron& polyhedron, char* buffer, U32 size)
{
   if (polyhedron.pointList.empty())
   {
      // Nothing to start from: the empty text.
      buffer[0] = 0;
      return;
   }
   // The far vertex of every edge from point 0, in the order of that vertex's index.
   S32 far[3] = {-1, -1, -1};
   S32 found = 0;
   const S32 points = S32(polyhedron.pointList.size());
   // For a polyhedron from build this finds vertices 1, 2 and 3, so the text gives back o, a, b,
   // c. The break counts a vertex once even if several edges join it to point 0.
   for (S32 vertex = 1; vertex < points && found < 3; vertex++)
      for (const Polyhedron::Edge& edge : polyhedron.edgeList)
         if ((edge.vertex[0] == 0 && edge.vertex[1] == vertex) || (edge.vertex[1] == 0 && edge.vertex[0] == vertex))
         {
            far[found++] = vertex;
            break;
         }
   const Point3F origin = polyhedron.pointList[0];
   Point3F v[3];
   for (S32 i = 0; i < 3; i++)
      v[i] = far[i] >= 0 ? polyhedron.pointList[far[i]] - origin : Point3F(0.0f, 0.0f, 0.0f);
   std::snprintf(buffer, size, "%7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f", origin.x,
                 origin.y, origin.z, v[0].x, v[0].y, v[0].z, v[1].x, v[1].y, v[1].z, v[2].x, v[2].y, v[2].z);
}

void TriggerPolyhedron::write(BitStream* stream, const Polyhedron& polyhedron)
{
   // Each list goes out as its count followed by its records: 12 bytes a point, 16 a plane, 16 an
   // edge. read checks counts against these sizes, so a new member in a record changes both
   // functions.
   stream->write(U32(polyhedron.pointList.size()));
   for (const Point3F& point : polyhedron.pointList)
   {
      stream->write(point.x);
      stream->write(point.y);
      stream->write(point.z);
   }
   stream->write(U32(polyhedron.planeList.size()));
   for (const PlaneF& plane : polyhedron.planeList)
   {
      stream->write(plane.x);
      stream->write(plane.y);
      stream->write(plane.z);
      stream->write(plane.d);
   }
   stream->write(U32(polyhedron.edgeList.size()));
   for (const Polyhedron::Edge& edge : polyhedron.edgeList)
   {
      stream->write(edge.face[0]);
      stream->write(edge.face[1]);
      stream->write(edge.vertex[0]);
      stream->write(edge.vertex[1]);
   }
}

bool TriggerPolyhedron::read(BitStream* stream, Polyhedron& polyhedron)
{
   // Each count is checked against the records and the bytes actually left.
   const auto readCount = [stream](U32 recordBytes, U32* count) {
      stream->read(count);
      const S32 left = stream->getReadByteSize();
      // Checking the count before setSize keeps a bad one from forcing a huge allocation. A count
      // of 100 points needs 1200 bytes left in the stream; the product is taken in 64 bits so that
      // it can't wrap.
      return stream->isValid() && *count <= MaxPolyhedronRecords && left >= 0 &&
             U64(*count) * recordBytes <= U64(left);
   };
   Polyhedron result;
   U32 count = 0;
   if (!readCount(12, &count))
      return false;
   result.pointList.setSize(count);
   for (Point3F& point : result.pointList)
   {
      stream->read(&point.x);
      stream->read(&point.y);
      stream->read(&point.z);
      if (!finite(point))
         return false;
   }
   if (!readCount(16, &count))
      return false;
   result.planeList.setSize(count);
   for (PlaneF& plane : result.planeList)
   {
      stream->read(&plane.x);
      stream->read(&plane.y);
      stream->read(&plane.z);
      stream->read(&plane.d);
      if (!finite(Point3F(plane.x, plane.y, plane.z)) || !std::isfinite(plane.d))
         return false;
   }
   if (!readCount(16, &count))
      return false;
   result.edgeList.setSize(count);
   for (Polyhedron::Edge& edge : result.edgeList)
   {
      stream->read(&edge.face[0]);
      stream->read(&edge.face[1]);
      stream->read(&edge.vertex[0]);
      stream->read(&edge.vertex[1]);
      // Edges come last in the stream, so both lists they index are already filled and their sizes
      // can bound the indices. If either list is empty, no edge can pass.
      for (S32 i = 0; i < 2; i++)
         if (edge.face[i] < 0 || edge.face[i] >= S32(result.planeList.size()) || edge.vertex[i] < 0 ||
             edge.vertex[i] >= S32(result.pointList.size()))
            return false;
   }
   if (!stream->isValid())
      return false;
   // The caller's polyhedron is replaced only here, after every check, so a failed read leaves it
   // as it was.
   polyhedron = result;
   return true;
}

void TriggerPolyhedron::apply(const Polyhedron& polyhedron, Box3F& objectBox, EarlyOutPolyList& clipList)
{
   if (polyhedron.pointList.empty())
      objectBox = Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
   else
   {
      // The box starts inside out, so the first point sets both corners and later points can only
      // widen it.
      objectBox = Box3F(Point3F(1e10f, 1e10f, 1e10f), Point3F(-1e10f, -1e10f, -1e10f));
      for (const Point3F& point : polyhedron.pointList)
      {
         objectBox.min.setMin(point);
         objectBox.max.setMax(point);
      }
   }
   clipList.clear();
   // The planes are emptied as their own step, so that a volume that is set again isn't also
   // clipped by its former planes.
   clipList.mPlaneList.clear();
   for (const PlaneF& plane : polyhedron.planeList)
      clipList.mPlaneList.push_back(plane);
}

void TriggerPolyhedron::setClipTransform(EarlyOutPolyList& clipList, const MatrixF& worldToObject,
                                         const Point3F& scale)
{
   MatrixF inverseScale(true);
   inverseScale.scale(Point3F(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z));
   MatrixF base;
   // The world transform is applied first and the scale divided out after it, which brings world
   // geometry into the unscaled space of the planes. With a scale of 2, a point 1 unit from the
   // object's origin lands at 0.5. No component of the scale may be zero.
   base.mul(inverseScale, worldToObject);
   clipList.setBaseMatrix(base);
}

bool TriggerPolyhedron::testObject(const Polyhedron& polyhedron, EarlyOutPolyList& clipList, const Box3F& worldBox,
                                   SceneObject* object)
{
   if (polyhedron.pointList.empty() || !object)
      return false;
   // The list is reused from test to test, so polygons left from the previous object must go first
   // or they would count as a hit for this one.
   clipList.clear();
   const Point3F center = (worldBox.min + worldBox.max) * 0.5f;
   // The sphere encloses the box: for a box from 0 to 2 on each axis the center is 1, 1, 1 and the
   // radius about 1.73.
   const SphereF sphere(center, (worldBox.max - center).len());
   object->buildPolyList(&clipList, worldBox, sphere);
   return !clipList.isEmpty();
}

bool TriggerPolyhedron::castRay(SceneObject* owner, const Point3F& start, const Point3F& end, RayInfo* info)
{
   const Box3F& box = owner->getObjBox();
   // The segment is cut down axis by axis to the part inside the box, as fractions of its length.
   // From x = -2 to x = 2 against a box of -0.5 to 0.5, x leaves 0.375 to 0.625, and the hit is at
   // x = -0.5. A start inside the box keeps enter at 0, so the hit is the start itself.
   F32 enter = 0.0f;
   F32 exit = 1.0f;
   for (S32 axis = 0; axis < 3; axis++)
   {
      const F32 s = start[axis];
      const F32 e = end[axis];
      const F32 low = box.min[axis];
      const F32 high = box.max[axis];
      if ((s < low && e < low) || (s > high && e > high))
         return false;
      const F32 d = e - s;
      // A segment parallel to this slab would divide by zero. The test above has already rejected
      // it if it lies outside, so the axis sets no limit.
      if (d == 0.0f)
         continue;
      F32 t0 = (low - s) / d;
      F32 t1 = (high - s) / d;
      if (t0 > t1)
         std::swap(t0, t1);
      enter = getMax(enter, t0);
      exit = getMin(exit, t1);
      if (exit < enter)
         return false;
   }
   // The reported normal is the reversed ray direction, turned by the owner's transform, and not
   // the normal of the face that was struck. A segment of almost no length is left unnormalized.
   Point3F normal = start - end;
   if (normal.len() > 0.0001f)
      normal.normalize();
   owner->getTransform().mulV(normal);
   info->t = enter;
   info->normal = normal;
   info->point = start + (end - start) * enter;
   info->material = 0;
   info->object = owner;
   return true;
}

void TriggerPolyhedron::buildConvex(SceneObject* owner, Convex& ownList, const Box3F& box, Convex* convex)
{
   ownList.collectGarbage();
   Box3F local;
   // The query box is brought into object space with a unit scale and the owner's scale is divided
   // out afterwards, since getObjBox is unscaled.
   MathUtils::transformBoundingBox(box, owner->getWorldTransform(), Point3F(1.0f, 1.0f, 1.0f), local);
   const Point3F& scale = owner->getScale();
   local.min.set(local.min.x / scale.x, local.min.y / scale.y, local.min.z / scale.z);
   local.max.set(local.max.x / scale.x, local.max.y / scale.y, local.max.z / scale.z);
   // A negative scale turns the range around: 1 to 3 divided by -2 gives -0.5 to -1.5, which must
   // be swapped before the overlap test.
   for (S32 axis = 0; axis < 3; axis++)
      if (local.min[axis] > local.max[axis])
         std::swap(local.min[axis], local.max[axis]);
   // The second test keeps repeated queries from piling up boxes for the same owner in one working
   // list.
   if (!local.isOverlapped(owner->getObjBox()) || convex->findInWorkingList(owner, Convex::BoxConvexType))
      return;
   BoxConvex* boxConvex = new BoxConvex;
   ownList.registerConvex(boxConvex);
   convex->addToWorkingList(boxConvex);
   boxConvex->setObject(owner);
   boxConvex->mCenter = owner->getObjBox().getCenter();
   boxConvex->mHalfSize = (owner->getObjBox().max - owner->getObjBox().min) * 0.5f;
}

// ---- TriggerData ----------------------------------------------------------------------------------------

void TriggerData::registerFields()
{
   Parent::registerFields();
   addField("tickPeriodMS", TypeS32, Offset(tickPeriodMS, TriggerData));
   addField("dynamicType", TypeS32, Offset(dynamicType, TriggerData));
}

bool TriggerData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // processTick casts the period to U32, where -1 would become 4294967295 and put off the next
   // check almost forever.
   if (tickPeriodMS < 0)
      tickPeriodMS = 0;
   // Only this one bit may pass from script into the type mask; other bits set in the field are
   // dropped.
   dynamicType &= 0x8000000;
   return true;
}

void TriggerData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The period is the only field added to the parent's data; dynamicType does not travel.
   stream->write(tickPeriodMS);
}

void TriggerData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&tickPeriodMS);
   if (tickPeriodMS < 0)
      tickPeriodMS = 0;
}

namespace
{
/// The trigger a datablock method names, or null.
Trigger* triggerArg(const char* text)
{
   Trigger* trigger = nullptr;
   return Sim::findObject(text, trigger) ? trigger : nullptr;
}

/// Calls the method on every member of the trigger's group with the arguments; members are
/// gathered first, since the script may change the group.
void forwardToGroup(Trigger* trigger, const char* method, const char* state)
{
   SimGroup* group = trigger->getGroup();
   if (!group)
      return;
   std::vector<SimObjectPtr<SimObject>> members;
   for (U32 i = 0; i < group->size(); i++)
      members.push_back(group->at(i));
   // The id is copied because a member's handler may delete the trigger while the loop still needs
   // the text.
   const std::string id = trigger->getIdString();
   for (SimObjectPtr<SimObject>& member : members)
   {
      // A member deleted by an earlier member's handler reads as null here and is skipped.
      if (!member.getObject())
         continue;
      if (state)
         Con::executef(member, 3, method, id.c_str(), state);
      else
         Con::executef(member, 2, method, id.c_str());
   }
}
} // namespace

ConsoleMethod(TriggerData, onEnterTrigger, void, 4, 4)
{
   // argv[2] is the first script argument, the trigger. Every entry sends "1", while "0" is sent
   // only once the trigger is empty: two objects coming and going give "1", "1", "0".
   if (Trigger* trigger = triggerArg(argv[2]))
      forwardToGroup(trigger, "onTrigger", "1");
}

ConsoleMethod(TriggerData, onLeaveTrigger, void, 4, 4)
{
   Trigger* trigger = triggerArg(argv[2]);
   // This count is right only because the trigger takes the object off its list before it calls
   // onLeaveTrigger.
   if (trigger && trigger->getNumTriggeringObjects() == 0)
      forwardToGroup(trigger, "onTrigger", "0");
}

ConsoleMethod(TriggerData, onTickTrigger, void, 3, 3)
{
   if (Trigger* trigger = triggerArg(argv[2]))
      forwardToGroup(trigger, "onTriggerTick", nullptr);
}

// ---- Trigger -------------------------------------------------------------------------------------------------

Trigger::Trigger() : mConvexList(new Convex)
{
   mTypeMask |= TriggerObjectType;
   mNetFlags &= ~Ghostable;
}

Trigger::~Trigger()
{
   delete mConvexList;
}

void Trigger::registerFields()
{
   Parent::registerFields();
   addProtectedField("polyhedron", TypeTriggerPolyhedron, Offset(mTriggerPolyhedron, Trigger),
                     TriggerPolyhedron::checkFieldText);
}

void Trigger::bindVariables()
{
   Con::addVariable("pref::Trigger::renderAllTriggers", TypeBool, &smRenderAllTriggers);
}

bool Trigger::onAdd()
{
   if (!Parent::onAdd() || !mTriggerData)
      return false;
   mTypeMask |= U32(mTriggerData->dynamicType) & 0x8000000;
   const std::string id = getIdString();
   SimObjectPtr<Trigger> self(this);
   // The script's onAdd runs before the volume is derived, so a polyhedron it sets is still picked
   // up below. It may also delete the trigger, hence the check before anything else is touched.
   Con::executef(this, 2, "onAdd", id.c_str());
   if (!self.getObject() || !isProperlyAdded() || isRemoved())
      return true;
   // The field writer fills in only mTriggerPolyhedron; the box and planes come from this call.
   // The copy keeps the argument apart from the member it is assigned to.
   const Polyhedron copy = mTriggerPolyhedron;
   setTriggerPolyhedron(copy);
   addToScene();
   return true;
}

void Trigger::onRemove()
{
   const std::string id = getIdString();
   Con::executef(this, 2, "onRemove", id.c_str());
   mConvexList->nukeList();
   removeFromScene();
   Parent::onRemove();
}

bool Trigger::onNewDataBlock(GameBaseData* dataBlock)
{
   mTriggerData = dynamic_cast<TriggerData*>(dataBlock);
   if (!mTriggerData || !Parent::onNewDataBlock(dataBlock))
   {
      // A failed change leaves no datablock at all, not the previous one; callDataBlock and
      // processTick both allow for that.
      mTriggerData = nullptr;
      return false;
   }
   scriptOnNewDataBlock();
   return true;
}

void Trigger::onEditorEnable()
{
   // The constructor clears Ghostable, so only between this call and onEditorDisable can the
   // trigger be sent to clients.
   mNetFlags |= Ghostable;
   setScopeAlways();
}

void Trigger::onEditorDisable()
{
   mNetFlags &= ~Ghostable;
   clearScopeAlways();
}

void Trigger::setTriggerPolyhedron(const Polyhedron& polyhedron)
{
   mTriggerPolyhedron = polyhedron;
   TriggerPolyhedron::apply(mTriggerPolyhedron, mObjectBox, mClippedList);
   // The base version is named so that Trigger::setTransform and its mask bit are skipped. The
   // clip transform is then set here, on ghosts as well as on the server.
   SceneObject::setTransform(getTransform());
   TriggerPolyhedron::setClipTransform(mClippedList, getWorldTransform(), getScale());
}

void Trigger::setTransform(const MatrixF& transform)
{
   Parent::setTransform(transform);
   if (isServerObject())
   {
      TriggerPolyhedron::setClipTransform(mClippedList, getWorldTransform(), getScale());
      setMaskBits(InitialUpdateMask);
   }
}

bool Trigger::testObject(GameBase* object)
{
   return TriggerPolyhedron::testObject(mTriggerPolyhedron, mClippedList, getWorldBox(), object);
}

GameBase* Trigger::getObject(S32 index) const
{
   return index >= 0 && index < S32(mObjects.size()) ? mObjects[index].getObject() : nullptr;
}

bool Trigger::callDataBlock(const char* method, GameBase* object)
{
   if (!mTriggerData)
      return false;
   SimObjectPtr<Trigger> self(this);
   const std::string id = getIdString();
   if (object)
   {
      const std::string other = object->getIdString();
      Con::executef(mTriggerData, 3, method, id.c_str(), other.c_str());
   }
   else
      Con::executef(mTriggerData, 2, method, id.c_str());
   // True means the trigger still exists after the script ran and its members may be used. It is
   // also false when there is no datablock to call.
   return self.getObject() && isProperlyAdded() && !isRemoved();
}

void Trigger::potentialEnterObject(GameBase* object)
{
   if (!object)
      return;
   for (const SimObjectPtr<GameBase>& inside : mObjects)
      if (inside.getObject() == object)
         return;
   if (!testObject(object))
      return;
   // The object is listed and watched for deletion before the script runs, so the handler already
   // sees it counted. The callback comes last because it may delete the trigger.
   mObjects.push_back(object);
   deleteNotify(object);
   callDataBlock("onEnterTrigger", object);
}

void Trigger::removeObjectAt(S32 index)
{
   GameBase* object = mObjects[index];
   mObjects.erase(mObjects.begin() + index);
   // This undoes the deleteNotify made on entry; without it the trigger would still be told about
   // an object that has left.
   if (object)
      clearNotify(object);
}

void Trigger::onDeleteNotify(SimObject* object)
{
   for (S32 i = 0; i < S32(mObjects.size()); i++)
      if (mObjects[i].getObject() == object)
      {
         // The entry goes before the callback so that the count is already right in script. An
         // object is listed at most once, so the search stops here.
         SimObjectPtr<GameBase> leaving = mObjects[i];
         mObjects.erase(mObjects.begin() + i);
         callDataBlock("onLeaveTrigger", leaving);
         break;
      }
   Parent::onDeleteNotify(object);
}

void Trigger::processTick(const Move* move)
{
   Parent::processTick(move);
   if (isGhost() || mObjects.empty())
      return;
   const U32 period = mTriggerData ? U32(mTriggerData->tickPeriodMS) : 0;
   // With a period of 100 the counter goes 0, 32, 64, 96, 128, so the fifth tick does the check. A
   // period of 0 still lets one tick pass between checks. The counter stands still while nothing
   // is inside.
   if (mCurrTick <= period + mLastThink)
   {
      mCurrTick += 32;
      return;
   }
   mCurrTick = mLastThink = 0;
   // Last entered first; the callbacks may delete anything, so the index is re-clamped.
   for (S32 i = S32(mObjects.size()) - 1; i >= 0; i--)
   {
      if (i >= S32(mObjects.size()))
      {
         // Suppose a callback shrinks the list from five objects to two while i is 4: the next
         // round has i = 3, which is set to 2 here and stepped down to 1, the last valid index.
         i = S32(mObjects.size());
         continue;
      }
      SimObjectPtr<GameBase> object = mObjects[i];
      if (object.getObject() && testObject(object))
         continue;
      removeObjectAt(i);
      // A null pointer is dropped without a callback. When the call returns false the trigger may
      // be gone, so the loop must not touch mObjects again.
      if (object.getObject() && !callDataBlock("onLeaveTrigger", object))
         return;
   }
   if (!mObjects.empty())
      callDataBlock("onTickTrigger", nullptr);
}

bool Trigger::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   return TriggerPolyhedron::castRay(this, start, end, info);
}

void Trigger::buildConvex(const Box3F& box, Convex* convex)
{
   TriggerPolyhedron::buildConvex(this, *mConvexList, box, convex);
}

U32 Trigger::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // The mask is not consulted: every update carries the full transform, scale and polyhedron, in
   // the order unpackUpdate reads them.
   writeTransformAndScale(stream, getTransform(), mObjectScale);
   TriggerPolyhedron::write(stream, mTriggerPolyhedron);
   return retMask;
}

void Trigger::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   MatrixF transform;
   Point3F scale;
   Polyhedron polyhedron;
   // Both parts are read into locals, so a bad packet sets the connection's error and leaves the
   // trigger's volume and placement alone.
   if (!readTransformAndScale(stream, &transform, &scale) || !TriggerPolyhedron::read(stream, polyhedron))
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   setTriggerPolyhedron(polyhedron);
   setScale(scale);
   setTransform(transform);
}

ConsoleMethod(Trigger, getNumObjects, S32, 2, 2)
{
   return object->getNumTriggeringObjects();
}

ConsoleMethod(Trigger, getObject, S32, 3, 3)
{
   // Index 0 is the object that has been inside longest. Text that isn't a number also reads as 0;
   // an index outside the list gives -1.
   GameBase* inside = object->getObject(S32(std::strtol(argv[2], nullptr, 10)));
   return inside ? S32(inside->getId()) : -1;
}
