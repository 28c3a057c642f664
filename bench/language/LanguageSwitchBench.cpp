// Language switch benchmark (offscreen): every window of the settings,
// dialog and panel set is built and shown, then the language page switches
// between English and German; one round is the page's whole switch (new
// translator, hub signal with every window's retranslation and refit, the
// page's rows, the stored choice).
//
// Peer, measured in the same run in interleaved rounds: the bare translator
// swap Qt needs for any switch (remove, load the same file, install, and
// Qt's own language-change delivery to every widget), so the ratio shows
// what the program's retranslation adds. Goal: under 100 ms per switch.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QTranslator>

#include "shell/hub/OzraIntermidate.h"
#include "ui/dialogs/TestDialog.h"
#include "ui/dialogs/ZivaVuvoDialog.h"
#include "ui/dialogs/exitWidget.h"
#include "ui/dialogs/testNotification.h"
#include "ui/kit/CustomToolTip.h"
#include "ui/panels/AboutWidget.h"
#include "ui/panels/UserInfoWidget.h"
#include "ui/panels/techSupWidget.h"
#include "ui/settings/LanguageSettingPage.h"
#include "ui/settings/LanguageTable.h"
#include "ui/settings/SettingWidget.h"

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 41;
    OzraIntermidate hub;
    setOzraHub(&hub);

    SettingWidget settings;
    AboutWidget about;
    techSupWidget support;
    UserInfoWidget account;
    exitWidget exit;
    ZivaVuvoDialog suggestion;
    TestDialog question;
    question.updateConfirmText();
    CustomToolTip::instance();
    const QList<QWidget*> windows = {&settings, &about,      &support, &account,
                                     &exit,     &suggestion, &question};
    for (QWidget* window : windows) {
        window->show();
    }
    QApplication::processEvents();
    LanguageSettingPage* page = settings.languagePage();
    const QString folder = QCoreApplication::applicationDirPath();
    const QString english = translationFilePath(folder, 0);
    const QString german = translationFilePath(folder, 15);
    emit hub.getDefaultLangSig(0);
    if (!page->isTranslatorInstalled()) {
        std::fprintf(stderr, "translations not found beside the benchmark (%s)\n",
                     qPrintable(english));
        return 1;
    }

    QTranslator peerTranslator;
    std::vector<double> ours;
    std::vector<double> peer;
    for (int i = 0; i < rounds; ++i) {
        const int target = i % 2 == 0 ? 15 : 0;
        QElapsedTimer timer;
        timer.start();
        emit hub.getDefaultLangSig(target);
        QApplication::processEvents();
        ours.push_back(elapsedMs(timer));

        timer.restart();
        QCoreApplication::removeTranslator(&peerTranslator);
        if (peerTranslator.load(target == 15 ? german : english)) {
            QCoreApplication::installTranslator(&peerTranslator);
        }
        QApplication::processEvents();
        peer.push_back(elapsedMs(timer));
    }
    QCoreApplication::removeTranslator(&peerTranslator);
    const double ourMedian = median(ours);
    const double peerMedian = median(peer);
    std::printf("language switch, %d windows shown, %d rounds (median)\n",
                static_cast<int>(windows.size()), rounds);
    std::printf("  ours (switch + every window retranslated): %8.3f ms\n", ourMedian);
    std::printf("  peer (bare translator swap):               %8.3f ms\n", peerMedian);
    std::printf("  ratio ours/peer: %.2f; goal under 100 ms: %s\n",
                peerMedian > 0 ? ourMedian / peerMedian : 0.0,
                ourMedian < 100.0 ? "met" : "missed");
    setOzraHub(nullptr);
    return 0;
}
