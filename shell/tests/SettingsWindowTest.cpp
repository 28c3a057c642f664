// The settings window against the program's settings writers and golden
// settings files: first run, close, reset and the stored values shown.
#include <algorithm>
#include <array>
#include <functional>
#include <new>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "media/audio/SpeakerLevels.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/SessionFlags.h"
#include "platform/secret/SecretStore.h"
#include "shell/SettingsStore.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/tests/TestApp.h"
#include "ui/kit/TogglerButton.h"
#include "ui/settings/SettingWidget.h"
#include "ui/tests/SliderPixels.h"

namespace {

QByteArray readFile(const QString& path) {
    // A file that cannot be opened reads as an empty array, the same as an empty file, so the
    // callers get no separate error to check.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray golden(const char* name) {
    return readFile(QStringLiteral(OZRA_SHELL_TEST_DATA "/") + QLatin1String(name));
}

// One run of the program: fresh process-wide values, the settings file of a
// temporary folder loaded by the store, the hub, and the settings window
// bound to the store's writers as the main window binds it.
class SettingsWindowRun {
public:
    // An empty `storedFile` means a first run: neither the settings folder nor the file is
    // created, and the store loads from a path with nothing there. The folder has to outlive the
    // run, because `file()` and the window's writers keep using paths inside it.
    SettingsWindowRun(const QString& folder, const QByteArray& storedFile, QStringList microphones)
        : secrets_((folder + QStringLiteral("/keys/protected-store.key")).toStdString()),
          microphones_(std::move(microphones)) {
        shell::testing::testApp();
        // Rebuilding the object in place puts the fields back to their initial values while its
        // address stays the same, so references taken earlier still point at the live settings.
        // Without this, the values of one case would leak into the next, since the object is
        // shared by the whole process.
        processSettings().~SettingsValues();
        new (&processSettings()) SettingsValues;
        // This flag lives outside `SettingsValues`, so the rebuild above does not clear it.
        media::virtualCameraEnabled.store(false);
        iniPath_ = folder + QStringLiteral("/Morvane/morvane.ini");
        if (!storedFile.isEmpty()) {
            // QFile creates a file but not its parent folders, so the folder has to exist before
            // the open.
            QDir().mkpath(folder + QStringLiteral("/Morvane"));
            QFile file(iniPath_);
            // EXPECT is used because the ASSERT macros return from the function, which a
            // constructor does not allow. The inner block closes `file` at its end, so the content
            // is on disk before the store loads it.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(storedFile);
        }
        // The hub is registered before the store and the window exist, so whatever they look up
        // through the global is this run's hub, the one the tests connect to.
        setOzraHub(&hub);
        store_ = std::make_unique<shell::SettingsStore>(iniPath_, processSettings(), speaker_,
                                                        account_, secrets_);
        // Loading comes before the window is built, so that `loadConfigInfo()` below fills the
        // form from the values of this run's file.
        store_->load();
        appSettings() = &store_->settings();
        window = std::make_unique<SettingWidget>();
        // The callbacks capture `this` and reach `store_` through it, so the window must not
        // outlive the store. The last one answers with the list given to the constructor, which
        // keeps the tests independent of the machine's real microphones.
        window->setStore(SettingsWindowStore{
            [this] { return store_->writeSettingsWindowSave(); },
            [this](bool microphoneExists) { store_->writeSettingsWindowReset(microphoneExists); },
            [this](int index) { return store_->writeLanguage(index); },
            [this] { return microphones_; }});
        window->loadConfigInfo();
    }
    ~SettingsWindowRun() {
        // The order matters. `store_` is declared after `window`, so the default destruction would
        // free the store first and leave the window with callbacks into it. The window therefore
        // goes first, then the global pointer into the store's settings, then the store, and the
        // hub is unregistered before the member itself is destroyed.
        window.reset();
        appSettings() = nullptr;
        store_.reset();
        setOzraHub(nullptr);
    }
    // Reads the disk anew at each call, so the result shows what has been written up to that
    // moment.
    QByteArray file() const { return readFile(iniPath_); }

