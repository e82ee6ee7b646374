/*
 * Both views poll Login on each Update and touch their widgets only when what they last showed
 * differs from what it now holds. Question_View compares a serial number, Transfer_View the code
 * texts themselves, and a missing Login leaves the widgets as they are.
 */
#include "ui/account_views.h"

#include "core/script_manager.h"
#include "persistence/login.h"

void Question_View::Update() {
  const Login* login = Registry(*this).login;
  if (!login || login->question_serial() == shown_serial_) return;
  shown_serial_ = login->question_serial();
  const Login_Question& q = login->question();
  if (Panel_obj) Panel_obj->SetActive(!q.text.empty());
  if (q.text.empty()) return;
  if (Text_txt) Text_txt->SetText(q.text);
  // Centres the row on 0: three choices at a pitch of 300 start at -300 and stand at -300, 0 and
  // 300.
  const float first = -0.5f * Choice_pitch * (float(q.choices.size()) - 1.f);
  for (size_t i = 0; i < Choice_objs.size(); i++) {
    bool shown = i < q.choices.size();
    Choice_objs[i]->SetActive(shown);
    if (!shown) continue;
    if (i < Choice_txts.size()) Choice_txts[i]->SetText(q.choices[i]);
    if (i < Choice_imgs.size()) {
      bool last = i + 1 == q.choices.size();
      // The last choice is tested first, so a lone choice gets Last_color.
      Choice_imgs[i]->color = last ? Last_color : (i == 0 ? First_color : Other_color);
    }
    if (auto* rt = Choice_objs[i]->GetComponent<RectTransform>())
      rt->anchoredPosition.x = first + Choice_pitch * float(i);
  }
}

void Question_View::Choose(int choice) {
  if (Login* login = Registry(*this).login) login->Answer(choice);
}

std::string Transfer_View::EntryText(const std::string& typed) {
  std::string padded = typed;
  // Fills the places not yet typed, giving TransferCodeText a code of full length to group.
  padded.resize(Login::kTransferCodeLength, '_');
  return Login::TransferCodeText(padded);
}

void Transfer_View::Update() {
  const Login* login = Registry(*this).login;
  if (!login) return;
  if (login->transfer_code() != shown_code_) {
    shown_code_ = login->transfer_code();
    if (Code_txt) Code_txt->SetText(shown_code_.empty() ? "----" : shown_code_);
    if (Expiry_txt)
      Expiry_txt->SetText(
          shown_code_.empty() ? "" : Login::TransferExpiryText(login->transfer_expires_in()));
  }
  if (login->transfer_entry() != shown_entry_) {
    shown_entry_ = login->transfer_entry();
    if (Entry_txt) Entry_txt->SetText(EntryText(shown_entry_));
  }
}
