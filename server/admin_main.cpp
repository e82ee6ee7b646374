// veinstrike-admin: see admin.h and README.md next to this file.
#include <iostream>

#include "admin.h"

int main(int argc, char** argv) {
  return vs_server::RunAdmin(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
