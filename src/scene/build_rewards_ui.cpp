// The rewards on the Mine screen: the buff button with its "ON" indicator and the buff popup,
// the timed bonus offer with its claim button in the challenge column, and the ticket refill
// panel that every ticket counter opens.
#include "modes/ticket.h"
#include "rewards/reward_manager.h"
#include "rewards/reward_views.h"
#include "scene/builder.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/sfx_manager.h"

namespace scene_build {

using namespace ui_kit;

namespace {

const Color kOnGreen = palette::kButtonGreen;
const Color kPowerRed{1.f, 0.55f, 0.45f, 1.f};
// The refill panel may open over a popup; nothing of the popup shows through it.
const Color kOpaquePanel{palette::kPanel.r, palette::kPanel.g, palette::kPanel.b, 1.f};
const Color kBonusGlow{1.f, 0.86f, 0.35f, 1.f};

void BuildBuffButton(Builder& b, GameObject& column) {
  Reward_manager* reward = b.g.reward_m;
  Button& btn = MakeButton(b.s, column, "Buff", ChallengeRow(3), palette::kPanel, "", 0.f,
                           [reward] { reward->BuffPanel_Open(); });
  btn.gameObject()->AddComponent<SFX_BtnScript>();
  GameObject& o = *btn.gameObject();
  Icon(b.s, o, "Icon", Box{Vec2(0.5f), Vec2(0.f, 14.f), Vec2(80.f)}, "buff_shield");
  Label(b.s, o, "Label", Box{Vec2(0.5f, 0.f), Vec2(0.f, 20.f), Vec2(136.f, 40.f)}, "버프", 30.f)
      .bold = true;
  // In the button's corner, as a badge is, and wholly on it.
  GameObject& on =
      Panel(b.s, o, "On", Box{Vec2(1.f), Vec2(-6.f), Vec2(64.f, 34.f), Vec2(1.f)}, kOnGreen, 17.f);
  on.GetComponent<Image>()->raycastTarget = false;
  Label(b.s, on, "Text", Box{Vec2(0.5f), Vec2(0.f), Vec2(64.f, 32.f)}, "ON", 24.f).bold = true;
  reward->BuffON_obj = &on;
}

// One permanent buff in the buff popup: its picture, name, effect and the "active" mark.
void BuffCard(Builder& b, GameObject& frame, const char* name, float y, const char* icon,
              const char* title, Color title_color, const char* effect) {
  GameObject& card = Panel(b.s, frame, name,
                           Box{Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(820.f, 210.f), Vec2(0.5f, 1.f)},
                           palette::kCard, 28.f);
  Panel(b.s, card, "IconBack", Box{Vec2(0.f, 0.5f), Vec2(115.f, 0.f), Vec2(160.f)},
        palette::kPanelLight, 80.f);
  Icon(b.s, card, "Icon", Box{Vec2(0.f, 0.5f), Vec2(115.f, 0.f), Vec2(120.f)}, icon);
  GameObject& times =
      Panel(b.s, card, "Times", Box{Vec2(0.f, 0.5f), Vec2(170.f, -52.f), Vec2(84.f, 50.f)},
            palette::kButton, 25.f);
  Label(b.s, times, "Text", Box{Vec2(0.5f), Vec2(0.f), Vec2(84.f, 48.f)}, "x3", 34.f,
        palette::kTextDark)
      .bold = true;
  Label(b.s, card, "Title",
        Box{Vec2(0.f, 0.5f), Vec2(230.f, 38.f), Vec2(380.f, 60.f), Vec2(0.f, 0.5f)}, title, 46.f,
        title_color, TextAlign::Left)
      .bold = true;
  Label(b.s, card, "Effect",
        Box{Vec2(0.f, 0.5f), Vec2(230.f, -34.f), Vec2(380.f, 54.f), Vec2(0.f, 0.5f)}, effect, 38.f,
        palette::kText, TextAlign::Left);
  GameObject& active =
      Panel(b.s, card, "Active", Box{Vec2(1.f, 0.5f), Vec2(-115.f, 0.f), Vec2(180.f, 74.f)},
            kOnGreen, 37.f);
  Label(b.s, active, "Text", Box{Vec2(0.5f), Vec2(0.f), Vec2(180.f, 70.f)}, "적용 중", 36.f).bold =
      true;
}

void BuildBuffPopup(Builder& b) {
  GameObject& frame = *b.popup_frames[size_t(GameMode::Mine)][popup::Buffs];
  BuffCard(b, frame, "GoldBuff", -160.f, "icon:gold", "골드 버프", palette::kGold,
           "골드 획득량 x3");
  BuffCard(b, frame, "PowerBuff", -395.f, "icon:power", "공격력 버프", kPowerRed, "공격력 x3");
  GameObject& notice =
      Panel(b.s, frame, "Always",
            Box{Vec2(0.5f, 1.f), Vec2(0.f, -640.f), Vec2(820.f, 150.f), Vec2(0.5f, 1.f)},
            Color(0.16f, 0.3f, 0.2f, 1.f), 28.f);
  Icon(b.s, notice, "Check", Box{Vec2(0.f, 0.5f), Vec2(80.f, 0.f), Vec2(64.f)}, "check").color =
      kOnGreen;
  Label(b.s, notice, "Text",
        Box{Vec2(0.f, 0.5f), Vec2(140.f, 0.f), Vec2(650.f, 120.f), Vec2(0.f, 0.5f)},
        "두 버프 모두 영구적으로 적용됩니다.", 38.f, palette::kText, TextAlign::Left);
  b.g.reward_m->BuffRemoved_obj = &notice;
}

// The bonus offer: a golden claim button that pops in with each offer and beats while it
// stands, with the offered gold under it. Hidden until the first offer.
void BuildBonusOffer(Builder& b, GameObject& column) {
  Reward_manager* reward = b.g.reward_m;
  GameObject& offer = Node(b.s, column, "Bonus", ChallengeRow(4));
  Image& glow = Icon(b.s, offer, "Glow", Box{Vec2(0.5f), Vec2(0.f), Vec2(166.f)}, "glow");
  glow.color = kBonusGlow;
  Button& claim = MakeButton(b.s, offer, "Claim", Box{Vec2(0.5f), Vec2(0.f), Vec2(136.f)},
                             palette::kButton, "", 0.f, [reward] { reward->Bonus_AD_View(); });
  GameObject& c = *claim.gameObject();
  c.AddComponent<SFX_BtnScript>();
  Image& gift = Icon(b.s, c, "Icon", Box{Vec2(0.5f), Vec2(0.f, 16.f), Vec2(88.f)}, "gift");
  TextLabel& label =
      Label(b.s, c, "Label", Box{Vec2(0.5f, 0.f), Vec2(0.f, 20.f), Vec2(136.f, 40.f)}, "보너스",
            30.f, palette::kTextDark);
  label.bold = true;
  label.outline = Color(0.f);
  // Beside the button as the ticket counters are (the row below stays clear), wide enough for
  // the longest amount, "1.2345e+29".
  Box beside = BesideChallenge();
  beside.size.x = 216.f;
  GameObject& pill = Panel(b.s, offer, "Offer", beside, Color(0.f, 0.f, 0.f, 0.7f), 32.f);
  pill.GetComponent<Image>()->raycastTarget = false;
  Icon(b.s, pill, "Gold", Box{Vec2(0.f, 0.5f), Vec2(30.f, 0.f), Vec2(40.f)}, "icon:gold");
  TextLabel& value = Label(
      b.s, pill, "Value",
      Box{Vec2(0.f, 0.5f), Vec2(54.f, 0.f), Vec2(beside.size.x - 60.f, 50.f), Vec2(0.f, 0.5f)}, "",
      28.f, palette::kGold, TextAlign::Left);
  value.bold = true;
  offer.AddComponent<BounceStart>();
  auto& pulse = offer.AddComponent<Offer_Pulse>();
  pulse.Button_trans = &gift.transform();  // the button's own scale is its press squash
  pulse.Grow = 0.14f;
  pulse.Glow_img = &glow;
  offer.SetActive(false);
  reward->Bonus_panel_obj = &offer;
  reward->Bonus_value_txt = &value;
}

// The refill panel over the Mine screen, above its popups: the count of the counter that
// opened it and the button that refills it.
void BuildTicketPanel(Builder& b) {
  // Managers register when the build finishes; until then they are found by their objects.
  Ticket_manager& tickets = *b.managers->Find("Tickets")->GetComponent<Ticket_manager>();
  GameObject& cover = Fill(b.s, *b.screens[0], "TicketPanel");
  cover.AddComponent<Image>().color = palette::kBackdrop;
  const Vec2 size(820.f, 860.f);
  GameObject& frame =
      Panel(b.s, cover, "Frame", Box{Vec2(0.5f), Vec2(0.f, -40.f), size}, kOpaquePanel, 36.f);
  frame.AddComponent<BounceStart>();
  ScrollingPattern(b.s, frame, size, 36.f);
  Panel(b.s, frame, "TitleBar",
        Box{Vec2(0.5f, 1.f), Vec2(0.f), Vec2(size.x, 130.f), Vec2(0.5f, 1.f)}, palette::kPanelLight,
        36.f);
  Label(b.s, frame, "Title", Box{Vec2(0.5f, 1.f), Vec2(0.f, -65.f), Vec2(560.f, 100.f)},
        "티켓 충전", 56.f, palette::kGold)
      .bold = true;
  GameObject* panel = &cover;
  CloseButton(b.s, frame, [panel] { panel->SetActive(false); });

  Icon(b.s, frame, "Ticket", Box{Vec2(0.5f, 1.f), Vec2(0.f, -280.f), Vec2(220.f)}, "ticket");
  Label(b.s, frame, "CountLabel", Box{Vec2(0.5f, 1.f), Vec2(0.f, -425.f), Vec2(600.f, 50.f)},
        "보유 티켓", 36.f, palette::kTextDim);
  TextLabel& count = Label(b.s, frame, "Count",
                           Box{Vec2(0.5f, 1.f), Vec2(0.f, -495.f), Vec2(600.f, 80.f)}, "", 66.f);
  count.bold = true;
  Label(b.s, frame, "About", Box{Vec2(0.5f, 1.f), Vec2(0.f, -590.f), Vec2(740.f, 60.f)},
        "티켓을 최대치까지 바로 충전합니다.", 36.f, palette::kTextDim);
  Ticket_manager* tm = &tickets;
  Button& refill =
      MakeButton(b.s, frame, "Refill", Box{Vec2(0.5f, 0.f), Vec2(0.f, 120.f), Vec2(460.f, 140.f)},
                 palette::kButtonGreen, "", 0.f, [tm] { tm->Ad_View(); });
  Icon(b.s, *refill.gameObject(), "Icon", Box{Vec2(0.5f), Vec2(-130.f, 0.f), Vec2(80.f)}, "ticket");
  Label(b.s, *refill.gameObject(), "Label", Box{Vec2(0.5f), Vec2(40.f, 0.f), Vec2(300.f, 70.f)},
        "모두 충전", 50.f)
      .bold = true;
  cover.SetActive(false);
  tickets.TicketAD_Panel = &cover;
  tickets.ViewCount_txt = &count;
}

}  // namespace

void BuildRewardsUi(Builder& b) {
  GameObject& column = ChallengeColumn(b);
  BuildBuffButton(b, column);
  BuildBonusOffer(b, column);
  BuildBuffPopup(b);
  BuildTicketPanel(b);
}

}  // namespace scene_build
