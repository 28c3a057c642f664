/*
 * Runs one phone's cast over USB, from the first control request to the teardown. receiveLoop
 * drives a fixed order: openAccessory switches the phone and claims its interface, handshake
 * collects the parameter sets and screen size, stream sorts later records into video packets and
 * audio frames, and finish gives the phone back and signals the owner. bulkRead supplies both
 * handshake and stream, and reader_ turns each read into a record. stopRequested is polled between
 * blocking steps, so a stop waits for the current transfer or pause. The constructor builds the
 * video threads, setUpGeometry starts them and stopPipeline joins them.
 */
#include "receivers/androidusb/AndroidAccessory.h"

#include <cstring>
#include <new>
#include <thread>

#include <QByteArray>
#include <QDebug>
#include <QMetaObject>
#include <QString>

#include "media/audio/CastAudioDecoder.h"
#include "media/decoder/OzraVideoDecoder.h"
#include "media/session/SessionFlags.h"
#include "media/transformer/OzraPktTransformer.h"
#include "platform/usb/UsbContext.h"
#include "receivers/androidwifi/AndroidSessionGeometry.h"
#include "receivers/castsource/CableConnection.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "receivers/framing/AndroidCastPacket.h"
#include "receivers/usbdriver/DriverInstallWorker.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace receivers {

namespace {

using platform::usb::UsbControlSetup;
using platform::usb::UsbDeviceHandle;
using platform::usb::UsbError;
using platform::usb::usbErrorText;
using Kind = AndroidUsbStreamReader::Kind;

constexpr std::uint8_t kGetProtocol = 51;
constexpr std::uint8_t kSendString = 52;
constexpr std::uint8_t kStartAccessory = 53;
constexpr std::uint8_t kSetAudioMode = 58;
// A control transfer carries its length in 16 bits, so a string with its closing zero byte may
// take at most 65535 bytes.
constexpr std::size_t kMaxStringBytes = 65535;
constexpr std::uint8_t kStartCode[4] = {0, 0, 0, 1};
// Polling step of waitForReenumeration and waitForDriver. It also bounds how long a sleep can hide
// a stop: with the default 3000 ms pause, the first loop makes up to 30 rounds.
constexpr std::chrono::milliseconds kWaitStep{100};

// Prefixes a bare NAL unit with the four-byte Annex-B start code, so 67 42 becomes 00 00 00 01 67
// 42. An empty unit gives just the start code.
std::vector<std::uint8_t> withStartCode(std::span<const std::uint8_t> unit) {
    std::vector<std::uint8_t> out(unit.size() + 4);
    std::memcpy(out.data(), kStartCode, 4);
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!unit.empty()) {
        std::memcpy(out.data() + 4, unit.data(), unit.size());
    }
    return out;
}

const char* errorName(UsbError error) {
    return usbErrorText(error);
}

}  // namespace

AndroidAccessory::AndroidAccessory(QObject* parent) : AndroidAccessory(parent, Timing{}) {
}