    OzraIntermidate hub;
    std::unique_ptr<SettingWidget> window;

private:
    media::SpeakerLevels speaker_;
    SignedInAccount account_;
    platform::SecretStore secrets_;
    QStringList microphones_;
    QString iniPath_;
    std::unique_ptr<shell::SettingsStore> store_;
};

// Chosen to differ from both the first-run and the reset values, so a value that was not loaded or
// not reset shows up: fps is 90 against 60 and 30, micVolume 70 against 50 and 100. The micIndex
// of 5 lies beyond every microphone list used here, as the longest has two entries.
const QByteArray kStored4K =
    "[CacheInfo]\naudioSceneMode=1\nmicIndex=5\nmicVolume=70\nnoiseVolume=20\n\n"
    "[FormatInfo]\nfps=90\npinTopCkbx=true\nresolution=4K\ntipWhenClose=false\n"
    "vcamDefaultStatus=true\nvcamName=Studio\nwifiCast=1080P\n";

// Each case: the stored file (none: first run), the microphones, what the
// user does, and what the file and the process-wide values show afterwards.
TEST(SettingsWindow, KeysFirstRunResetAndCloseAgainstGoldenFiles) {
    // The entries are filled by position, so the order of these fields must match the initialisers
    // below.
    struct Case {
        const char* name;
        QByteArray stored;
        QStringList microphones;
        std::function<void(SettingWidget&)> act;
        const char* goldenFile;  // null: check `expect` only
        std::function<void(SettingWidget&, const QByteArray&)> expect;
        // Counts the restarts caused by `act` alone, because the counter is connected after the
        // window has been built and loaded.
        int airPlayRestarts;
    };
    // The window is never shown in this test. QWidget::close() delivers the close event to a
    // hidden widget too, and that is what triggers the save.
    const auto close = [](SettingWidget& w) { w.close(); };
    const Case cases[] = {
        {"first run, closed",
         {},
         {},
         close,
         "settings-window-first-run-close.ini",
         [](SettingWidget& w, const QByteArray&) {
             // The first-run values in use, not the form's own state.
             EXPECT_TRUE(w.form().radioBtn1K->isChecked());
             EXPECT_TRUE(w.form().radioBtn60Fps->isChecked());
             EXPECT_EQ(media::resolutionTier.load(), media::kTierStandard);
             // No microphone is present, so the index is -1; with one present and none stored it
             // becomes 0, as the next case shows.
             EXPECT_EQ(processSettings().micIndex, -1);
         },
         0},
        {"the file an earlier first run left, closed",
         "[CacheInfo]\nlastlanguage=0\nlastpath=\n\n[FormatInfo]\nfps=0\nresolution=\n",
         {QStringLiteral("Mic A")},
         close,
         nullptr,
         [](SettingWidget& w, const QByteArray& file) {
             // Here fps=0 and an empty resolution count as no choice: the form shows 60 fps and
             // 1080, and the close writes fps=60 and resolution=1080 over them. Keys absent from
             // the file, such as wifiCast, get their first-run values in the same way.
             EXPECT_TRUE(w.form().radioBtn1K->isChecked());
             EXPECT_TRUE(w.form().radioBtn60Fps->isChecked());
             EXPECT_TRUE(w.form().radioBtn720->isChecked());
             EXPECT_TRUE(w.form().tipWhenCloseCbx->isChecked());
             EXPECT_EQ(w.form().micVolumeSlider->value(), 50);
             EXPECT_EQ(w.form().reduceMicNoiseslider->value(), 50);
             EXPECT_EQ(w.form().morvaneNameTextEdit->toPlainText(), QStringLiteral("Morvane"));
             // A substring search, so neither the order of the keys nor their section is checked.
             // The streamed `line` names the missing entry on a failure.
             for (const char* line : {"fps=60", "resolution=1080", "wifiCast=720P", "micIndex=0",
                                      "micVolume=50", "noiseVolume=50", "vcamName=Morvane"}) {
                 EXPECT_TRUE(file.contains(line)) << line;
             }
         },
         0},
        {"first run, closed, then reset",
         {},
         {},
         [](SettingWidget& w) {
             // Closing first leaves a complete first-run file, so the golden file shows what the
             // reset makes of values already written.
             w.close();
             w.form().resetDefaultBtn->click();
         },
         "settings-window-reset.ini",
         [](SettingWidget& w, const QByteArray&) {
             EXPECT_TRUE(w.form().radioBtn1K->isChecked());
             // A reset does not return to the first-run values: it gives 30 fps instead of 60, a
             // microphone volume of 100 instead of 50 and a noise value of 0 instead of 50.
             EXPECT_TRUE(w.form().radioBtn30Fps->isChecked());
             EXPECT_EQ(processSettings().micVolume, 100);
             EXPECT_EQ(processSettings().noiseVolume, 0);
         },
         0},
        {"stored values shown and kept by a close",
         kStored4K,
         {QStringLiteral("Mic A"), QStringLiteral("Mic B")},
         close,
         nullptr,
         [](SettingWidget& w, const QByteArray& file) {
             EXPECT_TRUE(w.form().radioBtn4K->isChecked());
             EXPECT_TRUE(w.form().radioBtn90Fps->isChecked());
             EXPECT_TRUE(w.form().radioBtn1080->isChecked());
             EXPECT_TRUE(w.form().phonecallRadioBtn->isChecked());
             EXPECT_TRUE(w.form().vcamDefaultOnOff->isOn());
             EXPECT_EQ(media::resolutionTier.load(), media::kTierSource);
             // A stored microphone index outside the list shows "No Mic".
             EXPECT_EQ(processSettings().micIndex, -1);
             // The close writes back what was loaded, with one exception: micIndex goes from 5 to
             // -1, because two microphones allow only 0 and 1.
             for (const char* line :
                  {"fps=90", "resolution=4K", "wifiCast=1080P", "pinTopCkbx=true",
                   "tipWhenClose=false", "vcamDefaultStatus=true", "vcamName=Studio", "micIndex=-1",
                   "micVolume=70", "noiseVolume=20", "audioSceneMode=1"}) {
                 EXPECT_TRUE(file.contains(line)) << line;
             }
         },
         0},
        {"Wi-Fi quality changed to 2K",
         {},
         {QStringLiteral("Mic A")},
         [](SettingWidget& w) {
             // A first run starts at 720P, so 2K is a real change and accounts for the one AirPlay
             // restart expected below.
             w.form().radioBtn2K_2->setChecked(true);
             w.close();
         },
         nullptr,
         [](SettingWidget&, const QByteArray& file) {
             EXPECT_TRUE(file.contains("wifiCast=2K"));
             EXPECT_TRUE(file.contains("micIndex=0"));
         },
         1},
        {"reset keeps the camera name and switches the camera off",
         kStored4K,
         {},
         [](SettingWidget& w) { w.form().resetDefaultBtn->click(); },
         nullptr,
         [](SettingWidget&, const QByteArray& file) {
             EXPECT_TRUE(file.contains("vcamName=Studio"));
             EXPECT_TRUE(file.contains("vcamDefaultStatus=false"));
             EXPECT_TRUE(file.contains("micIndex=-1"));
             // The loop sets this flag to true from the stored file before the click, so false
             // here is the work of the reset.
             EXPECT_FALSE(media::virtualCameraEnabled.load());
             // The stored 1080P becomes 720P, hence one restart. The earlier reset case already
             // stood at 720P and expects none.
             EXPECT_EQ(processSettings().wifiCastSetting, QStringLiteral("720P"));
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Declared after `dir`, so the run is torn down before the temporary folder is removed.
        SettingsWindowRun run(dir.path(), c.stored, c.microphones);
        int restarts = 0;
        QObject::connect(&run.hub, &OzraIntermidate::restartAirPlaySig,
                         [&restarts] { ++restarts; });
        // The run's constructor cleared the live camera flag. Copying the loaded setting into it
        // makes both agree before the action; a first run leaves it off.
        if (!c.stored.isEmpty()) {
            media::virtualCameraEnabled.store(processSettings().virtualCameraEnabled.load());
        }
        c.act(*run.window);
        // Read before `expect` runs, so the checks see the file exactly as the action left it.
        const QByteArray file = run.file();
        if (c.goldenFile != nullptr) {
            EXPECT_EQ(file, golden(c.goldenFile));
        }
        c.expect(*run.window, file);
        EXPECT_EQ(restarts, c.airPlayRestarts);
        EXPECT_FALSE(mainPopupOpen());
    }
}

// The reset tells the microphone side and the preview window in a fixed
// order, then restarts AirPlay (only for a changed Wi-Fi quality), keeps
// the window's topmost state and the resolution label in line.
TEST(SettingsWindow, ResetEmitsInOrder) {
    QTemporaryDir dir;
    // One microphone makes the reset choose index 0 rather than -1, and the stored 1080P makes the
    // Wi-Fi quality change, so the restart is part of the sequence.
    SettingsWindowRun run(dir.path(), kStored4K, {QStringLiteral("Mic A")});
    QStringList seen;
    OzraIntermidate& hub = run.hub;
    // Signals on one thread call these lambdas directly at the emit, so the order of entries in
    // `seen` is the order of emission.
    QObject::connect(&hub, &OzraIntermidate::setWasMicIndexSig,
                     [&](int v) { seen << QStringLiteral("setWasMicIndex %1").arg(v); });
    QObject::connect(&hub, &OzraIntermidate::updateCamUiMicIndexSig,
                     [&](int v) { seen << QStringLiteral("updateCamUiMicIndex %1").arg(v); });
    QObject::connect(&hub, &OzraIntermidate::updateCamUiMicVolumeSig,
                     [&](int v) { seen << QStringLiteral("updateCamUiMicVolume %1").arg(v); });
    QObject::connect(&hub, &OzraIntermidate::setWasMicVolumeSig,
                     [&](float v) { seen << QStringLiteral("setWasMicVolume %1").arg(v); });
    QObject::connect(&hub, &OzraIntermidate::updateCamUiMicNoiseSig,
                     [&](int v) { seen << QStringLiteral("updateCamUiMicNoise %1").arg(v); });
    QObject::connect(&hub, &OzraIntermidate::setWasMicNoiseSig,
                     [&](int v) { seen << QStringLiteral("setWasMicNoise %1").arg(v); });
    QObject::connect(&hub, &OzraIntermidate::restartAirPlaySig,
                     [&] { seen << QStringLiteral("restartAirPlay"); });
    QObject::connect(&hub, &OzraIntermidate::pinTopMainWindowSig,
                     [&] { seen << QStringLiteral("pinTopMainWindow"); });
    QObject::connect(&hub, &OzraIntermidate::changeResolutionSig,
                     [&] { seen << QStringLiteral("changeResolution"); });
    run.window->form().resetDefaultBtn->click();
    // The volume goes out twice in different units: 100 for the preview window and the gain 100 *
    // 3 / 100 = 3 for the microphone.
    const QStringList expected = {
        QStringLiteral("setWasMicIndex 0"),         QStringLiteral("updateCamUiMicIndex 0"),
        QStringLiteral("updateCamUiMicVolume 100"), QStringLiteral("setWasMicVolume 3"),
        QStringLiteral("updateCamUiMicNoise 0"),    QStringLiteral("setWasMicNoise 0"),
        QStringLiteral("restartAirPlay"),           QStringLiteral("pinTopMainWindow"),
        QStringLiteral("changeResolution"),
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace

// A press on the volume slider's groove does not move it; a drag adds the
// dragged share of the range; the microphone hears the final value once, at
// release, as the gain slider * 3 / 100.
TEST(SettingsWindow, VolumeSliderMovesByDragAndSendsOnRelease) {
    QTemporaryDir dir;
    SettingsWindowRun run(dir.path(), {}, {QStringLiteral("Mic A")});
    QSlider* slider = run.window->form().micVolumeSlider;
    QStyleOptionSlider option;
    option.initFrom(slider);
    // The handle's length depends on the style. Adding it to 100 leaves the handle exactly 100
    // pixels of travel, so one pixel of drag is one step of the value.
    const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider);
    slider->resize(100 + handle, 20);
    QList<float> sent;
    QObject::connect(&run.hub, &OzraIntermidate::setWasMicVolumeSig,
                     [&sent](float v) { sent.append(v); });
    ASSERT_EQ(slider->value(), 50);
    // With the value at 50 the handle sits mid-way, so x = 5 hits the groove. The later move to x
    // = 15 is a drag of 10 pixels and gives 50 + 10 = 60.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(slider->value(), 50);
    QTest::mouseMove(slider, QPoint(15, 10));
    EXPECT_EQ(slider->value(), 60);
    EXPECT_TRUE(sent.isEmpty());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(15, 10));
    // 60 * 3 / 100 = 1.8. The lists are compared exactly, without a tolerance, and the single
    // element also proves that nothing was sent twice.
    EXPECT_EQ(sent, QList<float>{1.8f});
    EXPECT_EQ(processSettings().micVolume, 60);
}

// In a right-to-left language the sliders run from the right: 0 % shows no
// filled bar, 100 % a full one, 20 % a bar at the right end; a drag to the
// left raises the value. The page follows a language switch.
TEST(SettingsWindow, SlidersFillFromTheirMinimumInBothDirections) {
    QTemporaryDir dir;
    SettingsWindowRun run(dir.path(), {}, {QStringLiteral("Mic A")});
    // The window has to be visible and its events handled, so that the sliders are laid out before
    // their pixels are counted.
    run.window->show();
    QApplication::processEvents();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QApplication::setLayoutDirection(direction);
        // Lets the direction change reach the open window; the same window goes through both
        // directions, as in a language switch.
        QApplication::processEvents();
        for (QSlider* slider :
             {run.window->form().micVolumeSlider, run.window->form().reduceMicNoiseslider}) {
            ASSERT_EQ(slider->layoutDirection(), direction);
            slider->setValue(0);
            const std::array<int, 3> none = ui::testing::filledThirds(slider);
            // (the handle covers the few pixels up to its own centre)
            EXPECT_LE(none[0] + none[1] + none[2], 3) << "0 % fills nothing";
            slider->setValue(100);
            const std::array<int, 3> full = ui::testing::filledThirds(slider);
            EXPECT_GT(full[0], 0);
            EXPECT_GT(full[2], 0);
            slider->setValue(20);
            const std::array<int, 3> some = ui::testing::filledThirds(slider);
            // The thirds are counted from the left, so the minimum lies in index 0 for left to
            // right and in index 2 for right to left. A 20 % bar ends inside the first third from
            // the minimum, so the opposite one, `2 - minimumEnd`, must be empty.
            const size_t minimumEnd = direction == Qt::RightToLeft ? 2 : 0;
            EXPECT_GT(some[minimumEnd], 0);
            EXPECT_EQ(some[2 - minimumEnd], 0);
        }
        // A drag of 10 pixels towards the maximum adds 10 (on a 100-pixel
        // span); towards the minimum takes 10 away.
        QSlider* slider = run.window->form().micVolumeSlider;
        QStyleOptionSlider option;
        option.initFrom(slider);
        const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider);
        // A fixed width holds against the layout of the shown window, which could undo a plain
        // resize.
        slider->setFixedWidth(100 + handle);
        slider->setValue(50);
        // Right to left, the press at x = 50 followed by a move to x = 40 raises 50 to 60; the
        // next move, to x = 60, passes the starting point and gives 40. Left to right mirrors the
        // positions and gives the same values.
        const int towardsMaximum = direction == Qt::RightToLeft ? -10 : 10;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(50, 10));
        QTest::mouseMove(slider, QPoint(50 + towardsMaximum, 10));
        EXPECT_EQ(slider->value(), 60);
        QTest::mouseMove(slider, QPoint(50 - towardsMaximum, 10));
        EXPECT_EQ(slider->value(), 40);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(50 - towardsMaximum, 10));
        EXPECT_EQ(processSettings().micVolume, 40);
    }
    // The direction belongs to the application and not to the window, so it is put back for the
    // tests that run later.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// The word beside the camera switch names the switch's state; the switch
