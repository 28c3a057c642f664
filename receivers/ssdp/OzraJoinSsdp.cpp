/*
 * Runs one media-renderer announcement from start to stop inside a single blocking slot. The slot
 * gathers the identity and LAN address, fills the device options from them and the ports, starts
 * the engine, adds the device, then turns short local event loops until the quitting flag is set.
 * Each way out of the slot emits the finish signal.
 */
#include "receivers/ssdp/OzraJoinSsdp.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QTimer>

#include "receivers/ssdp/SsdpDeviceIdentity.h"

namespace receivers {

OzraJoinSsdp::OzraJoinSsdp(const std::atomic<bool>& quitting, QObject* parent)
    : OzraJoinSsdp(quitting, Ports{}, parent) {
}

OzraJoinSsdp::OzraJoinSsdp(const std::atomic<bool>& quitting, Ports ports, QObject* parent)
    : QObject(parent), quitting_(quitting), ports_(ports) {
}

void OzraJoinSsdp::startSsdp() {
    const SsdpDeviceIdentity identity = SsdpDeviceIdentity::forThisComputer();
    const SsdpLanAddress lan =
        chooseSsdpLanAddress(SsdpInterfaceInfo::fromSystem(), QNetworkInterface::allAddresses());

    SsdpMediaRendererDevice::Options options;
    options.ssdpPort = ports_.ssdp;
    options.httpPort = ports_.http;
    // The URL names the audio port, not the HTTP port requested for the device: with the default
    // ports it ends in :10186/, while options.httpPort is 10187.
    options.presentationUrl =
        QStringLiteral("http://%1:%2/").arg(lan.address.toString()).arg(ports_.audio);
    options.fallbackAddress = lan.address;
    SsdpMediaRendererDevice device(identity, options);

    const auto engine = device.startEngine();
    if (engine != SsdpMediaRendererDevice::Result::Ok) {
        qCritical().noquote() << "[SSDP] UPnP引擎启动失败，错误码:" << static_cast<int>(engine);
        emit finishSsdpSig();
        return;
    }
    const auto added = device.addDevice();
    if (added != SsdpMediaRendererDevice::Result::Ok) {
        qCritical().noquote() << "[SSDP] UPnP设备启动失败，HTTP端口:" << ports_.http
                              << "错误码:" << static_cast<int>(added);
        // The engine is already running here, so it is stopped before the finish signal.
        device.stop();
        emit finishSsdpSig();
        return;
    }
    qInfo().noquote() << "开始监听Morvane安卓无线投屏，SSDP UDP端口: 1900，视频TCP端口:"
                      << ports_.video << "音频TCP端口:" << ports_.audio
                      << "UPnP HTTP端口:" << device.httpPort() << "UUID:" << identity.deviceUuid;

    // One-second steps that serve the device's sockets meanwhile. A quit of
    // this thread (after the flag) ends the step at once; every later step
    // then returns at once too, and the flag ends the loop.
    while (!quitting_.load()) {
        QEventLoop loop;
        // The loop is also the timer's context object, so when exec() returns early, destroying
        // the loop drops the pending shot.
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    device.stop();
    emit finishSsdpSig();
}

}  // namespace receivers
