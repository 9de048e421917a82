/*
 * Adopts the environment's locale, or C.UTF-8 when that one is unavailable.
 */
#include "platform/os/Locale.h"

#include <clocale>

namespace os {

void SetLocaleFromEnvironment() {
  if (std::setlocale(LC_ALL, "") == nullptr) {
    std::setlocale(LC_ALL, "C.UTF-8");
  }
}

}  // namespace os
