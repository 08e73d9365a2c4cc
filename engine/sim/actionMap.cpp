// Action map bindings, the processing of one input event, the active maps and the table of
// held inputs.
#include "sim/actionMap.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

// Turns input events into script calls through bindings kept per device, modifiers and action. A
// press looks up its binding, records it in the shared break table and then runs the script; the
// release is answered from that table alone, so it reaches the binding that took the press even if
// that map is no longer active. handleEventGlobal asks the map at index 0 of the active set, and
// handleEvent asks the others from the last one down until one takes the event. Scripts may change
// or delete maps while they run, so what a call needs is copied beforehand.
IMPLEMENT_CONOBJECT(ActionMap);

namespace
{
/// The presses that bindings took and whose releases are still to come, across all maps.
Vector<ActionMap::BreakEntry>& breakTable()
{
   // One table serves all maps, because the map that took a press may be gone when the release
   // arrives.
   static Vector<ActionMap::BreakEntry> table;
   return table;
}

/// A key or button value (1 pressed, 0 released) through the binding's shaping: ranged maps
/// 0/1 to -1/1, inverted turns it round, then the scale and the dead zone.
F32 shapeKeyValue(F32 value, U32 flags, F32 deadZoneBegin, F32 deadZoneEnd, F32 scale)
{
   // With ranged, inverted and a scale of 2, a press goes 1 to -1 to -2 and a release goes 0 to -1
   // to 1 to 2. Inverted alone swaps 1 and 0.
   if (flags & ActionMap::Ranged)
   {
      value = 2.0f * value - 1.0f;
      if (flags & ActionMap::Inverted)
         value = -value;
   }
   else if (flags & ActionMap::Inverted)
      value = 1.0f - value;
   if (flags & ActionMap::HasScale)
      value *= scale;
   // The zone is compared with the scaled value, and both of its ends belong to it.
   if ((flags & ActionMap::HasDeadZone) && value >= deadZoneBegin && value <= deadZoneEnd)
      value = 0.0f;
   return value;
}

/// An axis value through the binding's shaping; the mouse's axes have no dead zone.
F32 shapeAxisValue(F32 value, const ActionMap::Node& node, bool withDeadZone)
{
   // The scale comes before the dead zone here too: 0.1 with a scale of 2 is tested as 0.2, so a
   // zone from -0.3 to 0.3 turns it into 0.
   if (node.flags & ActionMap::Inverted)
      value = -value;
   if (node.flags & ActionMap::HasScale)
      value *= node.scale;
   if (withDeadZone && (node.flags & ActionMap::HasDeadZone) && value >= node.deadZoneBegin &&
       value <= node.deadZoneEnd)
      value = 0.0f;
   return value;
}

/// Calls the bound function with the value as text; a binding without a function calls nothing.
void callBoundFunction(StringTableEntry function, F32 value)
{
   if (!function || !*function)
      return;
   char text[32];
   // Six significant digits at most reach the script; 0.5 arrives as "0.5" and a full press as
   // "1".
   Platform::sprintf(text, sizeof(text), "%g", value);
   Con::executef(2, function, text);
}

/// Runs a command a binding owned. The caller passes its own copy: the command may unbind the
/// binding or delete its map while it runs.
void runCommand(const CommandText& command)
{
   if (!command.empty())
      Con::evaluate(command.c_str());
}

/// The member of "ActiveActionMapSet" at index when it is an action map; null otherwise.
ActionMap* activeMap(U32 index)
{
   SimSet* set = Sim::getActiveActionMapSet();
   if (!set || index >= set->size())
      return nullptr;
   return dynamic_cast<ActionMap*>(set->at(index));
}
} // namespace

// Null leaves no characters at all, while an empty text stores its terminator. The text must not
// point into this object's own buffer, which is cleared before the copy.
void CommandText::set(const char* text)
{
   mChars.clear();
   if (!text)
      return;
   const U32 length = U32(Platform::strlen(text));
   mChars.setSize(length + 1);
   Platform::memcpy(mChars.address(), text, length + 1);
}

ActionMap::ActionMap() = default;

bool ActionMap::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (SimGroup* group = Sim::getActionMapGroup())
      group->addObject(this);
   return true;
}

