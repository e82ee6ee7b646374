// Every picture the reward interface names is one the client paints, so none of its buttons or
// panels falls back to the neutral square of an unknown name.
#include <gtest/gtest.h>

#include <functional>

#include "../headless/test_session.h"
#include "app/draw/pictures.h"

namespace {

TEST(RewardPicturesTest, EveryRewardPictureIsPainted) {
  test_support::TempDir dir;
  auto s = test_support::StartGame(dir.path());
  ASSERT_TRUE(s);
  int pictures = 0;
  std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
    const Image* img = o.GetComponent<Image>();
    if (img && !img->sprite.empty()) {
      Painter painter(PictureAtlas::kCell);
      EXPECT_TRUE(PaintPicture(img->sprite, painter)) << o.Path() << ": " << img->sprite;
      pictures++;
    }
    for (const Transform* child : o.transform().children()) visit(*child->gameObject());
  };
  for (const char* root : {"UI/Mine/Hud/Challenges/Buff", "UI/Mine/Hud/Challenges/Bonus",
                           "UI/Mine/BuffPopup", "UI/Mine/TicketPanel"}) {
    const GameObject* o = s->game().scene.Find(root);
    ASSERT_TRUE(o) << root;
    visit(*o);
  }
  EXPECT_GE(pictures, 8);  // the buff sign, the gift, the glow, coins, the sword, tickets
}

}  // namespace
