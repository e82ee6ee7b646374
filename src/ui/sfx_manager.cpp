#include "ui/sfx_manager.h"

#include <cmath>

#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "platform/scene.h"
#include "ui/sound_bank.h"

void SFX_manager::Awake() {
  Script_manager::sfx = this;
  for (int i = 0; i < kSfxTypeCount; i++) Clips[i] = i;
}

void SFX_manager::Start() {
  polling_m = Script_manager::polling_m;
  gamemanager = Script_manager::gamemanager;
}

SFX_manager::Voice* SFX_manager::VoiceOf(GameObject* o) {
  for (int i = 0; i < voice_count_; i++) {
    if (voices_[i].object == o) return &voices_[i];
  }
  if (voice_count_ == static_cast<int>(voices_.size())) return nullptr;
  voices_[voice_count_] = {o, 0};
  return &voices_[voice_count_++];
}

void SFX_manager::Play(SFX_type type) {
  if (!polling_m) polling_m = Script_manager::polling_m;
  GameObject* o = polling_m ? polling_m->Object_Polling(Objects_Type::SFX) : nullptr;
  AudioSource* source = o ? o->GetComponent<AudioSource>() : nullptr;
  if (!source) return;
  int clip = Clips[static_cast<int>(type)];
  source->clip = clip;
  source->volume = SFX_Volume / std::sqrt(float(Now_SFX + 2)) * 1.414f;
  source->loop = false;
  o->SetActive(true);
  source->Play();
  Now_SFX++;

  Voice* voice = VoiceOf(o);
  uint32_t life = voice ? ++voice->life : 0;
  Invoke(sound_bank::ClipLength(clip), [this, voice, life] {
    Now_SFX--;
    if (voice && voice->life == life) voice->object->SetActive(false);
  });
}

void SFX_manager::BGM_Change() {
  if (!BGM_Source) return;
  bool mine = Script_manager::gamemanager->gameMode == GameMode::Mine;
  BGM_Source->clip = mine ? Main_BGM : Contents_BGM;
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
    button->AddOnClick([] { Script_manager::sfx->Play(SFX_type::Button); });
  }
}
