// qfHashMap: the lighting kit's ordered map from a key to a record, with find-or-insert. It keeps
// the occlusion cache of static lights (keyed by object id and light record), the shadows of an
// object (keyed by light record) and, in the scene lighting pass, the light-map occluders. Keys
// that name a record use its full address (uintptr_t), never a shortened or hashed one, so two
// records never share an entry; walks run in key order.
#pragma once

#include <cstddef>
#include <map>

template <class Key, class Value>
class qfHashMap
{
public:
   typedef typename std::map<Key, Value>::iterator iterator;
   typedef typename std::map<Key, Value>::const_iterator const_iterator;

   /// The entry of the key; an absent key gets a value-initialised (zeroed) entry.
   Value& findOrInsert(const Key& key) { return mMap[key]; }
   /// The entry of the key, or null.
   Value* find(const Key& key)
   {
      const iterator found = mMap.find(key);
      return found == mMap.end() ? nullptr : &found->second;
   }
   const Value* find(const Key& key) const
   {
      const const_iterator found = mMap.find(key);
      return found == mMap.end() ? nullptr : &found->second;
   }
   void erase(const Key& key) { mMap.erase(key); }
   /// Removes the entry; the one after it.
   iterator erase(iterator at) { return mMap.erase(at); }
   /// Removes every entry whose key lies in [from, to).
   void eraseRange(const Key& from, const Key& to) { mMap.erase(mMap.lower_bound(from), mMap.lower_bound(to)); }
   void clear() { mMap.clear(); }
   std::size_t size() const { return mMap.size(); }
   bool empty() const { return mMap.empty(); }

   iterator begin() { return mMap.begin(); }
   iterator end() { return mMap.end(); }
   const_iterator begin() const { return mMap.begin(); }
   const_iterator end() const { return mMap.end(); }

private:
   std::map<Key, Value> mMap;
};
