/*
 * Keeps the list of usable microphones and the user's choice, and passes that choice with volume,
 * noise and scene values to the capture controller, the live-stream capture and the settings
 * writer. Listing goes through enumerateCaptureEndpoints, which filters and deduplicates before an
 * index is given out, so indexes count accepted endpoints only. The stored values are reached
 * through pointers that may lead to the program's own variables. A cast start pushes the stored
 * state to the controller and then starts the bridge; shutdown() undoes this, bridge first.
 */
#include "shell/audiodevices/AudioDeviceSettings.h"

#include <vector>

#include <QtCore/QDebug>

#include "media/mic/SourcePcmBridge.h"
#include "media/mic/WasapiLoopbackCapture.h"
#include "shell/hub/MicrophoneGain.h"

namespace shell {

// Matches the words anywhere in the name, so "mic (qorvith)" counts as own while "Oz ra" does not;
// a blank name is never own.
bool isOwnVirtualEndpointName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    for (const char* word : {"teskar", "ozra", "Qorvith"}) {
        if (trimmed.contains(QLatin1String(word), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool enumerateCaptureEndpoints(CaptureEndpointLister& lister, QStringList* names, QStringList* ids,
                               bool* listRead) {
    // All outputs are reset before listing, so a failed read leaves empty lists and not stale
    // ones.
    if (listRead != nullptr) {
        *listRead = false;
    }
    if (names != nullptr) {
        names->clear();
    }
    if (ids != nullptr) {
        ids->clear();
    }
    std::vector<CaptureEndpointEntry> entries;
    if (!lister.list(entries)) {
        return false;
    }
    if (listRead != nullptr) {
        *listRead = true;
    }
    bool found = false;
    QStringList accepted;
    for (const CaptureEndpointEntry& entry : entries) {
        // A name that is not text becomes empty here and is then skipped like an unnamed endpoint.
        const QString name = entry.nameIsText ? entry.name.trimmed() : QString();
        const QString id = entry.id.trimmed();
        if (name.isEmpty() || id.isEmpty() || isOwnVirtualEndpointName(name)) {
            continue;
        }
        // Ids are compared without case: after "id-A", an entry "ID-a" is dropped. A separate list
        // is kept because the caller may pass no ids output.
        if (accepted.contains(id, Qt::CaseInsensitive)) {
            continue;
        }
        accepted << id;
        if (names != nullptr) {
            *names << name;
        }
        if (ids != nullptr) {
            *ids << id;
        }
        found = true;
    }
    return found;
}

// The pointer initialisers read deps_, so deps_ must stay declared before them. Variables supplied
// by the caller must outlive this object.
AudioDeviceSettings::AudioDeviceSettings(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      deps_(std::move(dependencies)),
      micIndex_(deps_.micIndex != nullptr ? deps_.micIndex : &ownMicIndex_),
      micVolume_(deps_.micVolume != nullptr ? deps_.micVolume : &ownMicVolume_),
      noiseVolume_(deps_.noiseVolume != nullptr ? deps_.noiseVolume : &ownNoiseVolume_),
      audioSceneMode_(deps_.audioSceneMode != nullptr ? deps_.audioSceneMode : &ownAudioSceneMode_),
      speakerVolume_(deps_.speakerVolume != nullptr ? deps_.speakerVolume : &ownSpeakerVolume_) {
    if (!deps_.lister) {
        deps_.lister = makePlatformCaptureEndpointLister();
    }
    if (!deps_.makeController) {
        deps_.makeController = [](QObject* owner) {
            return new media::WasapiLoopbackCapture(owner);
        };
    }
}

AudioDeviceSettings::~AudioDeviceSettings() = default;

// Resolved at each call, so the process-wide bridge is not touched at construction.
media::SourcePcmBridge& AudioDeviceSettings::bridge() {
    return deps_.bridge != nullptr ? *deps_.bridge : media::SourcePcmBridge::instance();
}

void AudioDeviceSettings::startLoopbackCapture() {
    createController();
    startController();
}

void AudioDeviceSettings::createController() {
    loopbackCapture_ = deps_.makeController(this);
    // The factory may return null; the slots then skip the controller part of their work.
    if (!loopbackCapture_) {
        return;
    }
    connect(loopbackCapture_, &media::WasapiLoopbackCapture::errorOccurred, this,
            [](const QString& error) { qWarning() << "[VirtualAudio] error:" << error; });
}

void AudioDeviceSettings::startController() {
    if (!loopbackCapture_) {
        return;
    }
    // Mode 0 is set whatever scene mode is stored; the stored one is applied at cast start.
    loopbackCapture_->setWorkingMode(0);
    const bool found =
        enumerateCaptureEndpoints(*deps_.lister, &microphoneNames_, &microphoneIds_, nullptr);
    hasPhysicalMicrophone_ = found;
    if (!found) {
        qDebug() << "未检测到真实物理麦克风";
    }
    // Switches the physical microphone on or off without selecting one; selection goes through
    // onSetWasMicIndex().
    loopbackCapture_->setPhysicalMicrophoneToVirtualMicEnabled(found);
}

void AudioDeviceSettings::refreshMicrophones() {
    // The id has to be taken before the lists are replaced, since the index only has meaning in
    // the old list.
    const int previousIndex = *micIndex_;
    const QString rememberedId = previousIndex >= 0 && previousIndex < microphoneIds_.size()
                                     ? microphoneIds_.at(previousIndex)
                                     : QString();
    // Read into local lists, because enumeration clears its outputs even when it fails and the old
    // list must survive that.
    QStringList names;
    QStringList ids;
    bool listRead = false;
    enumerateCaptureEndpoints(*deps_.lister, &names, &ids, &listRead);
    if (!listRead) {
        qWarning() << "Microphone refresh failed; previous list retained";
        return;
    }
    // Accepted ids are unique, so equal size plus containment means the same set; a mere
    // reordering is no change.
    bool changed = ids.size() != microphoneIds_.size();
    for (int i = 0; !changed && i < ids.size(); ++i) {
        changed = !microphoneIds_.contains(ids.at(i), Qt::CaseInsensitive);
    }
    const bool wasNone = previousIndex < 0;
    microphoneNames_ = names;
    microphoneIds_ = ids;
    hasPhysicalMicrophone_ = !ids.isEmpty();
    int index = ids.isEmpty() ? -1 : 0;
    // With the set unchanged the choice follows its id: index 2 of A, B, C becomes 0 when the
    // order is C, A, B. "None" stays -1, and an index beyond the list falls back to 0. A changed
    // set selects the first entry, or -1 when empty.
    if (!changed) {
        if (wasNone) {
            index = -1;
        }
        if (!rememberedId.isEmpty() && !ids.isEmpty()) {
            for (int i = 0; i < ids.size(); ++i) {
                if (ids.at(i).compare(rememberedId, Qt::CaseInsensitive) == 0) {
                    index = i;
                    break;
                }
            }
        }
    }
    *micIndex_ = index;
    // Emitted after lists and index are updated, so directly connected slots see the new state;
    // the index is read again afterwards and includes a change they make.
    emit microphoneListRefreshed();
    onSetWasMicIndex(*micIndex_);
}

void AudioDeviceSettings::onSetWasMicIndex(int tmpIndex) {
    const bool valid = tmpIndex >= 0 && tmpIndex < microphoneIds_.size();
    const QString id = valid ? microphoneIds_.at(tmpIndex) : QString();
    // Done before the controller check, so the live stream follows the choice even without a
    // controller; an invalid index sends an empty id.
    if (deps_.setLiveStreamMicrophone) {
        deps_.setLiveStreamMicrophone(id.toStdWString());
    }
    if (!loopbackCapture_) {
        return;
    }
    if (valid) {
        loopbackCapture_->setPhysicalMicrophoneByDeviceId(id);
        loopbackCapture_->setPhysicalMicrophoneToVirtualMicEnabled(true);
    } else {
        // The microphone is switched off before its selection is cleared with -1.
        loopbackCapture_->setPhysicalMicrophoneToVirtualMicEnabled(false);
        loopbackCapture_->setPhysicalMicrophoneIndex(-1);
    }
}

void AudioDeviceSettings::onSetWasMicVolume(float tmpVolume) {
    if (loopbackCapture_) {
        loopbackCapture_->setCaptureMicrophoneVolume(tmpVolume);
    }
}

void AudioDeviceSettings::onSetWasMicNoise(int tmpValue) {
    if (loopbackCapture_) {
        loopbackCapture_->onSetMicrophoneNoiseReduction(tmpValue);
    }
}

void AudioDeviceSettings::onWriteMicSpeakerSetting() {
    // Without a writer the sync step is skipped too.
    if (!deps_.writeSetting) {
        return;
    }
    deps_.writeSetting(QStringLiteral("CacheInfo/micIndex"), *micIndex_);
    deps_.writeSetting(QStringLiteral("CacheInfo/speakerVolume"), *speakerVolume_);
    deps_.writeSetting(QStringLiteral("CacheInfo/micVolume"), *micVolume_);
    deps_.writeSetting(QStringLiteral("CacheInfo/noiseVolume"), *noiseVolume_);
    if (deps_.syncSettings) {
        deps_.syncSettings();
    }
}

void AudioDeviceSettings::startSourcePcmToVirtualMic() {
    if (!loopbackCapture_) {
        startLoopbackCapture();
    }
    if (!loopbackCapture_) {
        qInfo() << "[VirtualAudio] not created yet!";
        return;
    }
    onSetWasMicIndex(*micIndex_);
    loopbackCapture_->setCaptureMicrophoneVolume(static_cast<float>(microphoneGainOf(*micVolume_)));
    // Noise is passed as three times the stored value, so 30 goes out as 90.
    loopbackCapture_->onSetMicrophoneNoiseReduction(*noiseVolume_ * 3);
    // A mode other than 0 or 1 leaves the controller's current mode in place.
    if (*audioSceneMode_ == 0) {
        loopbackCapture_->setWorkingMode(0);
    } else if (*audioSceneMode_ == 1) {
        loopbackCapture_->setWorkingMode(1);
    }
    media::SourcePcmBridge& sourceBridge = bridge();
    if (sourceBridge.start()) {
        qInfo() << "[VirtualAudio] source PCM to virtual mic started";
    } else {
        qWarning() << "[VirtualAudio] source PCM bridge start failed:"
                   << QString::fromStdString(sourceBridge.lastError());
    }
}

void AudioDeviceSettings::stopSourcePcmToVirtualMic() {
    bridge().stop();
}

// Can be called again: the controller reference is null by then, so only the bridge stop repeats.
void AudioDeviceSettings::shutdown() {
    bridge().stop();
    // The reference goes first, so nothing reaches the controller while it
    // switches the physical microphone off and goes away.
    media::WasapiLoopbackCapture* controller = loopbackCapture_.data();
    loopbackCapture_ = nullptr;
    if (controller != nullptr) {
        controller->setPhysicalMicrophoneToVirtualMicEnabled(false);
        delete controller;
    }
}

}  // namespace shell
