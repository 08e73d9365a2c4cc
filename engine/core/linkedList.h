// LinkedList: a doubly linked list of item pointers. The list owns its nodes, never its items:
// removing an item or destroying the list frees only nodes, and whoever put the items in keeps
// them. An item may appear more than once; add and remove work on the first node that holds an
// item, searched from the head. Lightning strikes and bolt branches keep their parts in one.
#pragma once

#include "platform/types.h"

template <class T> class LinkedList
{
public:
   struct Node
   {
      Node* next = nullptr;
      Node* prev = nullptr;
      T* item = nullptr;
   };

   LinkedList() = default;
   ~LinkedList() { clear(); }
   LinkedList(const LinkedList&) = delete;
   LinkedList& operator=(const LinkedList&) = delete;

   /// Links a new node holding item in front of the first node that holds before; at the tail
   /// when no node holds it.
   void add(T* item, T* before = nullptr)
   {
      Node* node = new Node;
      node->item = item;
      Node* at = find(before);
      if (at)
      {
         node->next = at;
         node->prev = at->prev;
         if (at->prev)
            at->prev->next = node;
         else
            mHead = node;
         at->prev = node;
      }
      else
      {
         node->prev = mTail;
         if (mTail)
            mTail->next = node;
         else
            mHead = node;
         mTail = node;
      }
      mCount++;
   }

   /// Unlinks and frees the first node holding item; an absent item changes nothing.
   void remove(T* item)
   {
      Node* node = find(item);
      if (!node)
         return;
      if (node->prev)
         node->prev->next = node->next;
      else
         mHead = node->next;
      if (node->next)
         node->next->prev = node->prev;
      else
         mTail = node->prev;
      delete node;
      mCount--;
   }

   /// Frees every node; the items stay as they are.
   void clear()
   {
      while (mHead)
      {
         Node* next = mHead->next;
         delete mHead;
         mHead = next;
      }
      mTail = nullptr;
      mCount = 0;
   }

   Node* first() const { return mHead; }
   Node* last() const { return mTail; }
   U32 size() const { return mCount; }
   bool empty() const { return mCount == 0; }

private:
   Node* find(const T* item) const
   {
      for (Node* node = mHead; node; node = node->next)
         if (node->item == item)
            return node;
      return nullptr;
   }

   Node* mHead = nullptr;
   Node* mTail = nullptr;
   U32 mCount = 0;
};
