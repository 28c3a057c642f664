#pragma once

#include <QString>

namespace shell {

// Deployment configuration of the desktop program, read once at start-up
// from a small INI file: "ozracast.conf" beside the executable, or the file
// named by the environment variable OZRACAST_CONFIG.
//
//   [AccountService]
//   baseUrl=https://accounts.example      ; empty: account-service requests off
//   signingSuffix=<24 characters>         ; empty: requests are not signed/sent
//   [WebSite]
//   origin=https://www.example            ; empty: download and help links off
//   [Receivers]
//   discovery=true                        ; false: no SSDP discovery beacon
//   androidVideoPort=3299                 ; Android Wi-Fi video server
//   androidAudioPort=10186                ; Android Wi-Fi audio server
//   discoveryHttpPort=10187               ; discovery description server
//   appleCableCompanion=                  ; program started before an iPhone
//                                         ; is opened (relative: beside the
//                                         ; executable); empty: none
//   airplayServerPort=35101               ; AirPlay RTSP/HTTP (TCP)
//   airplayMirrorPort=35100               ; AirPlay mirrored video (TCP)
//   airplayTimingPort=35100               ; AirPlay timing (UDP)
//   airplayAudioControlPort=35101         ; AirPlay audio control (UDP)
//   airplayAudioDataPort=35102            ; AirPlay audio data (UDP)
//   airplayIdleSeconds=30                 ; a connection to the AirPlay
//                                         ; server port silent this long
//                                         ; with nothing under way is closed
//   [Update]
//   manualUpdateCheckUrl=https://...      ; the manual check's version
//                                         ; endpoint; empty: the check fails
//   installerSigningKey=<base64>          ; Ed25519 key installers are
//                                         ; signed with; empty: none runs
//
// Addresses are https; plain http is accepted only on a loopback host
// (127.0.0.0/8, ::1, localhost), for local test and stand-in services.
// Every value is optional and defaults to empty, which switches the feature
// off; nothing secret is compiled in. Invalid values are ignored with a log
// line that never shows the signing suffix.
struct AppConfig {
    QString accountServiceBaseUrl;
    QString webSiteOrigin;
    QString requestSigningSuffix;
    // The Android Wi-Fi receivers and their discovery beacon. The phone app
    // expects the default ports; other values (0: any free port) serve
    // isolated test runs.
    bool discoveryEnabled = true;
    quint16 androidVideoPort = 3299;
    quint16 androidAudioPort = 10186;
    quint16 discoveryHttpPort = 10187;
    // The companion program of the iPhone cable session, as written; empty
    // for none.
    QString appleCableCompanion;
    // The AirPlay receiver; senders find the server port through the
    // registration and learn the others at SETUP.
    quint16 airplayServerPort = 35101;
    quint16 airplayMirrorPort = 35100;
    quint16 airplayTimingPort = 35100;
    quint16 airplayAudioControlPort = 35101;
    quint16 airplayAudioDataPort = 35102;
    // Seconds (1..3600) a connection to the AirPlay server port may stay
    // silent with nothing under way before it is closed.
    int airplayIdleSeconds = 30;
    // The manual update check's full version-endpoint address.
    QString manualUpdateCheckUrl;
    // Base64 of the raw Ed25519 public key, as written (the update launcher
    // reads the same key); parsed where installers are verified.
    QString installerSigningKey;
    QString sourcePath;  // the file read, empty when none was found
    bool loaded = false;

    static constexpr int kSigningSuffixLength = 24;

    // OZRACAST_CONFIG when set and non-empty, else <applicationFolder>/ozracast.conf.
    static QString defaultPath(const QString& applicationFolder);
    // Reads the file; a missing or unreadable file gives the defaults (and a
    // log line). Logs one summary line without secret values.
    static AppConfig load(const QString& path);

    bool accountServiceConfigured() const {
        return !accountServiceBaseUrl.isEmpty() && !requestSigningSuffix.isEmpty();
    }
};

// The process-wide configuration (defaults until main loads the file).
AppConfig& appConfig();

}  // namespace shell
