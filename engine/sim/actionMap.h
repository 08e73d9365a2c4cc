// Action maps: named tables that bind input events (a key, mouse button, mouse axis, joystick
// button, axis or hat, each with modifier keys) to script. A binding either calls a script
// function with the input's value (bind) or runs one command text on press and another on
// release (bindCmd); a plain binding may shape the value with range, inversion, scale and a
// dead zone.
//
// Maps take part in input when they are members of "ActiveActionMapSet". Its first member is
// "GlobalActionMap", which sees every input event before the GUI; the other members see what
// the GUI left, the most recently pushed first (dispatchInputEvent in the game layer holds the
// order). Releases do not go through the maps: every press a binding took is remembered in one
// process-wide table of held inputs, and the release goes to that binding, even after its map
// was popped, rebound or deleted.
//
// Bindings and reports name inputs by key strings: an optional modifier list and a key name
// ("shift-ctrl a", "space", "xaxis"). Their grammar, the names and the device names live in
// actionMapKeys.cpp; save writes a map as a script that rebuilds it when executed.
#pragma once

#include "console/simObject.h"
#include "core/vector.h"
#include "platform/event.h"

/// A parsed key string: which input, with which modifier keys.
struct EventDescriptor
{
   U8 flags;      ///< modifier bits (ActionMap::Modifier)
   U8 eventType;  ///< ActionMap::EventCodeType
   U16 eventCode; ///< key code, button code (256 + button), or axis or hat id
};

/// A script text a map owns (a command); empty means none.
class CommandText
{
public:
   void set(const char* text);
   const char* c_str() const { return mChars.empty() ? "" : mChars.address(); }
   bool empty() const { return mChars.size() <= 1; }

private:
   Vector<char> mChars; ///< the text and its terminator, or nothing
};

class ActionMap : public SimObject
{
   typedef SimObject Parent;

public:
   /// Modifier bits of key strings and bindings: each pair is the left and the right key.
   enum Modifier
   {
      ShiftModifiers = 3,
      CtrlModifiers = 12,
      AltModifiers = 48,
      OptModifiers = 192,
   };

   /// What a key string names.
   enum EventCodeType
   {
      ButtonEventType = 2,
      AxisEventType = 3, ///< an axis or a hat
      KeyEventType = 10,
   };

   /// The key code that matches any key from 33 to 126 (the letters and the keys after them).
   static const U32 AnyKeyCode = 65534;

   /// Node::flags.
   enum NodeFlags
   {
      Ranged = 1,      ///< a key's 0/1 becomes -1/1
      HasScale = 2,    ///< the value is multiplied by scale
      HasDeadZone = 4, ///< values within [deadZoneBegin, deadZoneEnd] become 0
      Inverted = 8,    ///< 1 - value for keys (negated when ranged), -value for axes
      BindCmd = 16,    ///< a command pair instead of a function
   };

   /// One binding.
   struct Node
   {
      U32 modifiers = 0; ///< as the key string gave them
      U32 action = 0;    ///< key or button code, axis or hat id, or AnyKeyCode
      U32 flags = 0;     ///< NodeFlags
      F32 deadZoneBegin = 0.0f;
      F32 deadZoneEnd = 0.0f;
      F32 scale = 1.0f;
      StringTableEntry function = nullptr; ///< the called function (bind); null for a command pair
      CommandText makeCommand;             ///< run on press (bindCmd)
      CommandText breakCommand;            ///< run on release (bindCmd)
   };

   /// One held input: where the release of a press that a binding took goes.
   struct BreakEntry
   {
      U32 deviceType = 0;
      U32 deviceInst = 0;
      U32 objectInst = 0; ///< the key or button code
      StringTableEntry function = nullptr;
      CommandText breakCommand;
      U32 flags = 0;
      F32 deadZoneBegin = 0.0f;
      F32 deadZoneEnd = 0.0f;
      F32 scale = 1.0f;
   };

   /// The bindings of one device, in order of creation.
   struct DeviceMap
   {
      U32 deviceType = 0; ///< InputDeviceType
      U32 deviceInst = 0;
      Vector<Node> nodes;
   };

