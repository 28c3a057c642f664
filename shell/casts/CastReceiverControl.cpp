/*
 * Starts, stops, restarts and resets the cast receivers, and picks the network address and Wi-Fi
 * name to show. The one-time start is guarded by castsEnabled_, which nothing here clears, so
 * after a stop a further enableAllCasts runs only the account step. Both servers are owned here,
 * filled in by createServers and emptied by a stop or restart. Their connectionEnded signals and
 * the destruction of the leaving window all lead to one check, returnCastMemoryWhenGone. The
 * discovery thread deletes itself when finished, so it is held through a QPointer that then turns
 * null.
 */
#include "shell/casts/CastReceiverControl.h"

#include <QDebug>

#include "media/audio/SpeakerLevels.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/SessionFlags.h"
#include "platform/memory/FreedMemory.h"
#include "platform/net/DefaultRoute.h"
#include "platform/net/WirelessNetworkName.h"
#include "receivers/androidwifi/AndroidSessionGeometry.h"
#include "receivers/androidwifi/OzraAudioTcpServer.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/ssdp/OzraJoinSsdp.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"

CastReceiverControl::CastReceiverControl(OzraIntermidate* hub, QObject* parent)
    : QObject(parent), hub_(hub) {
}

CastReceiverControl::~CastReceiverControl() {
    // Set here too, since the object can be destroyed without stopAllCasts having acted. The
    // beacon reads this member from its own thread, hence the wait of up to 3 seconds before the
    // member goes away.
    appQuitting_.store(true);
    if (!ssdpThread_.isNull()) {
        ssdpThread_->wait(3000);
    }
}

void CastReceiverControl::addStartStep(const QString& name, std::function<void()> step) {
    startSteps_.add(name, std::move(step));
}

// The two stages are separate lists, so a name replaces an earlier step only within its own stage.
void CastReceiverControl::addStopStep(const QString& name, StopStage stage,
                                      std::function<void()> step) {
    (stage == StopStage::BeforeReceivers ? stopBeforeSteps_ : stopAfterSteps_)
        .add(name, std::move(step));
}

void CastReceiverControl::addResetStep(const QString& name, std::function<void()> step) {
    resetSteps_.add(name, std::move(step));
}

bool CastReceiverControl::enableAllCasts() {
    // Comes before the castsEnabled_ check so that a later sign-in still runs it.
    if (accountStep_) {
        accountStep_();
    }
    if (castsEnabled_) {
        return false;
    }
    startSteps_.runAll();
    qInfo().noquote() << "开始监听苹果有线投屏...";
    qInfo().noquote() << "开始监听安卓有线投屏...";
    startFrameRateAndSsdpThreads();
    createServers();
    if (hub_ != nullptr) {
        emit hub_->startAirPlaySig();
    }
    castsEnabled_ = true;
    return true;
}

void CastReceiverControl::createServers() {
    audioServer_ = std::make_unique<receivers::OzraAudioTcpServer>(nullptr, ports_.audio);
    videoServer_ = std::make_unique<receivers::OzraVideoTcpServer>(nullptr, ports_.video);
    // The server signals from its own side; with `this` as context the check runs in this object's
    // thread. Deleting a server drops its connection, so createServers must connect each new pair
    // again.
    connect(audioServer_.get(), &receivers::OzraAudioTcpServer::connectionEnded, this,
            &CastReceiverControl::returnCastMemoryWhenGone);
    connect(videoServer_.get(), &receivers::OzraVideoTcpServer::connectionEnded, this,
            &CastReceiverControl::returnCastMemoryWhenGone);
}

void CastReceiverControl::startFrameRateAndSsdpThreads() {
    // Must precede the beacon's start: a flag left true by an earlier stop would tell the new
    // beacon to end.
    appQuitting_.store(false);
    if (frameRateStarter_) {
        frameRateStarter_();
    }
    if (!discoveryEnabled_) {
        return;
    }
    // The beacon is given the same ports_ values that createServers uses, so setPorts has to be
    // called before the start for the two to agree.
    receivers::OzraJoinSsdp::Ports ports;
    ports.ssdp = ports_.ssdp;
    ports.http = ports_.http;
    ports.video = ports_.video;
    ports.audio = ports_.audio;
    auto* beacon = new receivers::OzraJoinSsdp(appQuitting_, ports);
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("ssdp"));
    // The beacon has no parent, which moveToThread requires. Once moved, its startSsdp slot runs
    // on the new thread when that thread's started signal fires.
    beacon->moveToThread(thread);
    connect(thread, &QThread::started, beacon, &receivers::OzraJoinSsdp::startSsdp);
    // Direct: the beacon ends while the program quits, when the GUI
    // thread's loop may no longer deliver a queued call.
    connect(beacon, &receivers::OzraJoinSsdp::finishSsdpSig, thread, &QThread::quit,
            Qt::DirectConnection);
    connect(thread, &QThread::finished, beacon, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    ssdpThread_ = thread;
    thread->start(QThread::InheritPriority);
}

