// The AI connection: its one move, its script methods and aiConnect.
#include "game/aiConnection.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "math/mMathFn.h"
#include "platform/platform.h"

// Script writes one field of a stored move at a time, and every tick receives a copy of it with
// the angles brought into (-pi, pi]. The setter and getter find a field through one name table,
// which also says whether it is an angle or an axis. aiConnect registers a connection, puts it in
// the client group and then runs its onConnect method.
IMPLEMENT_CONOBJECT(AIConnection);

namespace
{
/// aiConnect takes 1 to 19 arguments, counted here with the function's name.
const S32 MinAIConnectArgs = 2;
const S32 MaxAIConnectArgs = 20;

/// An angle of a tick's move: one that script stored above pi turns the other way.
F32 tickAngle(F32 angle)
{
   // A stored 3pi/2 becomes -pi/2. Exactly pi stays pi, since the test is strict.
   return angle > M_PI_F ? angle - M_2PI_F : angle;
}

/// The move field of that name, or null.
template <class MoveType, class Field> Field* moveField(MoveType& move, const char* name, bool* isAngle)
{
   struct Entry
   {
      const char* name;
      Field MoveType::*field;
      bool angle;
   };
   static const Entry entries[] = {
       {"x", &MoveType::x, false},       {"y", &MoveType::y, false},         {"z", &MoveType::z, false},
       {"yaw", &MoveType::yaw, true},    {"pitch", &MoveType::pitch, true}, {"roll", &MoveType::roll, true},
   };
   for (const Entry& entry : entries)
      if (!Platform::stricmp(name, entry.name))
      {
         *isAngle = entry.angle;
         // isAngle is written only on a match, so callers set it to false beforehand.
         return &(move.*entry.field);
      }
   return nullptr;
}
} // namespace

AIConnection::AIConnection()
{
   mAIControlled = true;
}

void AIConnection::getMoveList(Move** moves, U32* count)
{
   // The whole move is copied first, so axes, triggers and free look go along; then only the
   // angles are replaced. mMove itself stays as script set it. The caller's pointer leads into
   // this object, and the next call overwrites what it points to.
   mTickMove = mMove;
   mTickMove.yaw = tickAngle(mMove.yaw);
   mTickMove.pitch = tickAngle(mMove.pitch);
   mTickMove.roll = tickAngle(mMove.roll);
   *moves = &mTickMove;
   *count = 1;
}

void AIConnection::clearMoves(U32) {}

bool AIConnection::setMoveField(const char* field, F32 value)
{
   bool isAngle = false;
   F32* target = moveField<Move, F32>(mMove, field, &isAngle);
   if (!target)
      return false;
   if (isAngle)
   {
      // The clamp comes before the shift: -pi/2 is stored as 3pi/2, while 4 becomes pi and does
      // not wrap round to a negative turn.
      const F32 angle = mClampF(value, -M_PI_F, M_PI_F);
      *target = angle < 0.0f ? angle + M_2PI_F : angle;
   }
   else
      *target = mClampF(value, -1.0f, 1.0f);
   return true;
}

F32 AIConnection::getMoveField(const char* field) const
{
   bool isAngle = false;
   const F32* value = moveField<const Move, const F32>(mMove, field, &isAngle);
   return value ? *value : 0.0f;
}

void AIConnection::setTrigger(S32 index, bool held)
{
   if (index >= 0 && index < S32(Move::MaxTriggerKeys))
      mMove.trigger[index] = held;
}

bool AIConnection::getTrigger(S32 index) const
{
   return index >= 0 && index < S32(Move::MaxTriggerKeys) && mMove.trigger[index];
}

ConsoleFunction(aiConnect, S32, MinAIConnectArgs, MaxAIConnectArgs)
{
   AIConnection* connection = new AIConnection;
   if (!connection->registerObject())
   {
      delete connection;
      Con::errorf("aiConnect: could not register the connection");
      return 0;
   }
   // The id is read before the script call, because onConnect may delete the connection.
   const SimObjectId id = connection->getId();
   Sim::getClientGroup()->addObject(connection);
   // The method's name and the object come first, then every argument given.
   const char* callArgs[MaxAIConnectArgs + 1];
   // With two arguments argc is 3, so slots 2 and 3 hold them and the count passed is 4. At the
   // limit of 20 the last slot used is 20, which is why the array has one more than the maximum.
   callArgs[0] = "onConnect";
   callArgs[1] = nullptr;
   for (S32 i = 1; i < argc; i++)
      callArgs[i + 1] = argv[i];
   Con::execute(connection, argc + 1, callArgs);
   return S32(id);
}

ConsoleMethod(AIConnection, setMove, void, 4, 4)
{
   object->setMoveField(argv[2], Platform::atof(argv[3]));
}

ConsoleMethod(AIConnection, getMove, F32, 3, 3)
{
   return object->getMoveField(argv[2]);
}

ConsoleMethod(AIConnection, setFreeLook, void, 3, 3)
{
   object->setFreeLook(Platform::atob(argv[2]));
}

ConsoleMethod(AIConnection, getFreeLook, bool, 2, 2)
{
   return object->getMove().freeLook;
}

ConsoleMethod(AIConnection, setTrigger, void, 4, 4)
{
   object->setTrigger(Platform::atoi(argv[2]), Platform::atob(argv[3]));
}

// The second argument is required and not read.
ConsoleMethod(AIConnection, getTrigger, bool, 4, 4)
{
   return object->getTrigger(Platform::atoi(argv[2]));
}

ConsoleMethod(AIConnection, getAddress, const char*, 2, 2)
{
   return "ai:local";
}
