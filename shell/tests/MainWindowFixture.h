#pragma once

// A main window of the program in the test process, on its own settings
// file and key folder, with receivers on free ports, no discovery beacon, no
// microphones and no microphone library; the Qt messages it logs are
// captured for the test to read.
#include <memory>

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "media/mic/WasapiLoopbackCapture.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "platform/secret/SecretStore.h"
#include "shell/AppConfig.h"
#include "shell/CameraLibraryStarter.h"
#include "shell/MainWindow.h"
#include "shell/hub/ProcessValues.h"
#include "shell/tests/TestApp.h"

namespace shell::testing {

inline QMutex gCapturedLinesMutex;
inline QStringList gCapturedLines;  // guarded by gCapturedLinesMutex

inline void captureHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&gCapturedLinesMutex);
    gCapturedLines.append(message);
}

inline QStringList capturedLines() {
    QMutexLocker lock(&gCapturedLinesMutex);
    return gCapturedLines;
}

// The first captured line holding `text`; -1 when none.
inline int capturedIndexOf(const QString& text) {
    const QStringList lines = capturedLines();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(text)) {
            return i;
        }
    }
    return -1;
}

class RecordingCameraStarter final : public CameraLibraryStarter {
public:
    Outcome initVirtualCameraLibrary(const QString& placeholderImagePath) override {
        qInfo().noquote() << "[test/camera] InitVcam" << placeholderImagePath;
        path = placeholderImagePath;
        ++calls;
        return Outcome::Started;
    }
    QString path;
    int calls = 0;
};

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("SDL_VIDEODRIVER", "offscreen");
        qputenv("SDL_AUDIODRIVER", "dummy");
        testApp();
        // A window of an earlier test may have run its final shutdown; the
        // flag belongs to the process, which a real program ends with.
        shutdownInProgress() = false;
        // A stored account starts the Android Wi-Fi receivers: free ports,
        // and no discovery beacon announcing on the machine's interfaces.
        appConfig().discoveryEnabled = false;
        appConfig().androidVideoPort = 0;
        appConfig().androidAudioPort = 0;
        appConfig().discoveryHttpPort = 0;
        previous_ = qInstallMessageHandler(captureHandler);
        secrets_ = std::make_unique<platform::SecretStore>(
            dir_.filePath(QStringLiteral("keys/protected-store.key")).toStdString());
    }
    void TearDown() override {
        window_.reset();
        qInstallMessageHandler(previous_);
    }
    MainWindowServices services() {
        MainWindowServices services{camera_, *secrets_, iniPath(), dir_.path()};
        services.audioDevices = [this] {
            AudioDeviceSettings::Dependencies deps;
            auto backend = std::make_shared<platform::audio::ScriptedAudioBackend>();
            deps.lister = makePlatformCaptureEndpointLister(backend);
            const std::string library =
                dir_.filePath(QStringLiteral("no-mic/MorvaneMic.so")).toStdString();
            deps.makeController = [backend, library](QObject* parent) {
                return new media::WasapiLoopbackCapture(parent, library, backend);
            };
            return deps;
        };
        return services;
    }
    void build() { window_ = std::make_unique<MainWindow>(services()); }
    void build(const MainWindowServices& services) {
        window_ = std::make_unique<MainWindow>(services);
    }
    QString iniPath() const { return dir_.filePath(QStringLiteral("Morvane/morvane.ini")); }
    // Writes the settings file before the window reads it.
    void writeIni(const QByteArray& text) {
        QDir().mkpath(dir_.filePath(QStringLiteral("Morvane")));
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir_;
    QtMessageHandler previous_ = nullptr;
    RecordingCameraStarter camera_;
    std::unique_ptr<platform::SecretStore> secrets_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace shell::testing
