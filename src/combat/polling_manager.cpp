/*
 * Object_Polling steps a separate cursor per kind and returns the object inactive;
 * Object_Spawn_Pos builds on it, then places and activates the object.
 */
#include "combat/polling_manager.h"

#include "core/script_manager.h"

void Polling_manager::Awake() { Registry(*this).polling_m = this; }

GameObject* Polling_manager::Object_Polling(Objects_Type type) {
  int kind = static_cast<int>(type);
  if (kind < 0 || kind >= static_cast<int>(Polling_List.size())) return nullptr;
  Object_struct& entry = Polling_List[kind];
  if (entry.Objects.empty()) return nullptr;
  obj = entry.Objects[entry.Object_Count];
  entry.Object_Count++;
  // With three objects the cursor runs 0, 1, 2 and back to 0, so it is a valid index at the next
  // request.
  if (entry.Object_Count >= static_cast<int>(entry.Objects.size())) entry.Object_Count = 0;
  // Taking over an object in use restarts it: deactivation ends its effects and routines.
  if (obj->activeSelf()) obj->SetActive(false);
  return obj;
}

GameObject* Polling_manager::Object_Spawn_Pos(Objects_Type type, Vec3 Pos) {
  obj_s = Object_Polling(type);
  if (!obj_s) return nullptr;
  obj_s->transform().SetPosition(Pos);
  obj_s->SetActive(true);
  return obj_s;
}