// A second call while quitting finds the servers gone and passes over them, but runs both lists of
// stop steps again.
bool CastReceiverControl::stopAllCasts() {
    if (!shutdownInProgress()) {
        return false;
    }
    stopBeforeSteps_.runAll();
    qInfo().noquote() << "退出安卓有线监听线程";
    qInfo().noquote() << "退出苹果有线监听线程";
    // Stored before quit() below: a beacon woken first would still read false and begin another
    // turn of its loop.
    appQuitting_.store(true);
    // The beacon looks at the flag once a second, between turns of its own
    // event loop; ending that turn now lets it say goodbye and end at once
    // (the quit waits for it).
    if (QThread* beacon = ssdpThread_.data(); beacon != nullptr && beacon->isRunning()) {
        beacon->quit();
    }
    if (audioServer_) {
        audioServer_->closeServer();
        audioServer_.reset();
    }
    if (videoServer_) {
        qInfo().noquote() << "退出安卓无线监听线程";
        videoServer_->closeServer();
        videoServer_.reset();
    }
    stopAfterSteps_.runAll();
    return true;
}

void CastReceiverControl::onRestartCastDaemon(int type) {
    if (type != 1) {
        return;
    }
    // The old servers go first. Assigning over them in createServers would construct each new
    // server while the old one for the same port still existed. Pointers taken earlier from
    // audioServer() or videoServer() are invalid after this.
    audioServer_.reset();
    if (videoServer_) {
        qInfo().noquote() << "退出安卓无线监听线程";
        videoServer_.reset();
    }
    createServers();
}

void CastReceiverControl::resetCastState() {
    receivers::resetCastSource();
    media::castActive.store(false);
    media::parameterSetResendPending.store(true);
    receivers::sourceFrameWidth.store(0);
    receivers::sourceFrameHeight.store(0);
    media::fpsFrameCounter.store(0);
    media::frameShortSideCopy.store(0);
    media::frameLongSideCopy.store(0);
    media::portraitCrop16x9Enabled.store(false);
    media::landscapeCrop16x9Enabled.store(false);
    media::sourceIs16x9.store(false);
    media::processSpeakerLevels().muted.store(false);
    // The next cast starts at the speaker level the user chose (50 until
    // they choose one), as the first cast after a start does.
    media::processSpeakerLevels().volumePercent.store(processSettings().speakerVolume);
    // Runs after the stores above, so a step may override those values, but not the resolution
    // tier, which is stored afterwards.
    resetSteps_.runAll();
    // The match is exact and case-sensitive: "1080" gives the standard tier and "2K" the high one,
    // while "2k", an empty text or any other value keeps the source tier.
    int tier = media::kTierSource;
    if (resolutionSetting_ == QLatin1String("1080")) {
        tier = media::kTierStandard;
    } else if (resolutionSetting_ == QLatin1String("2K")) {
        tier = media::kTierHigh;
    }
    media::resolutionTier.store(tier);
    // Emitted after the store, so a directly connected slot already reads the new tier.
    if (hub_ != nullptr) {
        emit hub_->changeResolutionSig();
    }
    qInfo().noquote() << "重置投屏对象";
}

// A later call replaces the tracked object, so only the newest `leaving` holds the return back.
void CastReceiverControl::returnCastMemoryAfter(QObject* leaving) {
    castMemoryPending_ = true;
    leavingCast_ = leaving;
    if (leaving != nullptr) {
        // "destroyed" comes before the window's children are deleted; the
        // check runs once the whole deletion is over.
        connect(leaving, &QObject::destroyed, this, [this] {
            QMetaObject::invokeMethod(this, &CastReceiverControl::returnCastMemoryWhenGone,
                                      Qt::QueuedConnection);
        });
    }
    // Covers a null `leaving` with no connections open, where no later signal would trigger the
    // check. Otherwise it returns early and stays pending.
    returnCastMemoryWhenGone();
}

void CastReceiverControl::returnCastMemoryWhenGone() {
    // A server that does not exist counts as zero connections. For example, with the window
    // destroyed and one video connection left the sum is 1, so nothing happens until
    // connectionEnded brings another check that finds 0.
    const int connections = (audioServer_ ? audioServer_->connectionCount() : 0) +
                            (videoServer_ ? videoServer_->connectionCount() : 0);
    if (!castMemoryPending_ || !leavingCast_.isNull() || connections > 0) {
        return;
    }
    // Cleared first, so further signals do nothing until the next returnCastMemoryAfter.
    castMemoryPending_ = false;
    platform::returnFreedMemory();
    qInfo().noquote() << "[shell/casts] cast memory returned; resident"
                      << platform::residentMemoryBytes() / 1024 << "KiB";
}