AndroidAccessory::AndroidAccessory(QObject* parent, Timing timing)
    : QObject(parent), timing_(timing), readBuffer_(kUsbReadBytes) {
    // Clears a stop left over from an earlier cast. This has to come before the set-up below,
    // since a failure there raises the flag again at the end.
    castStopRequested.store(false);
    bool failed = false;
    platform::usb::UsbError error = UsbError::Ok;
    usbContext_ = platform::usb::createUsbContext(&error);
    if (!usbContext_) {
        qCritical().noquote() << "libusb_init error" << errorName(error);
        failed = true;
    }

    // The nothrow form turns a failed allocation into a null pointer, which is reported with the
    // other set-up failures below.
    decoder_ = new (std::nothrow) media::OzraVideoDecoder();
    const char* decoderFailure = nullptr;
    if (decoder_ == nullptr) {
        decoderFailure = "Failed to allocate Android USB video decoder";
    } else if (!decoder_->createAndroidUsbViewLink()) {
        decoderFailure = "Failed to initialize Android USB session isolation";
    } else {
        decoder_->enableAndroidUsbParameterSets();
        decoder_->enableAndroidUsbMode();
        if (!decoder_->openH264Decoder()) {
            decoderFailure = "Failed to initialize Android USB video decoder";
        }
    }
    // A decoder that got only part of the way is dropped entirely. A null decoder_ then means that
    // no transformer or threads are built, and pipelineReady refuses the session.
    if (decoderFailure != nullptr) {
        qCritical().noquote() << decoderFailure;
        delete decoder_;
        decoder_ = nullptr;
        failed = true;
    }

    // Audio is optional: a missing player does not set failed, and the later uses of audioDecoder_
    // check for null first.
    audioDecoder_.reset(new (std::nothrow) media::CastAudioDecoder());
    if (!audioDecoder_) {
        qWarning().noquote()
            << "Failed to allocate Android USB audio player; video will continue without audio";
    } else {
        audioDecoder_->setFeedsHub(true);
    }

    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->updateVcamStatusLabelSig();
    }

    // Both threads are only prepared here. Their loops are slots of objects moved onto them, so
    // they run there once setUpGeometry starts the threads with an opened decoder.
    if (decoder_ != nullptr) {
        renderThread_ = new QThread();
        renderThread_->setObjectName(QStringLiteral("aoa-render"));
        decoder_->moveToThread(renderThread_);
        connect(renderThread_, &QThread::started, decoder_,
                &media::OzraVideoDecoder::runRenderLoop);
        // Direct: the thread objects live on the constructing thread, and a
        // queued quit there could meet their deletion.
        connect(decoder_, &media::OzraVideoDecoder::finishPktToFrmSig, renderThread_,
                &QThread::quit, Qt::DirectConnection);

        transformer_ = new media::OzraPktTransformer(decoder_);
        transformer_->resetAndroidUsbQueueState();
        transformer_->enableAndroidUsbMode();
        decodeLoopThread_ = new QThread();
        decodeLoopThread_->setObjectName(QStringLiteral("aoa-decode"));
        transformer_->moveToThread(decodeLoopThread_);
        connect(decodeLoopThread_, &QThread::started, transformer_,
                &media::OzraPktTransformer::runDecodeLoop);
        connect(transformer_, &media::OzraPktTransformer::finishFrmToRenderSig, decodeLoopThread_,
                &QThread::quit, Qt::DirectConnection);
    }
    // The object stays usable after a failed set-up: receiveLoop still runs, fails at
    // pipelineReady or openAccessory, and emits finishRevDataSig, so the owner hears of the end in
    // the usual way.
    if (failed) {
        stopRequest_->store(true);
        castStopRequested.store(true);
    }
}

// The order matters. The device handle must be closed before the libusb context goes, and member
// destruction alone would do the reverse: usbContext_ is declared after deviceHandle_ and so would
// be destroyed first.
AndroidAccessory::~AndroidAccessory() {
    stopPipeline();
    closeAudio();
    if (!driverThread_.isNull() && driverThread_->isRunning() &&
        driverThread_ != QThread::currentThread()) {
        // The installation ends on its own; its thread must not outlive the
        // worker that started it.
        driverThread_->wait();
    }
    releaseDevice();
    usbContext_.reset();
}

// Ends the pipeline from the producing side: decode loop first, then render loop. It copes with a
// pipeline that was never built, through the null checks, and with threads never started, for
// which quit() and wait() return at once.
void AndroidAccessory::stopPipeline() {
    if (decoder_ != nullptr) {
        decoder_->detachAndroidUsbView();
    }
    if (transformer_ != nullptr) {
        transformer_->stopAndroidUsbDecode();
    }
    // Never called on the pipeline's own threads: the worker lives on its
    // receive thread or the GUI thread.
    if (decodeLoopThread_ != nullptr) {
        // quit() ends only the thread's event loop, not a slot that is still running. The wait
        // therefore relies on the stop call above making runDecodeLoop return; the render thread
        // below follows the same pattern.
        decodeLoopThread_->quit();
        decodeLoopThread_->wait();
    }
    if (decoder_ != nullptr) {
        decoder_->stopAndroidUsbRender();
    }
    if (renderThread_ != nullptr) {
        renderThread_->quit();
        renderThread_->wait();
    }
    // Deleted here, once both threads have ended, not when either thread
    // finishes: the render loop ends on its own at a stop request while the
    // decode loop may still be decoding with the decoder, and the threads
    // must outlive the waits above. The decoder and the transformer belong
    // to threads that have ended, so nothing else touches them now; the
    // thread objects go on the thread they belong to.
    delete transformer_;
    delete decoder_;
    if (decodeLoopThread_ != nullptr) {
        decodeLoopThread_->deleteLater();
    }
    if (renderThread_ != nullptr) {
        renderThread_->deleteLater();
    }
    // Cleared so that a second call finds nothing to stop or delete.
    transformer_ = nullptr;
    decoder_ = nullptr;
    decodeLoopThread_ = nullptr;
    renderThread_ = nullptr;
}