// Either bit of a pair sets the whole pair, so the left and the right key of a modifier match the
// same binding. Bits outside the four pairs are dropped.
U32 ActionMap::normaliseModifiers(U32 modifiers)
{
   U32 normalised = 0;
   for (U32 pair : {U32(ShiftModifiers), U32(CtrlModifiers), U32(AltModifiers), U32(OptModifiers)})
      if (modifiers & pair)
         normalised |= pair;
   return normalised;
}

// ---------------------------------------------------------------------------------------------
// Binding

ActionMap::DeviceMap& ActionMap::deviceMapFor(U32 deviceType, U32 deviceInst)
{
   // Each device type and instance gets one map, which findNode relies on when it stops at the
   // first match. The returned reference holds only until another device map is added.
   for (DeviceMap& map : mDeviceMaps)
      if (map.deviceType == deviceType && map.deviceInst == deviceInst)
         return map;
   mDeviceMaps.increment();
   DeviceMap& map = mDeviceMaps.last();
   map.deviceType = deviceType;
   map.deviceInst = deviceInst;
   return map;
}

// An existing binding for the same input is returned for overwriting, so binding again replaces
// rather than adds. A new node has only its key fields set here; the caller fills the rest.
ActionMap::Node& ActionMap::nodeFor(DeviceMap& map, U32 modifiers, U32 action)
{
   for (Node& node : map.nodes)
      if (node.modifiers == modifiers && node.action == action)
         return node;
   map.nodes.increment();
   Node& node = map.nodes.last();
   node.modifiers = modifiers;
   node.action = action;
   return node;
}

// Takes device, key, optional flags with their values, and the function name last. Everything is
// checked before a node is touched, so a refused bind leaves the map as it was.
bool ActionMap::processBind(S32 argc, const char** argv)
{
   if (argc < 3)
   {
      Con::errorf("Improperly specified bind for key: %s", argc > 1 ? argv[1] : "");
      return false;
   }
   U32 deviceType, deviceInst;
   if (!getDeviceTypeAndInstance(argv[0], deviceType, deviceInst))
   {
      Con::errorf("processBind: unknown device: %s", argv[0]);
      return false;
   }
   EventDescriptor descriptor;
   if (!createEventDescriptor(argv[1], &descriptor))
   {
      Con::errorf("Could not create a description for binding: %s", argv[1]);
      return false;
   }

   U32 flags = 0;
   F32 deadZoneBegin = 0.0f, deadZoneEnd = 0.0f, scale = 1.0f;
   S32 next = 2;
   // With exactly three arguments the third is the function, so there is no flags text to read.
   if (argc > 3)
   {
      // Letters may come in any order and either case, and unknown ones are ignored.
      for (const char* letter = argv[2]; *letter; letter++)
         switch (*letter)
         {
         case 'd': case 'D': flags |= HasDeadZone; break;
         case 'i': case 'I': flags |= Inverted; break;
         case 's': case 'S': flags |= HasScale; break;
         case 'r': case 'R': flags |= Ranged; break;
         default: break;
         }
      next = 3;
      // The dead zone's text always comes before the scale, whatever the order of the letters. For
      // device, key, "SD", "-0.1 0.1", "2" and a function, next moves from 3 to 5, which is the
      // last of the six arguments.
      if ((flags & HasDeadZone) && next < argc)
         Platform::sscanf(argv[next++], "%g %g", &deadZoneBegin, &deadZoneEnd);
      if ((flags & HasScale) && next < argc)
         scale = Platform::atof(argv[next++]);
   }
   // Exactly the function name must follow what the flags asked for.
   if (next != argc - 1)
   {
      Con::errorf("Improperly specified bind for key: %s", argv[2]);
      return false;
   }

   Node& node = nodeFor(deviceMapFor(deviceType, deviceInst), descriptor.flags, descriptor.eventCode);
   node.flags = flags;
   node.deadZoneBegin = deadZoneBegin;
   node.deadZoneEnd = deadZoneEnd;
   node.scale = scale;
   node.function = StringTable->insert(argv[argc - 1]);
   // The input may have held commands before; they must go, or a release would still carry the old
   // one.
   node.makeCommand.set(nullptr);
   node.breakCommand.set(nullptr);
   return true;
}