namespace {

// The first private IPv4 address of an interface, or "".
QString privateAddressOf(const receivers::SsdpInterfaceInfo& iface) {
    for (const QHostAddress& address : iface.addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol &&
            platform::isPrivateIpv4(address.toIPv4Address())) {
            return address.toString();
        }
    }
    return QString();
}

}  // namespace

QString CastReceiverControl::localIpFrom(const QList<receivers::SsdpInterfaceInfo>& interfaces,
                                         const std::vector<platform::DefaultRoute>& defaultRoutes,
                                         bool ethernet) {
    // The interface that carries the default route is the one the phone's
    // network reaches, whatever its kind or name.
    for (const platform::DefaultRoute& route : defaultRoutes) {
        // Routes form the outer loop, so their order decides, not the order of the interfaces. A
        // route whose interface is down or has only public addresses is passed over for the next
        // one.
        const QString routeName = QString::fromStdString(route.interfaceName);
        for (const receivers::SsdpInterfaceInfo& iface : interfaces) {
            if (iface.name != routeName || !iface.up || !iface.running || iface.loopback) {
                continue;
            }
            const QString address = privateAddressOf(iface);
            if (!address.isEmpty()) {
                qInfo().noquote() << "[LocalIP] currentIsEthernet =" << ethernet
                                  << "adapter =" << iface.name << "ip =" << address
                                  << "(default route)";
                return address;
            }
        }
    }
    // These words count only in the fallback below; an adapter that carries the default route was
    // accepted above whatever its name.
    static const char* const excluded[] = {"vmware",    "virtual", "hyper-v", "loopback",
                                           "bluetooth", "vpn",     "tap"};
    // The names the system gives its adapters; Linux names them by kind
    // prefix (eth*, en*, wl*), so those count too.
    static const char* const wired[] = {"ethernet", "以太网", "local area connection", "本地连接"};
    static const char* const wireless[] = {"wlan", "wi-fi", "wifi", "wireless", "无线"};
    for (const receivers::SsdpInterfaceInfo& iface : interfaces) {
        if (!iface.up || !iface.running || iface.loopback) {
            continue;
        }
        // Lowercased because the word lists are lowercase: "Wi-Fi 2" becomes "wi-fi 2" and matches
        // "wi-fi".
        const QString name = (iface.humanName.isEmpty() ? iface.name : iface.humanName).toLower();
        // Exclusion is tested before the kind, since a name such as "Hyper-V Virtual Ethernet
        // Adapter" would otherwise pass as wired.
        bool skip = false;
        for (const char* word : excluded) {
            skip = skip || name.contains(QString::fromUtf8(word));
        }
        if (skip) {
            continue;
        }
        bool kind = false;
        if (ethernet) {
            for (const char* word : wired) {
                kind = kind || name.contains(QString::fromUtf8(word));
            }
            // Prefixes only: "enp3s0" matches, while "en" searched for anywhere would also be
            // found in a name like "generic".
            kind = kind || name.startsWith(QLatin1String("eth")) ||
                   name.startsWith(QLatin1String("en"));
        } else {
            for (const char* word : wireless) {
                kind = kind || name.contains(QString::fromUtf8(word));
            }
            kind = kind || name.startsWith(QLatin1String("wl"));
        }
        if (!kind) {
            continue;
        }
        // Any private range: a phone is told an address it can reach, and
        // home, office and hotspot networks use all three.
        const QString address = privateAddressOf(iface);
        if (!address.isEmpty()) {
            qInfo().noquote() << "[LocalIP] currentIsEthernet =" << ethernet << "adapter =" << name
                              << "ip =" << address;
            return address;
        }
    }
    qWarning().noquote() << "[LocalIP] no matched adapter, currentIsEthernet =" << ethernet;
    return QString();
}

// Reads the interfaces and routes afresh on each call. `ethernet` affects the choice only when no
// default route gives a private address, so both values can return the same address.
QString CastReceiverControl::LocalIP(bool ethernet) {
    return localIpFrom(receivers::SsdpInterfaceInfo::fromSystem(), platform::systemDefaultRoutes(),
                       ethernet);
}

QString CastReceiverControl::currentWifiName() {
    // Asked of the system itself (no helper program is started).
    return platform::connectedWifiName();
}
