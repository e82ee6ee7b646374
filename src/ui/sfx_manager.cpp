/*
 * Plays effects on sound objects borrowed from the polling manager, and music on one separate
 * source. Play takes an object, sets its clip and volume, and schedules a callback that
 * deactivates it after the clip's length. Awake puts the manager in the registry, where buttons
 * look it up in Start.
 */
#include "ui/sfx_manager.h"

#include <cmath>

#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "platform/scene.h"
#include "ui/modes.h"
#include "ui/sound_bank.h"

void SFX_manager::Awake() {
  Registry(*this).sfx = this;
  for (int i = 0; i < kSfxTypeCount; i++) Clips[i] = i;
}

void SFX_manager::Start() {
  polling_m = Registry(*this).polling_m;
  gamemanager = Registry(*this).gamemanager;
  const auto kind = static_cast<size_t>(Objects_Type::SFX);
  if (polling_m && kind < polling_m->Polling_List.size()) {
    voices_.reserve(polling_m->Polling_List[kind].Objects.size());
  }
}

size_t SFX_manager::VoiceOf(GameObject* o) {
  for (size_t i = 0; i < voices_.size(); i++) {
    if (voices_[i].object == o) return i;
  }
  voices_.push_back({o, 0});
  return voices_.size() - 1;
}

void SFX_manager::Play(SFX_type type) {
  if (!polling_m) polling_m = Registry(*this).polling_m;
  GameObject* o = polling_m ? polling_m->Object_Polling(Objects_Type::SFX) : nullptr;
  AudioSource* source = o ? o->GetComponent<AudioSource>() : nullptr;
  if (!source) return;
  int clip = Clips[static_cast<int>(type)];
  source->clip = clip;
  // The 1.414 cancels the square root of 2, so a lone effect plays at SFX_Volume; with six already
  // counted the divisor is sqrt(8), giving half.
  source->volume = SFX_Volume / std::sqrt(float(Now_SFX + 2)) * 1.414f;
  source->loop = false;
  o->SetActive(true);
  source->Play();
  Now_SFX++;

  // By index: the table may grow while earlier releases are pending.
  const size_t voice = VoiceOf(o);
  const uint32_t life = ++voices_[voice].life;
  Invoke(sound_bank::ClipLength(clip), [this, voice, life] {
    // Lowered even when the life no longer matches, because each Play that got this far raised it
    // once.
    Now_SFX--;
    if (voices_[voice].life == life) voices_[voice].object->SetActive(false);
  });
}

void SFX_manager::BGM_Change() {
  if (!BGM_Source) return;
  BGM_Source->clip =
      ModeOf(Registry(*this).gamemanager->gameMode).main_bgm ? Main_BGM : Contents_BGM;
  BGM_Source->loop = true;
  BGM_Source->Play();
}

void SFX_manager::BGM_Pause() {
  if (BGM_Source) BGM_Source->Stop();
}

void SFX_manager::BGM_Volume_Setting(float value) {
  if (BGM_Source) BGM_Source->SetVolume(value);
}

void SFX_BtnScript::Start() {
  if (auto* button = gameObject()->GetComponent<Button>()) {
    // Looked up once and captured, so the manager must be registered before this runs.
    SFX_manager* sfx = Registry(*this).sfx;
    button->AddOnClick([sfx] { sfx->Play(SFX_type::Button); });
  }
}