bool ActionMap::processBindCmd(const char* device, const char* keyString, const char* makeCommand,
                               const char* breakCommand)
{
   U32 deviceType, deviceInst;
   if (!getDeviceTypeAndInstance(device, deviceType, deviceInst))
   {
      Con::errorf("processBindCmd: unknown device: %s", device);
      return false;
   }
   EventDescriptor descriptor;
   if (!createEventDescriptor(keyString, &descriptor))
   {
      Con::errorf("Could not create a description for binding: %s", keyString);
      return false;
   }
   Node& node = nodeFor(deviceMapFor(deviceType, deviceInst), descriptor.flags, descriptor.eventCode);
   node.flags = BindCmd;
   node.deadZoneBegin = node.deadZoneEnd = 0.0f;
   node.scale = 1.0f;
   // The null function is what later tells checkBreakTable to run the command instead of a
   // function.
   node.function = nullptr;
   node.makeCommand.set(makeCommand ? makeCommand : "");
   node.breakCommand.set(breakCommand ? breakCommand : "");
   return true;
}

// Answers false only when the device or key cannot be read; an input that was not bound still
// gives true. A press already in the break table keeps its release.
bool ActionMap::processUnbind(const char* device, const char* keyString)
{
   U32 deviceType, deviceInst;
   EventDescriptor descriptor;
   if (!getDeviceTypeAndInstance(device, deviceType, deviceInst) || !createEventDescriptor(keyString, &descriptor))
      return false;
   const U32 modifiers = normaliseModifiers(descriptor.flags);
   for (DeviceMap& map : mDeviceMaps)
   {
      if (map.deviceType != deviceType || map.deviceInst != deviceInst)
         continue;
      // Runs backwards, so an erase shifts only nodes that were already looked at.
      for (U32 i = map.nodes.size(); i-- > 0;)
         if (map.nodes[i].action == descriptor.eventCode && map.nodes[i].modifiers == modifiers)
            map.nodes.erase(i);
   }
   return true;
}

// The first match in the order of binding wins, so a node for any key that was bound earlier comes
// before a specific one bound later. The pointer leads into the map's own list and must not be
// used after bindings change.
const ActionMap::Node* ActionMap::findNode(U32 deviceType, U32 deviceInst, U32 modifiers, U32 action) const
{
   const U32 normalised = normaliseModifiers(modifiers);
   const bool printable = action >= KEY_A && action <= 126;
   for (const DeviceMap& map : mDeviceMaps)
   {
      if (map.deviceType != deviceType || map.deviceInst != deviceInst)
         continue;
      for (const Node& node : map.nodes)
         if (node.modifiers == normalised && (node.action == action || (node.action == AnyKeyCode && printable)))
            return &node;
      return nullptr;
   }
   return nullptr;
}

// Uses the same lookup as live events, so a key without a node of its own can answer with the
// binding for any key.
const ActionMap::Node* ActionMap::findNode(const char* device, const char* keyString) const
{
   U32 deviceType, deviceInst;
   EventDescriptor descriptor;
   if (!getDeviceTypeAndInstance(device, deviceType, deviceInst) || !createEventDescriptor(keyString, &descriptor))
      return nullptr;
   return findNode(deviceType, deviceInst, descriptor.flags, descriptor.eventCode);
}

// ---------------------------------------------------------------------------------------------
// Events

bool ActionMap::processAction(const InputEvent* event)
{
   switch (event->action)
   {
   case MakeAction:
   {
      // Keys and buttons are matched by object instance; moves, further down, by object type.
      const Node* node = findNode(event->deviceType, event->deviceInstance, event->modifiers, event->objectInstance);
      // A modified key falls back to its plain binding; shift-Tab never does, so that it
      // stays free for moving the focus backwards.
      if (!node && event->modifiers && event->objectInstance != KEY_TAB)
         node = findNode(event->deviceType, event->deviceInstance, 0, event->objectInstance);
      if (!node)
         return false;
      const F32 value = shapeKeyValue(event->value, node->flags, node->deadZoneBegin, node->deadZoneEnd, node->scale);
      // Everything the script needs is copied before it runs: it may unbind this input, pop
      // this map or delete it.
      const StringTableEntry function = node->function;
      const bool isCommand = (node->flags & BindCmd) != 0;
      CommandText command;
      if (isCommand)
         command.set(node->makeCommand.c_str());
      // Has to come before the script, which may free the node; from here on the node is not read
      // again. It also lets the script itself clear or release the held input.
      enterBreakEvent(event, *node);
      if (isCommand)
         runCommand(command);
      else
         callBoundFunction(function, value);
      return true;
   }
   case BreakAction:
      // The release is not looked up in this map, whose bindings may have changed since the press.
      // An input that is not held gives false.
      return checkBreakTable(event);
   case MoveAction:
   {
      // Moves have no release, so nothing enters the break table.
      const Node* node = findNode(event->deviceType, event->deviceInstance, event->modifiers, event->objectType);
      if (!node && event->modifiers)
         node = findNode(event->deviceType, event->deviceInstance, 0, event->objectType);
      if (!node)
         return false;
      const bool mouse = event->deviceType == MouseDeviceType;
      // The shaped value is worked out before the call, so the node is not needed once the script
      // runs. A binding made of commands has no function: it calls nothing but still takes the
      // event.
      callBoundFunction(node->function, shapeAxisValue(event->value, *node, !mouse));
      return true;
   }
   default:
      return false;
   }
}

