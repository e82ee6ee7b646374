#include "app/draw/prebuilt_art.h"

#include <set>

#include "drones/drone_manager.h"
#include "modes/monster_manager.h"
#include "scene/game_scene.h"
#include "world/mine_manager.h"

namespace {

// Every picture the scene names now, and those the managers put on its images later.
std::set<std::string> PictureNames(const GameScene& game) {
  std::set<std::string> names;
  for (const auto& o : game.scene.objects()) {
    if (const Image* img = o->GetComponent<Image>(); img && !img->sprite.empty())
      names.insert(img->sprite);
    if (const RawImage* raw = o->GetComponent<RawImage>(); raw && !raw->texture.empty())
      names.insert(raw->texture);
    if (const TextLabel* label = o->GetComponent<TextLabel>())
      names.insert(label->spriteSheet.begin(), label->spriteSheet.end());
  }
  for (int tag = 0;; tag++) {
    std::string_view shared = SpriteTagPicture(tag);
    if (shared.empty()) break;
    names.emplace(shared);
  }
  const Script_manager& r = game.registry;
  for (const auto* list : {&r.mine_m->Ore_sprites, &r.drone_m->Drone_sprites,
                           &r.drone_m->Degree_sprites, &r.monster_m->Monster_sprites})
    names.insert(list->begin(), list->end());
  names.erase("");
  return names;
}

}  // namespace

void MakePrebuiltArt(GameScene& game, FrameBuilder& frame) {
  const TextureRegistry& textures = game.scene.textures();
  for (int id = 1; id < textures.size(); id++) frame.WorldBitmap(textures.Name(TextureId(id)));
  ArtCache& cache = frame.artCache();
  for (const std::string& name : PictureNames(game)) {
    Bitmap cell;
    if (!cache.Picture(name) && PaintPictureCell(name, cell)) cache.PutPicture(name, cell);
  }
}

uint64_t PrebuiltArtKey(const std::string& font_dir) {
  std::error_code ec;
  uint64_t key = 0x56535052'45415254ULL;  // "VSPREART"
  for (const char* face : {"/NanumGothic.ttf", "/NanumGothicBold.ttf"})
    key = key * 1099511628211ULL ^ uint64_t(std::filesystem::file_size(font_dir + face, ec));
  return key;
}
