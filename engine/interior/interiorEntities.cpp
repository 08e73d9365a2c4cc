// The world objects an interior resource describes besides its geometry, made real by an
// instance (magicButton, an editing tool): game entities of any scene class with a datablock
// and field values, and per moving part a group "<door>_g" holding its Path (a Marker per way
// point), its Triggers and the PathedInterior itself. Points of the resource are placed by the
// instance: its transform applied to the point scaled per axis by its scale.
//
// Only classes that derive from SceneObject are made from a record's class name: the class is
// looked up and checked before anything is constructed, so a file cannot make objects of any
// other kind.
#include "interior/interiorInstance.h"

#include "console/console.h"
#include "console/simManager.h"
#include "game/trigger.h"
#include "interior/interiorResource.h"
#include "interior/pathedInterior.h"
#include "sim/simPath.h"

#include <cstdio>

namespace
{
/// The record's name-value pairs as fields of the object.
void applyDictionary(SimObject* object, const InteriorDict& dictionary)
{
   for (const InteriorDict::Entry& entry : dictionary.entries)
      object->setDataField(StringTable->insert(entry.name), nullptr, entry.value);
}

void setField(SimObject* object, const char* name, const char* value)
{
   object->setDataField(StringTable->insert(name), nullptr, value);
}

void setField(SimObject* object, const char* name, S64 value)
{
   char text[24];
   std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
   setField(object, name, text);
}

MatrixF translation(const Point3F& p)
{
   MatrixF m(true);
   m.setPosition(p);
   return m;
}

const char* nameOf(StringTableEntry name)
{
   return name ? name : "";
}
} // namespace

MatrixF InteriorInstance::computeTriggerTransform(const InteriorResTrigger& trigger) const
{
   Point3F offset = trigger.offset;
   offset.convolve(mObjectScale);
   mObjectToWorld.mulV(offset);
   MatrixF transform = mObjectToWorld;
   transform.setPosition(mObjectToWorld.getPosition() + offset);
   return transform;
}

void InteriorInstance::magicButton()
{
   InteriorResource* resource = getResource();
   if (!resource)
      return;
   SimGroup* group = getGroup();
   const auto place = [&](Point3F p) {
      p.convolve(mObjectScale);
      mObjectToWorld.mulP(p);
      return p;
   };
   const auto addToGroup = [&](SimObject* object) {
      if (group)
         group->addObject(object);
   };

   for (U32 i = 0; i < resource->getNumGameEntities(); i++)
   {
      const InteriorResGameEntity& entity = *resource->getGameEntity(i);
      const char* className = nameOf(entity.gameClass);
      AbstractClassRep* rep = AbstractClassRep::findClassRep(className);
      SceneObject* object = nullptr;
      if (rep && rep->isClass(SceneObject::getStaticClassRep()))
         object = dynamic_cast<SceneObject*>(ConsoleObject::create(className));
      if (!object)
      {
         Con::errorf("Invalid game class for entity: %s", className);
         continue;
      }
      if (dynamic_cast<GameBase*>(object))
         setField(object, "dataBlock", nameOf(entity.datablock));
      object->setModStaticFields(true);
      applyDictionary(object, entity.dictionary);
      object->setModStaticFields(false);
      object->setTransform(translation(place(entity.position)));
      if (object->registerObject())
      {
         Con::errorf("Created entity: %s: %s", className, nameOf(entity.datablock));
         addToGroup(object);
      }
      else
      {
         Con::errorf("Failed to register entity: %s: %s", className, nameOf(entity.datablock));
         delete object;
      }
   }

   for (U32 i = 0; i < resource->getNumInteriorPathFollowers(); i++)
   {
      const InteriorPathFollower& follower = *resource->getInteriorPathFollower(i);
      PathedInterior* door = new PathedInterior;
      door->setDoorName(StringTable->insert(nameOf(follower.name)));
      door->setInteriorIndex(S32(follower.interiorIndex));
      door->setOffset(follower.offset);
      door->setInteriorResource(getInteriorFile());
      setField(door, "dataBlock", nameOf(follower.datablock));
      applyDictionary(door, follower.dictionary);

      SimGroup* doorGroup = new SimGroup;
      if (!doorGroup->registerObject())
      {
         delete doorGroup;
         delete door;
         continue;
      }
      addToGroup(doorGroup);
      char groupName[256];
      std::snprintf(groupName, sizeof(groupName), "%s_g", door->getDoorName());
      doorGroup->assignName(groupName);

      Path* path = new Path;
      if (path->registerObject())
         doorGroup->addObject(path);
      else
      {
         delete path;
         path = nullptr;
      }
      for (U32 w = 0; path && w < follower.wayPoints.size(); w++)
      {
         const InteriorPathFollower::WayPoint& wayPoint = follower.wayPoints[w];
         Marker* marker = new Marker;
         setField(marker, "msToNext", S64(wayPoint.msToNext));
         setField(marker, "smoothingType", wayPoint.smoothingType == Marker::SmoothingLinear ? "Linear" : "Spline");
         // A marker or trigger that does not register is dropped (unregistered objects are
         // never group members).
         if (!marker->registerObject())
         {
            delete marker;
            continue;
         }
         path->addObject(marker);
         // Joining the path numbers a marker by its place; the way point's index stands.
         setField(marker, "seqNum", S64(w));
         marker->setTransform(translation(place(wayPoint.position)));
      }

      for (const U32 id : follower.triggerIds)
      {
         const InteriorResTrigger& record = *resource->getTrigger(id);
         Trigger* trigger = new Trigger;
         setField(trigger, "dataBlock", nameOf(record.datablock));
         applyDictionary(trigger, record.dictionary);
         trigger->setTriggerPolyhedron(record.polyhedron);
         trigger->setScale(mObjectScale);
         trigger->setTransform(computeTriggerTransform(record));
         if (!trigger->registerObject())
         {
            delete trigger;
            continue;
         }
         doorGroup->addObject(trigger);
         trigger->assignName(record.name);
      }

      // The door stands where the instance places its interior, moved so that its offset
      // point lies on the first way point; the path then moves it from there.
      const Point3F w = place(follower.offset);
      const Point3F start = follower.wayPoints.empty() ? w : place(follower.wayPoints[0].position);
      MatrixF base = mObjectToWorld;
      base.setPosition(mObjectToWorld.getPosition() + start - w);
      door->setBaseTransform(base);
      door->setBaseScale(mObjectScale);

      // Registered before it joins the group, so a refused door is never a member.
      door->assignName(door->getDoorName());
      if (!door->registerObject())
      {
         Con::warnf("Warning, could not register door. Door skipped!");
         delete door;
         continue;
      }
      doorGroup->addObject(door);
   }
}
