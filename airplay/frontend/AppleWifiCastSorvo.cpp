/*
 * Prepares the receiver's identity and callbacks in the constructor, then brings up discovery and
 * the streaming server in startReceiver. The identity has to be settled first, because the device
 * address parsed at construction is what the registration client is started with. Each failed
 * start step undoes the earlier ones and returns, leaving the object alive. Stopping takes the
 * server down before the discovery services and then signals the end.
 */
#include "airplay/frontend/AppleWifiCastSorvo.h"

#include <algorithm>
#include <vector>

#include <QDebug>
#include <QString>

#include "airplay/frontend/AirplayFrontEnd.h"
#include "airplay/frontend/AirplayVideoHandoff.h"
#include "airplay/frontend/ReceiverIdentity.h"
#include "airplay/server/Httpd.h"
#include "airplay/server/Raop.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"

namespace {

std::vector<char>& hardwareAddress() {
    static std::vector<char> bytes;  // written at construction, GUI thread
    return bytes;
}

// Lower levels are the more serious ones: level 4 is logged as a warning, level 5 as information.
void programLog(int level, const char* line) {
    if (level <= 4) {
        qWarning().noquote() << line;
    } else {
        qInfo().noquote() << line;
    }
}

}  // namespace

AppleWifiCastSorvo::AppleWifiCastSorvo() : QObject(nullptr) {
    std::string name = airplay::airplay_server_name_text();
    airplay::airplay_server_name(name);
    const std::string lan = airplay::lan_ipv4_address();
    std::string adapter;
    // Each step feeds the next: the LAN address selects the adapter and its MAC, and the device id
    // is derived from that MAC.
    const std::string mac = airplay::choose_receiver_mac(lan, adapter);
    const std::string deviceId = airplay::derive_device_id(mac);
    airplay::airplay_set_identity(name, deviceId);
    qDebug().noquote() << "[VEZOZUDI INFO ]"
                       << QStringLiteral(
                              "Selected LAN IPv4=%1 adapter=%2 physicalMac=%3 "
                              "MorvaneDeviceId=%4")
                              .arg(QString::fromStdString(lan), QString::fromStdString(adapter),
                                   QString::fromStdString(mac), QString::fromStdString(deviceId));
    airplay::airplay_video_decoder_rearm();
    // The vector is static and outlives this object, so a later receiver must not start with the
    // bytes of an earlier one.
    hardwareAddress().clear();
    airplay::parse_hw_addr(deviceId, hardwareAddress());
    // Installed before startReceiver can run, so the server's start-up messages already reach the
    // log.
    airplay::raop_set_program_log(programLog);
    receivers::setAirplayClientDrop(&airplay::httpd_close_first_connection);
    // Without a hub there is no stop signal to connect, and only the destructor shuts the receiver
    // down.
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::stopAirPlaySig, this, &AppleWifiCastSorvo::onstopAirPlay);
    }
}

AppleWifiCastSorvo::~AppleWifiCastSorvo() {
    // Also runs after onstopAirPlay or a failed start, so both stop functions must accept having
    // nothing left to stop.
    airplay::stop_raop_server();
    airplay::stop_dnssd();
}

void AppleWifiCastSorvo::startReceiver() {
    airplay::airplay_begin_receiver();
    int result = airplay::start_dnssd(hardwareAddress(), airplay::airplay_server_name_text());
    if (result != 0) {
        qCritical().noquote() << "AirPlay DNS-SD initialization failed:" << result;
        airplay::stop_dnssd();
        return;
    }
    // The HEVC feature bit decides the advertised display: 3840 x 2160 when it is set, otherwise
    // 1920 x 1080.
    const bool hevc =
        (airplay::airplay_registration_features() >> airplay::kAirplayHevcFeatureBit) & 1;
    const uint16_t width = hevc ? 3840 : 1920;
    const uint16_t height = hevc ? 2160 : 1080;
    qInfo().noquote() << "AirPlay advertised display:" << width << "x" << height
                      << "maxFPS:" << airplay::kAirplayMaxFps << "HEVC:" << hevc;
    const airplay::AirplayPorts ports = airplay::airplay_ports();
    // Lowest and highest serve the log line only; the server receives the individual ports.
    const uint16_t lowest = std::min(
        {ports.mirrorData, ports.server, ports.timing, ports.audioControl, ports.audioData});
    const uint16_t highest = std::max(
        {ports.mirrorData, ports.server, ports.timing, ports.audioControl, ports.audioData});
    qInfo().noquote() << "AirPlay fixed ports: TCP/UDP" << lowest << "-" << highest;
    // The server starts before the services are registered, so a sender that discovers the
    // receiver finds its ports already open.
    result = airplay::start_raop_server(width, height, airplay::kAirplayMaxFps, ports);
    if (result != 0) {
        qCritical().noquote() << "AirPlay RAOP startup failed:" << result;
        airplay::stop_dnssd();
        return;
    }
    result = airplay::register_dnssd();
    if (result != 0) {
        qCritical().noquote() << "AirPlay DNS-SD registration failed:" << result;
        // At this point both the server and the registration client are running, so both are
        // undone.
        airplay::stop_raop_server();
        airplay::stop_dnssd();
    }
}

void AppleWifiCastSorvo::onstopAirPlay() {
    // Server and services go before the thread reports it has finished, so
    // whoever waits for that finds the ports free and the services withdrawn.
    airplay::stop_raop_server();
    airplay::stop_dnssd();
    // Emitted even if startReceiver failed earlier, so the worker's thread can still end.
    emit TerminateAppleWifiSig();
}
