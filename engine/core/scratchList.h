// ScratchList<T>: a std::vector borrowed for the length of one call and handed back empty but
// with its room, for code that gathers a few items every tick (the collisions and contacts of
// a mover) and would otherwise allocate a fresh vector each time. Every live ScratchList holds
// a list of its own, so nested and recursive uses (a script callback that moves another
// object) never share one. The spare lists belong to the thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

template <class T> class ScratchList
{
public:
   ScratchList() : mList(borrow()) {}
   ~ScratchList()
   {
      mList->clear();
      spares().push_back(std::move(mList));
   }
   ScratchList(const ScratchList&) = delete;
   ScratchList& operator=(const ScratchList&) = delete;

   std::vector<T>& operator*() { return *mList; }
   std::vector<T>* operator->() { return mList.get(); }

private:
   using List = std::unique_ptr<std::vector<T>>;

   static std::vector<List>& spares()
   {
      static thread_local std::vector<List> lists;
      return lists;
   }
   static List borrow()
   {
      std::vector<List>& lists = spares();
      if (lists.empty())
         return List(new std::vector<T>);
      List list = std::move(lists.back());
      lists.pop_back();
      return list;
   }

   List mList;
};
