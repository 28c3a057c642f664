// ui_gallery <language index> <output folder>
//
// Builds the settings window (every page, the language list open), the
// about, support and account panels, the exit dialog, the sign-in
// suggestion, the close-cast question, the working-mode popup, a notice,
// the QR-code login page (its code drawn by the qrencode tool when present),
// the update-check window and the update dialog half-way through a download,
// switches to the language and writes one PNG per window into the folder
// ("<language word>-<window>.png"). Needs the translations beside the
// program.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/account/AutoUpdateWidget.h"
#include "ui/account/qrcodewidget.h"
#include "ui/account/updatewidget.h"
#include "ui/dialogs/TestDialog.h"
#include "ui/dialogs/ZivaVuvoDialog.h"
#include "ui/dialogs/exitWidget.h"
#include "ui/dialogs/testNotification.h"
#include "ui/kit/CustomProgressBar.h"
#include "ui/panels/AboutWidget.h"
#include "ui/panels/UserInfoWidget.h"
#include "ui/panels/techSupWidget.h"
#include "ui/settings/LanguageSettingPage.h"
#include "ui/settings/LanguageTable.h"
#include "ui/settings/SettingWidget.h"
#include "ui/settings/SwitchModeWidget.h"

namespace {

// Runs the event loop several times because handling one round of events can post more, such as
// layout and paint requests after a show.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// Shows the window and writes its picture; the name "about" becomes "<word>-about.png". The window
// stays visible afterwards, and false means the file could not be written.
bool save(QWidget* window, const QString& folder, const QString& word, const char* name) {
    window->show();
    window->raise();
    settle();
    const QString path =
        QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(word, QLatin1String(name)));
    // grab() renders the widget itself rather than copying the screen, so other gallery windows on
    // top of it do not appear. The .png suffix selects the file format.
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Counted after QApplication is built, because it removes the options meant for Qt, such as
    // -platform, from argc and argv.
    if (argc < 3) {
        std::fprintf(stderr, "usage: ui_gallery <language index 0..24> <output folder>\n");
        return 2;
    }
    const int index = std::atoi(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (index < 0 || index >= kLanguageCount || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "bad language index or output folder\n");
        return 2;
    }
    OzraIntermidate hub;
    // Has to come before the windows are built: AutoUpdateWidget's constructor connects to the
    // language signal only if ozraHub() already returns a hub.
    setOzraHub(&hub);
    supportContact().techSupportEmail = QStringLiteral("support@example.com");
    signedInAccount().nickname = QStringLiteral("Lina Morgan");
    signedInAccount().email = QStringLiteral("lina@example.com");

    SettingWidget settings;
    settings.setStore(SettingsWindowStore{
        {}, {}, {}, [] { return QStringList{QStringLiteral("USB Microphone")}; }});
    AboutWidget about;
    about.setOfficialSiteUrl(QStringLiteral("https://www.example.com"));
    techSupWidget support;
    support.setOfficialSiteUrl(QStringLiteral("https://www.example.com"));
    UserInfoWidget account;
    account.setInvitationLink(QStringLiteral("https://www.example.com/download"));
    exitWidget exit;
    // Emitted once the windows above exist, since a signal reaches only receivers connected at
    // that moment. The working-mode popup is built later and gets the index by a direct call.
    emit hub.getDefaultLangSig(index);
    account.loadUserInfo(true);
    support.onUpdateWhatsAppEmail();

    const QString word = QString::fromLatin1(languageRows()[static_cast<size_t>(index)].fileWord);
    bool ok = true;
    const char* pages[] = {"settings-system", "settings-microphone", "settings-cast",
                           "settings-shortcuts", "settings-language"};
    // Row and page are set separately, so the highlighted entry and the visible page agree without
    // relying on a link between the two widgets.
    for (int page = 0; page < 5; ++page) {
        settings.form().listWidget->setCurrentRow(page);
        settings.form().stackedWidget->setCurrentIndex(page);
        // The language list is opened by a simulated press, so the window must be shown and laid
        // out first. The press comes before save() so that the open list is in the picture.
        if (page == 4) {
            settings.show();
            settle();
            QTest::mousePress(settings.languagePage()->selectionBox(), Qt::LeftButton);
        }
        // save() stands on the left of && so that it runs even after an earlier failure; the other
        // way round, one failed picture would skip all later ones.
        ok = save(&settings, folder, word, pages[page]) && ok;
    }
    settings.hide();
    ok = save(&about, folder, word, "about") && ok;
    ok = save(&support, folder, word, "support") && ok;
    ok = save(&account, folder, word, "account") && ok;
    ok = save(&exit, folder, word, "exit") && ok;
    ZivaVuvoDialog suggestion;
    ok = save(&suggestion, folder, word, "sign-in-suggestion") && ok;
    TestDialog question;
    question.updateConfirmText();
    ok = save(&question, folder, word, "close-cast-question") && ok;
    testNotification notice;
    notice.setMsgCode(kMsgNotSignedInCast);
    ok = save(&notice, folder, word, "notice") && ok;
    SwitchModeWidget popup;
    popup.refreshLanguage(index);
    ok = save(&popup, folder, word, "working-mode") && ok;
    qrcodewidget login;
    QProcess qrencode;
    qrencode.start(
        QStringLiteral("qrencode"),
        {QStringLiteral("-t"), QStringLiteral("PNG"), QStringLiteral("-s"), QStringLiteral("6"),
         QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-o"), QStringLiteral("-"),
         QStringLiteral("http://127.0.0.1:8765/confirm?uuid=example")});
    // If qrencode is not installed or takes longer than ten seconds, this is false and the login
    // page is saved without a code. The picture is read from standard output, where "-o -" sends
    // it.
    if (qrencode.waitForFinished(10000)) {
        login.displayQRCode(qrencode.readAllStandardOutput());
    }
    ok = save(&login, folder, word, "qr-login") && ok;
    updatewidget check;
    ok = save(&check, folder, word, "update-check") && ok;
    AutoUpdateWidget update;
    update.setUpdateLog(QStringLiteral("1.0.21\n- Smoother Wi-Fi casting\n- Faster start-up"));
    // startUpdateWorker() normally puts the log into this box; no download is started here, so the
    // text is written directly.
    update.changeLogText()->setPlainText(
        QStringLiteral("1.0.21\n- Smoother Wi-Fi casting\n- Faster start-up"));
    update.showDownloadProgress(42, 100);
    // The same 42 that the label shows, so that bar and text agree in the picture.
    update.progressBar()->setAnimatedValue(42);
    ok = save(&update, folder, word, "update-download") && ok;
    // Cleared while the hub is still alive: locals are destroyed in reverse order, so the windows
    // go first and their destructors find no hub.
    setOzraHub(nullptr);
    return ok ? 0 : 1;
}
