#pragma once

// Constants of the desktop program fixed at build time. Values that belong
// to a deployment (account-service address, web-site origin, request-signing
// suffix) are not here: they come from the configuration file (AppConfig).
namespace shell {

inline constexpr char kProgramVersion[] = "1.0.20";
inline constexpr char kDefaultWebLanguageCode[] = "en";
inline constexpr char kDefaultCameraName[] = "Morvane";
inline constexpr char kProductName8Bit[] = "Morvane";
inline constexpr char kDefaultResolutionLabel[] = "1080";
inline constexpr char kDefaultWifiCastLabel[] = "720P";
inline constexpr char kDiscoveryNamespaceId[] = "{095f6a21-4da6-4e40-9b43-37bec4fda3b3}";
inline constexpr char kStreamKeyHideIcon[] = ":/streaming/stream_key_hide.svg";
inline constexpr char kStreamKeyShowIcon[] = ":/streaming/stream_key_show.svg";
inline constexpr char kDownloadPagePath[] = "/download";
inline constexpr char kHelpPagePath[] = "/faq";

inline constexpr char kApplicationName[] = "Morvane";
inline constexpr char kLogFileName[] = "morvane_log.txt";
inline constexpr char kCrashDumpFolderName[] = "crash_dumps";
inline constexpr char kSettingsFileName[] = "morvane.ini";
inline constexpr char kPortraitPlaceholderImage[] = "verImg.bmp";
inline constexpr int kLogAgeLimitHours = 5;

}  // namespace shell