bool ActionMap::handleEventGlobal(const InputEvent* event)
{
   if (ActionMap* global = activeMap(0))
      return global->processAction(event);
   // Without a global map the releases of held inputs still reach their bindings.
   return event->action == BreakAction && checkBreakTable(event);
}

bool ActionMap::handleEvent(const InputEvent* event)
{
   SimSet* set = Sim::getActiveActionMapSet();
   if (!set)
      return false;
   // Index 0 is left to handleEventGlobal: a set of three asks 2 and then 1, and a set of one or
   // none asks nobody. Walking on is sound because a map that answers false has run no script that
   // could change the set.
   for (U32 i = set->size(); i-- > 1;)
      if (ActionMap* map = activeMap(i))
         if (map->processAction(event))
            return true;
   return false;
}

// Modifiers are not part of the entry, so shift-W still finds its release when shift goes up
// before W.
void ActionMap::enterBreakEvent(const InputEvent* event, const Node& node)
{
   Vector<BreakEntry>& table = breakTable();
   BreakEntry* entry = nullptr;
   // An input has at most one entry; pressing it again without a release replaces the stored
   // binding.
   for (BreakEntry& held : table)
      if (held.deviceType == event->deviceType && held.deviceInst == event->deviceInstance &&
          held.objectInst == event->objectInstance)
         entry = &held;
   if (!entry)
   {
      table.increment();
      // Taken after the table has grown, since growing may move the entries.
      entry = &table.last();
      entry->deviceType = event->deviceType;
      entry->deviceInst = event->deviceInstance;
      entry->objectInst = event->objectInstance;
   }
   entry->function = node.function;
   entry->breakCommand.set(node.breakCommand.empty() ? nullptr : node.breakCommand.c_str());
   entry->flags = node.flags;
   entry->deadZoneBegin = node.deadZoneBegin;
   entry->deadZoneEnd = node.deadZoneEnd;
   entry->scale = node.scale;
}

// Runs the release half of a binding from the copy made at the press, so it needs neither the node
// nor its map.
bool ActionMap::checkBreakTable(const InputEvent* event)
{
   Vector<BreakEntry>& table = breakTable();
   for (U32 i = 0; i < table.size(); i++)
   {
      const BreakEntry& held = table[i];
      if (held.deviceType != event->deviceType || held.deviceInst != event->deviceInstance ||
          held.objectInst != event->objectInstance)
         continue;
      // The entry leaves the table before its script runs, which may press or release again.
      const BreakEntry entry = held;
      table.erase(i);
      if (!entry.function)
         runCommand(entry.breakCommand);
      else
         callBoundFunction(entry.function, shapeKeyValue(event->value, entry.flags, entry.deadZoneBegin,
                                                         entry.deadZoneEnd, entry.scale));
      return true;
   }
   return false;
}

// Forgets the held inputs without running their releases; when those arrive later, no binding
// takes them.
void ActionMap::clearBreakTable() { breakTable().clear(); }

void ActionMap::createGlobalActionMap()
{
   ActionMap* map = new ActionMap;
   if (!map->registerObject("GlobalActionMap"))
   {
      // An object that failed to register is still owned here.
      delete map;
      Con::errorf("ActionMap::createGlobalActionMap - could not register GlobalActionMap");
      return;
   }
   // handleEventGlobal expects this map at index 0, so it has to enter the set before the others.
   Sim::getActiveActionMapSet()->pushObject(map);
}
