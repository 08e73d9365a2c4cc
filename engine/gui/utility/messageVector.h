// MessageVector: a script-made list of text lines, each with an integer tag: the model of chat
// and message views. Script appends, inserts and removes lines; views subscribe as spectators
// and hear of every insertion and deletion synchronously, so one vector feeds several views.
// A new spectator is told of every existing line at once; one that leaves, or every one when
// the vector is unregistered, hears every line deleted from the last down (and then
// VectorDeletion), so a view always ends empty and never keeps a dangling vector.
#pragma once

#include "console/simObject.h"

class MessageVector : public SimObject
{
   typedef SimObject Parent;

public:
   enum MessageCode
   {
      LineInserted = 0,   ///< index of the new line
      LineDeleted = 1,    ///< index of the line removed (already gone)
      VectorDeletion = 2, ///< index 0; the vector is going away
   };
   typedef void (*SpectatorCallback)(void* key, MessageCode code, U32 index);

   struct MessageLine
   {
      char* message; ///< owned copy, zero-terminated
      S32 messageTag;
   };
   struct SpectatorRef
   {
      SpectatorCallback callback;
      void* key; ///< identifies the spectator; a view passes itself
   };

   MessageVector() = default;
   ~MessageVector() override;
   DECLARE_CONOBJECT(MessageVector);

   /// Copies the text into a new line at index (0 .. line count) and tells every spectator.
   virtual void insertLine(U32 index, const char* text, S32 tag);
   virtual void deleteLine(U32 index);

   void onRemove() override;

   void registerSpectator(SpectatorCallback callback, void* key);
   void unregisterSpectator(void* key);
   void clear();
   /// Writes the optional header, the line count and "tag text" per line; false when the file
   /// could not be opened.
   bool dump(const char* fileName, const char* header) const;

   U32 getNumLines() const { return mMessageLines.size(); }
   const MessageLine& getLine(U32 index) const { return mMessageLines[index]; }
   S32 findTag(S32 tag) const;

private:
   void notify(MessageCode code, U32 index) const;

   Vector<MessageLine> mMessageLines;
   Vector<SpectatorRef> mSpectators;
};