// Either flag ends the session. The constructor of a later worker lowers castStopRequested, so an
// owner that must be sure of stopping this worker raises stopRequest_.
bool AndroidAccessory::stopRequested() const {
    return stopRequest_->load() || castStopRequested.load();
}

void AndroidAccessory::closeAudio() {
    audioDecoder_.reset();
}

// No transfer is cancelled here. A bulk read returns after at most readTimeout, and bulkRead
// checks for a stop before it starts the next one.
void AndroidAccessory::onCancelLibusbTransfer() {
}

// Opening the phone --------------------------------------------------------

bool AndroidAccessory::openAccessory() {
    if (!usbContext_) {
        qWarning().noquote() << "libusb 上下文无效";
        return false;
    }
    // Drops the handle and claim of an earlier attempt, so that the endpoints and interface number
    // found below belong to the new device.
    releaseDevice();
    const auto vendor = static_cast<std::uint16_t>(activeUsbVendorId.load());
    const auto product = static_cast<std::uint16_t>(activeUsbProductId.load());
    UsbError error = UsbError::Ok;
    std::unique_ptr<UsbDeviceHandle> phone = usbContext_->openFirst(vendor, product, &error);
    if (!phone) {
        qWarning().noquote() << "[androidusb] cannot open"
                             << QString::asprintf("%04X:%04X", vendor, product) << errorName(error);
        return false;
    }
    const bool switched = switchToAccessoryMode(*phone);
    // The handle refers to the phone under its old ids. It is closed before the wait because a
    // switched phone comes back as a new device that has to be opened afresh.
    phone.reset();
    if (!switched) {
        qWarning().noquote() << "设备协议协商失败";
        return false;
    }
    if (!waitForReenumeration()) {
        return false;
    }
    deviceHandle_ = openAccessoryDevice();
    if (!deviceHandle_) {
        qWarning().noquote() << "未找到对应模式设备！";
        return false;
    }
    if (!findBulkEndpoints()) {
        qWarning().noquote() << "未找到Bulk传输端点！";
        releaseDevice();
        return false;
    }
    // libusb cannot claim an interface that a kernel driver still holds, so the driver is detached
    // first.
    deviceHandle_->detachKernelDriverIfActive(interfaceNumber_);
    const UsbError claimed = deviceHandle_->claimInterface(interfaceNumber_);
    if (claimed != UsbError::Ok) {
        qWarning().noquote() << "声明接口失败" << errorName(claimed);
        releaseDevice();
        return false;
    }
    // Set only after a successful claim; releaseDevice uses it to decide whether there is an
    // interface to release before closing the handle.
    interfaceClaimed_ = true;
    return true;
}

