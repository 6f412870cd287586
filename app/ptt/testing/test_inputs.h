// The devices, keys and networks the push-to-talk tests press and talk on.
#pragma once

#include <cstdint>

#include "app/testing/network_id.h"

namespace nubrel::app::ptt::testing {

inline constexpr char kKeyboard[] = "raw:keyboard-1";
inline constexpr char kOtherKeyboard[] = "raw:keyboard-2";
inline constexpr char kMouse[] = "raw:mouse-1";
inline constexpr std::uint16_t kA = 65;
inline constexpr std::uint16_t kCtrl = 17;
inline constexpr std::uint16_t kShift = 16;
inline constexpr std::uint16_t kPadButton1 = 0x201;
inline const Uuid kX = app::testing::network(1);
inline const Uuid kY = app::testing::network(2);

}  // namespace nubrel::app::ptt::testing