   ActionMap();
   DECLARE_CONOBJECT(ActionMap);

   /// Registers the map and files it into "ActionMapGroup".
   bool onAdd() override;

   // Binding. argv holds the arguments after the object and the method name.
   /// bind (device, key string, [flags, [dead zone,] [scale,]] function).
   bool processBind(S32 argc, const char** argv);
   /// bindCmd (device, key string, make command, break command).
   bool processBindCmd(const char* device, const char* keyString, const char* makeCommand,
                       const char* breakCommand);
   /// Removes the bindings of the input; true when device and key string parse.
   bool processUnbind(const char* device, const char* keyString);

   /// The first binding of the device whose modifiers equal the normalised ones and whose
   /// action is the action (or AnyKeyCode for a code from 33 to 126); null when none.
   const Node* findNode(U32 deviceType, U32 deviceInst, U32 modifiers, U32 action) const;
   /// findNode after parsing device and key string; null when either does not parse.
   const Node* findNode(const char* device, const char* keyString) const;
   const Vector<DeviceMap>& getDeviceMaps() const { return mDeviceMaps; }

   /// This map's handling of one event; true when it took the event.
   bool processAction(const InputEvent* event);

   /// How save treats a file that exists.
   enum class SaveMode
   {
      Replace,
      Append, ///< the map's script goes after the file's text
   };
   /// Writes the map as a script that rebuilds it: to the file, or, without a file, each
   /// binding line to the console. The object writer's save stays reachable beside it.
   void save(const char* fileName, SaveMode mode);
   using Parent::save;
   /// The binding lines that save writes, each ending in a line break.
   void writeBindings(Vector<char>& out) const;

   // The active maps and held inputs.
   /// processAction of the first map of "ActiveActionMapSet".
   static bool handleEventGlobal(const InputEvent* event);
   /// processAction of the other active maps, the most recently pushed first, until one takes
   /// the event.
   static bool handleEvent(const InputEvent* event);
   /// Remembers that the node took the press of the event's input.
   static void enterBreakEvent(const InputEvent* event, const Node& node);
   /// Runs the release of a remembered press; false when the input was not held.
   static bool checkBreakTable(const InputEvent* event);
   /// Forgets every held input (a test or a shutdown starting afresh).
   static void clearBreakTable();
   /// Creates "GlobalActionMap" and pushes it as the first active map.
   static void createGlobalActionMap();

   // Key strings and device names.
   /// Parses a key string ("shift-ctrl a", "space", "button0"); false when it names no input.
   static bool createEventDescriptor(const char* text, EventDescriptor* descriptor);
   /// The key string of a code; false (with a console error) when the code has none. out
   /// holds at least KeyStringSize bytes.
   static bool getKeyString(U32 code, char* out);
   /// "shift ", "ctrl-alt " and the like for the modifier bits; "" for none.
   static const char* getModifierString(U32 modifiers);
   /// "keyboard", "mouse2", "joystick0" into type and instance; false for another word.
   static bool getDeviceTypeAndInstance(const char* text, U32& deviceType, U32& deviceInst);
   /// The device's name; false (with a console error) for an unknown type. out holds at least
   /// DeviceNameSize bytes.
   static bool getDeviceName(U32 deviceType, U32 deviceInst, char* out);
   /// The modifier string and key string of an event ("ctrl a"); "" when the key has no name.
   static const char* getEventText(const InputEvent* event);
   /// Any bit of a modifier pair sets both bits of the pair.
   static U32 normaliseModifiers(U32 modifiers);

   static const U32 KeyStringSize = 32;
   static const U32 DeviceNameSize = 32;

private:
   DeviceMap& deviceMapFor(U32 deviceType, U32 deviceInst);
   /// The node of exactly these modifiers and action, created (at the end) when missing.
   Node& nodeFor(DeviceMap& map, U32 modifiers, U32 action);

   Vector<DeviceMap> mDeviceMaps; ///< in order of first use
};