// Asks for the protocol version, sends the six identity strings, requests audio and then starts
// accessory mode. Each transfer is preceded by a stop check, and each failure except that of the
// audio request ends the switch.
bool AndroidAccessory::switchToAccessoryMode(UsbDeviceHandle& handle) {
    auto out = [&](std::uint8_t request, std::uint16_t value, std::uint16_t index,
                   std::span<const std::uint8_t> data) {
        // A stop is reported as Interrupted, the same type as a transfer error, so callers handle
        // both with one comparison against Ok.
        if (stopRequested()) {
            return UsbError::Interrupted;
        }
        return handle
            .controlOut(
                UsbControlSetup{platform::usb::kRequestTypeVendorOut, request, value, index}, data,
                timing_.controlTimeout)
            .error;
    };
    std::uint8_t version[2] = {};
    const UsbError protocol =
        stopRequested() ? UsbError::Interrupted
                        : handle
                              .controlIn(UsbControlSetup{platform::usb::kRequestTypeVendorIn,
                                                         kGetProtocol, 0, 0},
                                         version, timing_.controlTimeout)
                              .error;
    if (protocol != UsbError::Ok) {
        qWarning().noquote() << "获取协议版本失败:" << errorName(protocol);
        return false;
    }
    const std::string strings[6] = {kManufacturer,
                                    kModel,
                                    kDescription,
                                    kVersion,
                                    androidAppDownloadUrl().toUtf8().toStdString(),
                                    kSerial};
    // The array position is the string's index on the wire, so reordering the entries would make
    // the phone read, for example, the model as the manufacturer.
    for (int index = 0; index < 6; ++index) {
        if (!sendAccessoryString(handle, index, strings[index])) {
            return false;
        }
    }
    if (stopRequested()) {
        return false;
    }
    // Phones of the first protocol version have no audio mode and refuse the
    // request; they still switch.
    const UsbError audio = out(kSetAudioMode, 1, 0, {});
    if (audio != UsbError::Ok) {
        qInfo().noquote() << "[androidusb] audio mode refused:" << errorName(audio);
    }
    // The audio request's result is only logged, so a stop that cut it short has to be caught
    // here.
    if (stopRequested()) {
        return false;
    }
    return out(kStartAccessory, 0, 0, {}) == UsbError::Ok;
}

bool AndroidAccessory::sendAccessoryString(UsbDeviceHandle& handle, int index,
                                           const std::string& text) {
    // One byte is kept for the terminator: a text of 65534 bytes still fits, one of 65535 is
    // refused before anything is sent.
    if (text.size() + 1 > kMaxStringBytes) {
        return false;
    }
    if (stopRequested()) {
        qWarning().noquote() << "发送字符串（索引" << index
                             << "）失败:" << errorName(UsbError::Interrupted);
        return false;
    }
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The phone expects a zero-terminated string, and the vector's size, terminator included,
    // becomes the transfer length.
    bytes.push_back(0);
    const UsbError error =
        handle
            .controlOut(UsbControlSetup{platform::usb::kRequestTypeVendorOut, kSendString, 0,
                                        static_cast<std::uint16_t>(index)},
                        bytes, timing_.controlTimeout)
            .error;
    if (error != UsbError::Ok) {
        qWarning().noquote() << "发送字符串（索引" << index << "）失败:" << errorName(error);
        return false;
    }
    return true;
}

// Returns false only for a stop. Running out of time still gives true, because a phone that cannot
// be opened may just lack its driver, and openAccessoryDevice deals with that case.
bool AndroidAccessory::waitForReenumeration() {
    // The phone leaves the bus and comes back with the accessory ids; the
    // pause ends early once one of them can be opened.
    for (std::chrono::milliseconds waited{0}; waited < timing_.reenumerationPause;
         waited += kWaitStep) {
        if (stopRequested()) {
            return false;
        }
        for (std::uint16_t product :
             {kAccessoryProduct, kAccessoryAudioProduct, kAccessoryAudioDebugProduct}) {
            // The handle is only a probe and closes at once; openAccessoryDevice opens the phone
            // again. The debugging product is included so that such a phone ends the pause early
            // too and is then refused there.
            if (usbContext_->openFirst(kAccessoryVendorId, product)) {
                return true;
            }
        }
        std::this_thread::sleep_for(kWaitStep);
    }
    return !stopRequested();
}

// Opens the switched phone, preferring the audio product 2D04 to 2D00. Null means that USB
// debugging is on, that a stop came, or that neither product could be opened even after the driver
// wait.
std::unique_ptr<UsbDeviceHandle> AndroidAccessory::openAccessoryDevice() {
    // Checked before the other products, so a phone with debugging on is reported to the user and
    // never leads to a driver installation.
    if (usbContext_->openFirst(kAccessoryVendorId, kAccessoryAudioDebugProduct)) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->changeAdbStatusSig();
            emit hub->connectTargetUsbFailSig(kMsgUsbDebuggingOn);
        }
        return nullptr;
    }
    for (std::uint16_t product : {kAccessoryAudioProduct, kAccessoryProduct}) {
        if (auto handle = usbContext_->openFirst(kAccessoryVendorId, product)) {
            return handle;
        }
    }
    startDriverInstall();
    // The result is not needed: after a timeout the products are tried once more anyway, and a
    // stop is checked separately below.
    waitForDriver();
    if (stopRequested()) {
        return nullptr;
    }
    for (std::uint16_t product : {kAccessoryAudioProduct, kAccessoryProduct}) {
        if (auto handle = usbContext_->openFirst(kAccessoryVendorId, product)) {
            return handle;
        }
    }
    return nullptr;
}

