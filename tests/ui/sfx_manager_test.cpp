// Sound on the real scene: effect volumes fall with the number already sounding, pooled sound
// objects return after their clip, a taken-over object keeps playing its new sound, and the music
// follows the mode.
#include "ui/sfx_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../headless/test_session.h"
#include "core/gamemanager.h"
#include "headless/game_commands.h"
#include "scene/game_scene.h"
#include "ui/sound_bank.h"

namespace {

// Fixture that watches sound from two sides: the pooled AudioSource in the scene, and the
// recording audio backend that logs what was played. Comparing both shows that a volume set on the
// source also reached the output.
class SfxTest : public test_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so without this check the
    // lines below would use a game that was not built.
    if (HasFatalFailure()) return;
    sfx = g->registry.sfx;
    audio = dynamic_cast<RecordingAudio*>(&session->scene().audio());
    ASSERT_TRUE(audio);
    // The tests compare Now_SFX with absolute counts, so they need to start from silence.
    ASSERT_EQ(sfx->Now_SFX, 0);
  }

  // Plays an effect and returns the pooled object that sounds it.
  GameObject* Play(SFX_type type) {
    // The object is picked up from the pool manager's obj, so it must be read straight after the
    // call, before another Play replaces it.
    sfx->Play(type);
    return g->registry.polling_m->obj;
  }
  const std::vector<GameObject*>& Pool() const {
    return g->registry.polling_m->Polling_List[size_t(Objects_Type::SFX)].Objects;
  }

  SFX_manager* sfx = nullptr;
  RecordingAudio* audio = nullptr;
};

TEST_F(SfxTest, EffectsPlayQuieterTheMoreAreSounding) {
  const float volume = sfx->SFX_Volume;
  for (int n = 0; n < 10; n++) {
    GameObject* o = Play(SFX_type::Gun);
    // No frame runs between plays, so n effects are still sounding when this one starts. For n = 2
    // the factor is 1.414 / sqrt 4 = 0.707, for n = 7 it is 1.414 / sqrt 9 = 0.471.
    const float expected = volume / std::sqrt(float(n + 2)) * 1.414f;
    EXPECT_FLOAT_EQ(o->GetComponent<AudioSource>()->volume, expected) << n;
    EXPECT_FLOAT_EQ(audio->Recent().back().volume, expected) << n;
  }
  // Read after all ten plays, so this also shows that later effects leave the volume of earlier
  // ones as it was.
  EXPECT_NEAR(Pool()[0]->GetComponent<AudioSource>()->volume, volume, 1e-3f);  // 1.414 / sqrt 2
  EXPECT_NEAR(Pool()[2]->GetComponent<AudioSource>()->volume, volume * 0.707f, 1e-3f);
  EXPECT_NEAR(Pool()[7]->GetComponent<AudioSource>()->volume, volume * 0.471f, 1e-3f);
  EXPECT_EQ(sfx->Now_SFX, 10);
}

TEST_F(SfxTest, VolumeSettingAppliesToLaterEffectsOnly) {
  AudioSource* before = Play(SFX_type::Rebirth)->GetComponent<AudioSource>();
  const float kept = before->volume;
  sfx->SFX_Volume_Setting(0.f);
  EXPECT_EQ(Play(SFX_type::Button)->GetComponent<AudioSource>()->volume, 0.f);
  EXPECT_EQ(before->volume, kept);
  // Rules out an earlier volume of zero, with which the comparison above would prove nothing.
  EXPECT_GT(kept, 0.f);
}

TEST_F(SfxTest, EffectObjectReturnsToThePoolAfterItsClip) {
  for (SFX_type type : {SFX_type::Gun, SFX_type::Button, SFX_type::Draw, SFX_type::Rebirth}) {
    SCOPED_TRACE(int(type));
    const float length = sound_bank::ClipLength(int(type));
    ASSERT_GT(length, 0.f);
    GameObject* o = Play(type);
    AudioSource* source = o->GetComponent<AudioSource>();
    EXPECT_EQ(source->clip, int(type));
    EXPECT_TRUE(o->activeSelf());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(sfx->Now_SFX, 1);
    // Checks two frames either side of the end, to allow for rounding. A clip of 0.5 s gives 30
    // frames: still active after 28, returned after 32.
    const int frames = int(std::floor(length * 60.f));
    Frames(frames - 2);
    EXPECT_TRUE(o->activeSelf());
    Frames(4);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(sfx->Now_SFX, 0);
  }
}