// follows the camera state that the preview window's switch changed while
// the window was closed, so closing the window keeps the camera as it is.
TEST(SettingsWindow, CameraSwitchAndItsWordAgree) {
    QTemporaryDir dir;
    SettingsWindowRun run(dir.path(), "[FormatInfo]\nvcamDefaultStatus=false\n", {});
    TogglerButton* toggler = run.window->form().vcamDefaultOnOff;
    QLabel* word = run.window->form().vcamOnOffLabel;
    // Both words are looked up through the translator, so the comparison does not depend on the
    // language in use.
    const QString on = QCoreApplication::translate("TeskarTextDef", "开");
    const QString off = QCoreApplication::translate("TeskarTextDef", "关");
    ASSERT_FALSE(toggler->isOn());
    EXPECT_EQ(word->text(), off);
    // The preview window's switch turns the camera on.
    media::virtualCameraEnabled.store(true);
    // The live flag and the stored setting are set together, without touching the window's own
    // switch.
    processSettings().virtualCameraEnabled.store(true);
    run.window->refreshLanguage(0);
    // While the window is hidden the switch may still show either state; only the agreement of
    // word and switch is required. From the next show on, the state itself must be on.
    EXPECT_EQ(word->text(), toggler->isOn() ? on : off);
    run.window->show();
    QApplication::processEvents();
    EXPECT_TRUE(toggler->isOn());
    EXPECT_EQ(word->text(), on);
    run.window->close();
    // The close saves the state of the switch. Had the switch kept its old off state, this would
    // turn the camera setting off again.
    EXPECT_TRUE(processSettings().virtualCameraEnabled.load());
    EXPECT_TRUE(media::virtualCameraEnabled.load());
    // A press on the switch in the open window: the word follows.
    run.window->show();
    QApplication::processEvents();
    // The press alone flips the switch; no release is needed.
    QTest::mousePress(toggler, Qt::LeftButton);
    EXPECT_FALSE(toggler->isOn());
    EXPECT_EQ(word->text(), off);
    // A language refresh sets the word anew, so it must take it from the current state of the
    // switch.
    run.window->refreshLanguage(0);
    EXPECT_EQ(word->text(), off);
    run.window->close();
    EXPECT_FALSE(processSettings().virtualCameraEnabled.load());
    // The flag outlives this run, so the test leaves it off.
    media::virtualCameraEnabled.store(false);
}
