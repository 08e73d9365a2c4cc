// The world editor's selection: members with delete notification and the selected flag, the
// centroids, and the moves, rotations and scales applied to every member.
#include "editor/worldEditor.h"

#include "console/console.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

// Keeps a set of scene objects without duplicates and applies edits to each of them. Joining,
// through addObject, registers a delete notification and sets the selected flag; leaving, through
// removeObject, undoes both, and onDeleteNotify covers a member that is deleted while still in the
// set. The transform methods read and write the members directly and keep no state of their own,
// so repeated calls add up.
IMPLEMENT_CONOBJECT(WorldEditor::Selection);

// Sets the flag on the object and also on its client copy, if getClientObj finds one. Sets without
// mAutoSelect leave the flags alone.
void WorldEditor::Selection::markSelected(SceneObject* object, bool selected) const
{
   if (!mAutoSelect)
      return;
   object->setSelected(selected);
   if (SceneObject* copy = WorldEditor::getClientObj(object))
      copy->setSelected(selected);
}

bool WorldEditor::Selection::contains(const SceneObject* object) const
{
   for (SceneObject* member : mObjects)
      if (member == object)
         return true;
   return false;
}

bool WorldEditor::Selection::addObject(SceneObject* object)
{
   // An object being removed is never added: nothing would take it out again.
   if (!object || !object->isRegistered() || contains(object))
      return false;
   mObjects.push_back(object);
   // Paired with clearNotify in removeObject. The notification is what keeps a deleted object from
   // staying behind as a dangling pointer.
   deleteNotify(object);
   markSelected(object, true);
   return true;
}

bool WorldEditor::Selection::removeObject(SceneObject* object)
{
   for (U32 i = 0; i < mObjects.size(); i++)
   {
      if (mObjects[i] != object)
         continue;
      mObjects.erase(i);
      clearNotify(object);
      markSelected(object, false);
      return true;
   }
   return false;
}

void WorldEditor::Selection::clear()
{
   // Goes through removeObject so that each member's notification and flag are undone. Every pass
   // removes the first member, so the loop ends when the set is empty.
   while (!mObjects.empty())
      removeObject(mObjects[0]);
}

void WorldEditor::Selection::onRemove()
{
   // Done before the parent's removal, so that no member keeps a flag or a notification for a set
   // that is going away.
   clear();
   Parent::onRemove();
}

void WorldEditor::Selection::onDeleteNotify(SimObject* object)
{
   for (U32 i = 0; i < mObjects.size(); i++)
      if (mObjects[i] == object)
      {
         // No clearNotify here, unlike removeObject, since the notification is the one being
         // delivered. Objects that are not members go to the parent.
         mObjects.erase(i);
         markSelected(static_cast<SceneObject*>(object), false);
         return;
      }
   Parent::onDeleteNotify(object);
}

Vector<SimObjectId> WorldEditor::Selection::ids() const
{
   Vector<SimObjectId> out;
   out.reserve(mObjects.size());
   for (SceneObject* member : mObjects)
      out.push_back(member->getId());
   return out;
}

Point3F WorldEditor::Selection::getCentroid() const
{
   Point3F sum(0.0f, 0.0f, 0.0f);
   for (SceneObject* member : mObjects)
      sum += member->getPosition();
   // A mean of the positions, not the middle of their extent: x values 0, 4 and 4 give 2.67. An
   // empty set returns the origin instead of dividing by zero.
   return mObjects.empty() ? sum : sum / F32(mObjects.size());
}

Point3F WorldEditor::Selection::getBoxCentroid() const
{
   Point3F sum(0.0f, 0.0f, 0.0f);
   for (SceneObject* member : mObjects)
      sum += WorldEditor::getBoxCenter(member);
   return mObjects.empty() ? sum : sum / F32(mObjects.size());
}

// Moves each member by delta. With a non-zero collision mask a member stays where it is if the ray
// from its old position to the new one hits something. Members are tested one by one, so some may
// move while others stay, and the ray follows the position only, not the whole box.
void WorldEditor::Selection::offset(const Point3F& delta)
{
   const U32 mask = U32(Con::getIntVariable("$EditorMovementCollisionMask", 0));
   for (SceneObject* member : mObjects)
   {
      MatrixF transform = member->getTransform();
      const Point3F from = transform.getPosition();
      const Point3F to = from + delta;
      if (mask)
      {
         // The moving object never blocks itself.
         member->disableCollision();
         RayInfo info;
         // The result is stored so that collision is enabled again before a blocked member is
         // skipped.
         const bool blocked = gServerContainer.castRay(from, to, mask, &info);
         member->enableCollision();
         if (blocked)
            continue;
      }
      transform.setColumn(3, to);
      member->setTransform(transform);
   }
}

// Replaces each member's rotation with the given one and keeps its position, so all members end up
// facing the same way.
void WorldEditor::Selection::orient(const MatrixF& rotation)
{
   for (SceneObject* member : mObjects)
   {
      MatrixF transform = rotation;
      transform.setColumn(3, member->getPosition());
      member->setTransform(transform);
   }
}

// A single member turns about its own axes; several turn as a group about the world axes. In both
// cases the centre stays fixed.
void WorldEditor::Selection::rotate(const Point3F& euler, const Point3F& centre)
{
   const MatrixF rotation(euler);
   if (mObjects.size() == 1)
   {
      // In the member's own frame about the centre: T x T(-l) x R x T(l), l the centre-to-
      // origin vector in the member's frame.
      SceneObject* member = mObjects[0];
      MatrixF transform = member->getTransform();
      MatrixF toObject = transform;
      toObject.inverse();
      // Example: an unrotated member at (2, 0, 0) turned half round z about the origin has l = (2,
      // 0, 0). Its origin goes to (2, 0, 0), then (-2, 0, 0), then (-4, 0, 0), and the old
      // transform puts it at (-2, 0, 0). With the centre at the member's position l is zero and it
      // spins in place.
      Point3F local = member->getPosition() - centre;
      toObject.mulV(local);
      MatrixF back(true), forth(true);
      back.setColumn(3, -local);
      forth.setColumn(3, local);
      transform.mul(back);
      transform.mul(rotation);
      transform.mul(forth);
      member->setTransform(transform);
      return;
   }
   for (SceneObject* member : mObjects)
   {
      MatrixF transform = member->getTransform();
      Point3F position = transform.getPosition() - centre;
      transform.setColumn(3, Point3F(0.0f, 0.0f, 0.0f));
      MatrixF turned = rotation;
      turned.mul(transform);
      // Swings the offset from the centre while the product above turns the member itself. In a
      // half turn about z around (3, 0, 0), members at x = 2 and x = 4 trade places.
      rotation.mulV(position);
      turned.setColumn(3, centre + position);
      // Keeps rounding errors from building up in the rotation over many small drags.
      turned.normalize();
      member->setTransform(turned);
   }
}

// Multiplies the present scale per axis, so a factor of 1 leaves an axis alone and 2 followed by
// 0.5 cancels out. Positions are not set, so the members do not spread apart.
void WorldEditor::Selection::scale(const Point3F& factors)
{
   for (SceneObject* member : mObjects)
   {
      const Point3F old = member->getScale();
      member->setScale(Point3F(old.x * factors.x, old.y * factors.y, old.z * factors.z));
   }
}

// To be matched by enableCollision on the same members: one that leaves the set in between is not
// reached by the second call.
void WorldEditor::Selection::disableCollision()
{
   for (SceneObject* member : mObjects)
      member->disableCollision();
}

void WorldEditor::Selection::enableCollision()
{
   for (SceneObject* member : mObjects)
      member->enableCollision();
}