TEST_F(SfxTest, TakenOverObjectIsNotStoppedByTheEarlierRelease) {
  auto length = [](SFX_type t) { return sound_bank::ClipLength(int(t)); };
  SFX_type shortest = SFX_type::Gun, longest = SFX_type::Gun;
  for (int i = 0; i < kSfxTypeCount; i++) {
    if (length(SFX_type(i)) < length(shortest)) shortest = SFX_type(i);
    if (length(SFX_type(i)) > length(longest)) longest = SFX_type(i);
  }
  // The first check below comes less than three frames after the shortest clip ends. A gap of 0.1
  // s, six frames, keeps the longest clip sounding at that point.
  ASSERT_GT(length(longest), length(shortest) + 0.1f);

  GameObject* first = Play(shortest);
  // Starts at 1 because the first object is already in use. With no frame in between, the whole
  // pool is busy when the next Play comes.
  for (size_t i = 1; i < Pool().size(); i++) Play(shortest);
  GameObject* again = Play(longest);  // the ring wraps: the first object is taken over
  ASSERT_EQ(again, first);
  AudioSource* source = first->GetComponent<AudioSource>();
  EXPECT_EQ(source->clip, int(longest));

  Frames(int(std::ceil(length(shortest) * 60.f)) + 2);  // the first life's release has passed
  EXPECT_TRUE(first->activeSelf());
  EXPECT_TRUE(source->isPlaying());
  // The other objects have returned, and the one taken over counts once although it was played
  // twice.
  EXPECT_EQ(sfx->Now_SFX, 1);
  Frames(int(std::ceil((length(longest) - length(shortest)) * 60.f)) + 2);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(sfx->Now_SFX, 0);
}

TEST(SfxPoolTest, EveryObjectOfALargePoolReturnsAfterItsClip) {
  std::optional<Content> content = test_support::ShippedContent();
  ASSERT_TRUE(content);
  const int count = 70;  // more sound objects than a fixed-size voice table would track
  // Must be set before BuildGame, which makes the pool from this content.
  content->pools[size_t(Objects_Type::SFX)] = count;
  // Declared before the game so that it is destroyed after it, and the directory outlasts its
  // user.
  test_support::TempDir dir;
  std::unique_ptr<GameScene> g = test_support::BuildGame(*content, dir.path());
  g->Step(1.f / 60.f);
  const auto& pool = g->registry.polling_m->Polling_List[size_t(Objects_Type::SFX)].Objects;
  ASSERT_EQ(int(pool.size()), count);

  for (int i = 0; i < count; i++) g->registry.sfx->Play(SFX_type::Gun);
  EXPECT_EQ(g->registry.sfx->Now_SFX, count);
  headless::RunSeconds(*g, sound_bank::ClipLength(int(SFX_type::Gun)) + 0.1);
  EXPECT_EQ(g->registry.sfx->Now_SFX, 0);
  for (int i = 0; i < count; i++) EXPECT_FALSE(pool[size_t(i)]->activeSelf()) << i;
}

TEST_F(SfxTest, MusicFollowsTheModeAndRestartsOnEveryChange) {
  Gamemanager& gm = *g->registry.gamemanager;
  AudioSource& music = *sfx->BGM_Source;
  const struct {
    GameMode mode;
    int clip;
  } steps[] = {
      {GameMode::Infinite, sfx->Contents_BGM}, {GameMode::Mine, sfx->Main_BGM},
      {GameMode::Mine, sfx->Main_BGM},         {GameMode::Boss, sfx->Contents_BGM},
      {GameMode::GoldBox, sfx->Contents_BGM},  {GameMode::Login, sfx->Contents_BGM},
  };
  for (const auto& step : steps) {
    // Counted anew for each step, since several modes share a clip. Going from Mine to Mine leaves
    // the clip unchanged, so the play count is what reveals the restart.
    const int plays = audio->playCount(step.clip);
    gm.GameMode_Change(step.mode);
    EXPECT_EQ(music.clip, step.clip);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(music.loop);
    EXPECT_EQ(audio->playCount(step.clip), plays + 1) << "mode " << int(step.mode);
  }
  sfx->BGM_Volume_Setting(0.2f);
  EXPECT_EQ(music.volume, 0.2f);
  sfx->BGM_Pause();
  EXPECT_FALSE(music.isPlaying());
}

TEST_F(SfxTest, ButtonsWithTheClickScriptPlayTheButtonSound) {
  g->registry.ui_m->Exit_Panel->SetActive(true);
  Frames(1);  // the click script hooks its button up when the panel first shows
  // Taken after the panel has opened, so that a sound made by opening it would not be counted as
  // the click's.
  const int plays = audio->playCount(int(SFX_type::Button));
  EXPECT_EQ(test_support::Run(*session, "click UI/ExitPanel/Frame/Cancel\n").failures, 0);
  EXPECT_EQ(audio->playCount(int(SFX_type::Button)), plays + 1);
}

}  // namespace