// Runs the installer on a thread of its own and returns at once. Worker and thread delete
// themselves after the thread finishes, which is why the members are QPointers: they turn null
// instead of dangling when the destructor looks at them.
void AndroidAccessory::startDriverInstall() {
    auto* worker = new DriverInstallWorker();
    worker->setDevice(kAccessoryVendorId, kAccessoryProduct,
                      static_cast<int>(UsbDriverKind::LibusbK));
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("usb-driver"));
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &DriverInstallWorker::onStartInstallDriver);
    // Direct: the thread object lives on this worker's thread, whose event
    // loop does not run while the session does.
    connect(worker, &DriverInstallWorker::finishInstalling, thread, &QThread::quit,
            Qt::DirectConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    driverWorker_ = worker;
    driverThread_ = thread;
    thread->start(QThread::InheritPriority);
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->startCheckingLibusbKSig();
    }
}

// Polls until the driver is reported ready, the wait is switched off through libusbKWaitEnabled, a
// stop comes or driverWait has passed. With the default 12000 ms that is 120 sleeps of 100 ms.
// Each way out leaves libusbKWaitEnabled false.
bool AndroidAccessory::waitForDriver() {
    for (std::chrono::milliseconds waited{0};
         libusbKWaitEnabled.load() && !libusbKDriverReady.load(); waited += kWaitStep) {
        if (stopRequested()) {
            libusbKWaitEnabled.store(false);
            return false;
        }
        if (waited >= timing_.driverWait) {
            qWarning().noquote() << "等待 libusbK 驱动就绪超时";
            libusbKWaitEnabled.store(false);
            return false;
        }
        std::this_thread::sleep_for(kWaitStep);
    }
    // The loop also ends when the wait was switched off elsewhere, so the ready flag is read again
    // instead of being assumed true.
    const bool ready = libusbKDriverReady.load();
    libusbKWaitEnabled.store(false);
    return ready;
}

// Takes the first alternate setting that has bulk endpoints in both directions and records its
// interface number, which openAccessory then claims. The members stay untouched when no setting
// fits.
bool AndroidAccessory::findBulkEndpoints() {
    if (!deviceHandle_) {
        return false;
    }
    UsbError error = UsbError::Ok;
    const auto config = deviceHandle_->configDescriptor(0, &error);
    if (!config) {
        qWarning().noquote() << "获取配置描述符失败:" << errorName(error);
        return false;
    }
    for (const platform::usb::UsbInterfaceInfo& iface : config->interfaces) {
        for (const platform::usb::UsbAltSetting& setting : iface.altSettings) {
            // Zero stands for not found, as address 0 belongs to the default control endpoint and
            // never to a bulk one. A setting with only 0x81, for example, leaves out at 0 and is
            // passed over.
            std::uint8_t in = 0;
            std::uint8_t out = 0;
            for (const platform::usb::UsbEndpointInfo& endpoint : setting.endpoints) {
                if (!endpoint.isBulk()) {
                    continue;
                }
                (endpoint.isIn() ? in : out) = endpoint.address;
            }
            if (in != 0 && out != 0) {
                interfaceNumber_ = setting.interfaceNumber;
                inEndpoint_ = in;
                outEndpoint_ = out;
                return true;
            }
        }
    }
    return false;
}

