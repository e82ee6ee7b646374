// The ring pool of short-lived objects (bullets, effects, dust, alerts, sound emitters). It never
// grows and never refuses: the (n + 1)-th request of a kind takes over the oldest object.
#pragma once

#include <iterator>
#include <string>
#include <vector>

#include "platform/object.h"

enum class Objects_Type : int {
  Bullet = 0,
  Bullet_FX = 1,
  Dust_FX = 2,
  Drone_Bullet = 3,
  Drone_FX = 4,
  Alert = 5,
  SFX = 6,
};

// One row per kind, in Objects_Type order: its name is the pool's label and its key among the
// content's pool sizes.
struct PoolKind {
  Objects_Type type;
  const char* name;
};
inline constexpr PoolKind kPoolKinds[] = {
    {Objects_Type::Bullet, "Bullet"},     {Objects_Type::Bullet_FX, "Bullet_FX"},
    {Objects_Type::Dust_FX, "Dust_FX"},   {Objects_Type::Drone_Bullet, "Drone_Bullet"},
    {Objects_Type::Drone_FX, "Drone_FX"}, {Objects_Type::Alert, "Alert"},
    {Objects_Type::SFX, "SFX"},
};
inline constexpr int kObjectsTypeCount = int(std::size(kPoolKinds));
static_assert(kObjectsTypeCount == 7, "seven kinds of pooled object");
static_assert([] {
  for (int i = 0; i < kObjectsTypeCount; i++)
    if (int(kPoolKinds[i].type) != i) return false;
  return true;
}());

struct Object_struct {
  std::string Object_str;
  std::vector<GameObject*> Objects;
  int Object_Count = 0;
};

class Polling_manager : public Component {
 public:
  std::vector<Object_struct> Polling_List;  // indexed by Objects_Type
  GameObject* obj = nullptr;                // the last object handed out
  GameObject* obj_s = nullptr;

  void Awake();
  // The next object of that kind, inactive; the caller sets it up and activates it. Null only
  // when the scene has no objects of that kind.
  GameObject* Object_Polling(Objects_Type type);
  // Takes the next object of that kind, places it at `Pos` and activates it.
  GameObject* Object_Spawn_Pos(Objects_Type type, Vec3 Pos);
};
