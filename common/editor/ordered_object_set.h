#pragma once

#include <cstdint>

#include "common/microstl/micro_hash_set.h"
#include "common/microstl/micro_vector.h"

struct EditorSceneryObject;

// A set of editor objects that iterates in the order they were added, whatever their addresses, so
// the same document and the same edits give the same result in every run. Membership is a hash
// lookup; erasing keeps the order of the rest.
struct OrderedObjectSet {
  MicroVector<EditorSceneryObject*> items;
  MicroPtrSet<EditorSceneryObject> members;

  uint32_t size() const { return items.size; }
  bool empty() const { return items.size == 0; }
  bool contains(EditorSceneryObject* object) const { return members.contains(object); }
  EditorSceneryObject* const* begin() const { return items.begin(); }
  EditorSceneryObject* const* end() const { return items.end(); }

  // Adds the object at the end; false when it is already a member.
  bool insert(EditorSceneryObject* object) {
    if (!members.insert(object)) return false;
    items.append(object);
    return true;
  }

  // Removes the object; false when it is not a member.
  bool erase(EditorSceneryObject* object) {
    if (!members.erase(object)) return false;
    for (uint32_t i = 0; i < items.size; ++i) {
      if (items[i] == object) {
        items.remove_at(i);
        break;
      }
    }
    return true;
  }

  // Empties the set; the order list keeps its storage.
  void clear() {
    items.clear();
    members.destroy();
  }

  // Empties the set and frees its storage.
  void destroy() {
    items.destroy();
    members.destroy();
  }
};