// Can be called at any time and repeatedly: openAccessory, finish and the destructor all rely on
// it. The interface is released while the handle is still open, then the handle is closed and the
// endpoint fields return to their unset values.
void AndroidAccessory::releaseDevice() {
    if (deviceHandle_) {
        if (interfaceClaimed_) {
            const UsbError error = deviceHandle_->releaseInterface(interfaceNumber_);
            // NoDevice is what an unplugged phone gives, an ordinary end of a session, so it is
            // not logged.
            if (error != UsbError::Ok && error != UsbError::NoDevice) {
                qWarning().noquote() << "释放 Android USB 接口失败:" << errorName(error);
            }
        }
        interfaceClaimed_ = false;
        deviceHandle_.reset();
    }
    interfaceNumber_ = -1;
    inEndpoint_ = 0;
    outEndpoint_ = 0;
}

// The session ----------------------------------------------------------------

AndroidAccessory::ReadResult AndroidAccessory::bulkRead(std::span<const std::uint8_t>& read) {
    // Repeats until there is data, a stop or an error. An idle phone only causes timeouts, and
    // each one leads back to the stop check, so with the default readTimeout a stop is noticed
    // within about 200 ms.
    for (;;) {
        if (stopRequested()) {
            return ReadResult::Stopped;
        }
        const platform::usb::UsbTransferResult result =
            deviceHandle_->bulkIn(inEndpoint_, readBuffer_, timing_.readTimeout);
        // A timeout can still deliver bytes. One with 512 transferred is handed on as data, since
        // dropping it would lose part of the stream.
        if (result.error == UsbError::Timeout && result.transferred == 0) {
            continue;
        }
        if (result.error != UsbError::Ok && result.error != UsbError::Timeout) {
            qWarning().noquote() << "[androidusb] read failed:" << errorName(result.error);
            return ReadResult::Failed;
        }
        ++stats_.reads;
        stats_.bytes += result.transferred;
        // The span points into readBuffer_ and holds only until the next bulkRead overwrites it.
        read = std::span<const std::uint8_t>(readBuffer_.data(), result.transferred);
        return ReadResult::Data;
    }
}

bool AndroidAccessory::pipelineReady() const {
    return decoder_ != nullptr && decoder_->hasHandOff() && transformer_ != nullptr &&
           renderThread_ != nullptr && decodeLoopThread_ != nullptr;
}

// The whole session in one blocking call. Past the ran_ guard, each way out goes through finish
// exactly once, so the owner gets one finishRevDataSig per worker, on success and failure alike.
void AndroidAccessory::receiveLoop() {
    if (ran_) {
        return;
    }
    ran_ = true;
    if (!pipelineReady()) {
        qCritical().noquote() << "Android USB video pipeline is not initialized";
        finish(Exit::Failure, false);
        return;
    }
    if (!openAccessory()) {
        finish(Exit::Failure, false);
        return;
    }
    if (!deviceHandle_ || inEndpoint_ == 0) {
        qWarning().noquote() << "当前无有效连接，无法读取数据！";
        finish(Exit::Failure, false);
        return;
    }
    // Active is raised before pending is lowered, so a waiting cable session turns into a running
    // one with no moment in between where neither flag is set.
    castSessionActive.store(true);
    cableSessionPending.store(false);
    usbDriverInstallPending.store(false);
    // The source before the cast: whoever sees the cast active also sees
    // whose it is (the device watching ends cable casts on an unplug).
    setCastSource(CastSourceKind::AndroidCable);
    media::castActive.store(true);
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->startCastSig();
    }
    const Handshake handshaken = handshake();
    if (handshaken != Handshake::Done) {
        finish(handshaken == Handshake::Stopped ? Exit::Normal : Exit::Failure, true);
        return;
    }
    // Opened only after the handshake, so a phone that never gets that far does not open audio. A
    // failure drops the player, and decodeAudio then skips each frame.
    if (audioDecoder_ &&
        !audioDecoder_->open(20000, 1000, media::CastAudioDecoder::kTypeAndroidCable)) {
        qWarning().noquote()
            << "Android USB audio initialization failed; video will continue without audio";
        closeAudio();
    }
    const Exit exit = stream();
    // A stop can arrive while reader_ has only part of a picture. finish is told whether the
    // stream stood between records, since that decides if audio is closed there or left to the
    // destructor.
    finish(exit, !reader_.inFrame());
}

