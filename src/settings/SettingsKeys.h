#pragma once
// Every key of the settings file (section "set"); each key's text is written here and nowhere else.
#include <array>
#include <string_view>

namespace qarnis::settings::key {

// Written by the client.
inline constexpr std::string_view kAccount = "DQZH";            // the remembered account name
inline constexpr std::string_view kPassword = "DQMM";           // the remembered password
inline constexpr std::string_view kRememberAccount = "ZDTXZM";  // flag: fill both in at start
inline constexpr std::string_view kVersion = "NowBanBen";     // the client's version, written at every start
inline constexpr std::string_view kPopup = "YXJTC";           // flag: the bottom-right pop-up is on
inline constexpr std::string_view kSound = "KQSYTS";          // flag: the notification sound is on
inline constexpr std::string_view kHiddenLeagues = "BFSXLS";  // leagues hidden from the live list
inline constexpr std::string_view kPinFollowed = "GZZD";      // flag: followed matches stand on top
inline constexpr std::string_view kDesktopNotifications = "SYXTTZ";  // flag: announcements go to the desktop
inline constexpr std::string_view kAutoReconnect = "DXZDCL";  // flag: a lost connection comes back by itself;
                                                              // on unless it reads "假"

// Read only: a user may put other hosts here.
inline constexpr std::array<std::string_view, 3> kServerHosts = {"FWQ1", "FWQ2", "FWQ3"};
inline constexpr std::string_view kLiveHost = "BFZD";  // host or host:port of the live-score feeds

}  // namespace qarnis::settings::key
