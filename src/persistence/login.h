// The player's guest account as the save keeps it: display name, e-mail and password. The online
// start screen signs in with them.
#pragma once

#include <string>

#include "platform/object.h"
#include "platform/widgets.h"

class Login : public Component {
 public:
  std::string My_nickname;
  std::string My_Email;
  std::string My_passward;
  TextLabel* NickName_txt = nullptr;

  void Awake();
};