// Reads until the SPS, the PPS and a usable screen size have all arrived, in whatever order the
// phone sends them. Records of other kinds that come earlier are counted as ignored and dropped.
AndroidAccessory::Handshake AndroidAccessory::handshake() {
    bool sps = false;
    bool pps = false;
    bool geometry = false;
    while (!(sps && pps && geometry)) {
        if (stopRequested()) {
            return Handshake::Stopped;
        }
        std::span<const std::uint8_t> read;
        if (bulkRead(read) != ReadResult::Data) {
            return Handshake::Failed;
        }
        const AndroidUsbStreamReader::Record record = reader_.handshake(read);
        switch (record.kind) {
            case Kind::Sps:
                decoder_->storeAndroidUsbParameterSet(media::OzraVideoDecoder::ParameterSet::Sps,
                                                      withStartCode(record.payload));
                sps = true;
                break;
            case Kind::Pps:
                decoder_->storeAndroidUsbParameterSet(media::OzraVideoDecoder::ParameterSet::Pps,
                                                      withStartCode(record.payload));
                // Without the packet and frame nothing could be decoded, so the session ends here,
                // before it is reported as connected.
                if (!decoder_->hasAndroidUsbResources()) {
                    qCritical().noquote() << "Failed to allocate Android USB H.264 packet/frame";
                    return Handshake::Failed;
                }
                qInfo().noquote() << "安卓有已连接";
                pps = true;
                break;
            case Kind::DeviceGeometry:
                // False means the session cannot go on. True with geometry still unset means the
                // message was unusable, and the loop waits for another one.
                if (!setUpGeometry(record.payload, geometry)) {
                    return Handshake::Failed;
                }
                break;
            default:
                ++stats_.ignoredReads;
                break;
        }
    }
    return Handshake::Done;
}

// Sizes and opens the decoder from the phone's screen size, then starts both threads. Unreadable
// JSON and a decoder that will not open end the session; missing numbers or an unsupported size
// return true with done left false.
bool AndroidAccessory::setUpGeometry(std::span<const std::uint8_t> payload, bool& done) {
    const AndroidUsbGeometryMessage message = AndroidUsbGeometryMessage::parse(payload);
    if (message.status == AndroidUsbGeometryMessage::Status::ParseError) {
        qWarning().noquote() << "[androidusb] the phone's screen size is not JSON";
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->popupNotificationSig(kMsgPhoneInfoUnreadable);
        }
        return false;
    }
    if (message.status == AndroidUsbGeometryMessage::Status::NotNumbers) {
        qWarning().noquote() << "Android USB device geometry is missing or invalid";
        return true;
    }
    const auto geometry =
        AndroidSessionGeometry::compute(message.deviceWidth, message.deviceHeight);
    if (!geometry) {
        qWarning().noquote() << "Android USB unsupported device geometry:" << message.deviceWidth
                             << message.deviceHeight;
        return true;
    }
    const CastViewTarget view = castViewInstance();
    decoder_->attachAndroidUsbView(view.context.data(), view.view);
    AVCodecContext* context = decoder_->codecContext();
    // The dimensions go into the codec context before avcodec_open2, which sets the decoder up
    // from the context's fields.
    context->coded_width = geometry->codedWidth;
    context->coded_height = geometry->codedHeight;
    decoder_->setGeometry(geometry->tiers);
    geometry->publish(true);
    const int opened = avcodec_open2(context, context->codec, nullptr);
    if (opened < 0) {
        qCritical().noquote() << "Failed to open Android USB H.264 decoder, error =" << opened;
        return false;
    }
    decoder_->requestDefaultResolution();
    decoder_->emitAndroidUsbGeometry(false);
    // The threads start last, when view, geometry and codec are in place, because from here on
    // both loops use the decoder alongside this thread.
    renderThread_->start(QThread::InheritPriority);
    decodeLoopThread_->start(QThread::TimeCriticalPriority);
    streaming_.store(true);
    done = true;
    return true;
}

// Handles one record per read until the session ends. A stop seen at the top of the loop is a
// normal exit; a result other than data from bulkRead, including a stop noticed there, counts as a
// failure.
AndroidAccessory::Exit AndroidAccessory::stream() {
    for (;;) {
        if (stopRequested()) {
            return Exit::Normal;
        }
        std::span<const std::uint8_t> read;
        const ReadResult result = bulkRead(read);
        if (result != ReadResult::Data) {
            return Exit::Failure;
        }
        const AndroidUsbStreamReader::Record record = reader_.stream(read);
        switch (record.kind) {
            case Kind::AudioFrame:
                decodeAudio(record.payload, record.timestampUs);
                break;
            case Kind::Sps:
                decoder_->storeAndroidUsbParameterSet(media::OzraVideoDecoder::ParameterSet::Sps,
                                                      withStartCode(record.payload));
                break;
            case Kind::Pps:
                decoder_->storeAndroidUsbParameterSet(media::OzraVideoDecoder::ParameterSet::Pps,
                                                      withStartCode(record.payload));
                // The phone may change its parameter sets in mid-stream. The resend is requested
                // at the PPS and not at the SPS, so an SPS that came just before it is already
                // stored by then.
                decoder_->requestAndroidUsbParameterSetResend();
                break;
            case Kind::VideoFrame:
                pushVideoFrame(record.payload, record.timestampUs);
                break;
            case Kind::FrameDropped:
                ++stats_.droppedFrames;
                break;
            case Kind::Oversize:
                qWarning().noquote() << "[androidusb] a picture beyond" << kUsbMaxVideoPayload
                                     << "bytes ends the session";
                return Exit::Failure;
            // The picture is not complete yet; reader_ keeps its state and later reads continue
            // it.
            case Kind::FramePart:
                break;
            default:
                ++stats_.ignoredReads;
                break;
        }
    }
}

// Copies one picture into a packet of its own, because the payload may not outlast the next read
// while the decode thread works later. A payload of 1000 bytes gives a packet of 1004, start code
// first.
void AndroidAccessory::pushVideoFrame(std::span<const std::uint8_t> payload,
                                      std::int64_t timestampUs) {
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr || av_new_packet(packet, static_cast<int>(payload.size() + 4)) < 0) {
        // Covers both failures: av_packet_free accepts a pointer to null and also frees a packet
        // whose buffer could not be allocated. The picture is lost, but the session goes on.
        av_packet_free(&packet);
        ++stats_.droppedFrames;
        return;
    }
    std::memcpy(packet->data, kStartCode, 4);
    std::memcpy(packet->data + 4, payload.data(), payload.size());
    // Both stamps take the phone's time in microseconds, so decode order and display order are the
    // same.
    packet->pts = timestampUs;
    packet->dts = timestampUs;
    // Ownership passes with the push, whatever it returns.
    transformer_->pushAndroidUsbPacket(packet);
    ++stats_.videoFrames;
}

// Decodes on the receive thread itself, so the next USB read waits until the frame is done. Frames
// are skipped without a count when audio is absent or not open.
void AndroidAccessory::decodeAudio(std::span<const std::uint8_t> payload,
                                   std::int64_t timestampUs) {
    if (!audioDecoder_ || !audioDecoder_->isOpen()) {
        return;
    }
    // Only a frame that was staged is decoded; otherwise decodePendingPacket would run without
    // this frame's data.
    if (audioDecoder_->stagePendingPacket(payload.data(), static_cast<int>(payload.size()),
                                          timestampUs)) {
        audioDecoder_->decodePendingPacket();
        ++stats_.audioFrames;
    }
}

// The common end of each session, also of one that never opened the phone. Nothing here waits for
// the video threads; the destructor joins them after the owner has reacted to the signal.
void AndroidAccessory::finish(Exit exit, bool stopSeenBetweenRecords) {
    if (exit == Exit::Failure) {
        // Raises the process-wide flag so that the rest of the program sees the cast as ended.
        // Audio stays open on this path and is closed by the destructor.
        castStopRequested.store(true);
    } else if (stopSeenBetweenRecords) {
        closeAudio();
    }
    // The phone is given back at once; the session's threads stop with the
    // worker.
    releaseDevice();
    emit finishRevDataSig();
    if (decoder_ != nullptr) {
        decoder_->detachAndroidUsbView();
    }
    // Lowered so that a later session's waitForDriver does not take this session's driver report
    // for its own.
    libusbKDriverReady.store(false);
}

}  // namespace receivers
