// The main window's start page: the form's widget tree as a table, the
// texts and the layout that follows them, the animations and the
// connect-type switch, on a plain window offscreen.
#include <memory>
#include <utility>

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/MainPage.h"
#include "shell/mainwindow/TextLayout.h"
#include "shell/tests/TestApp.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/ClickableWidget.h"
#include "ui/kit/HoverWidget.h"
#include "ui/kit/roundbutton.h"

namespace {

using shell::testing::testApp;

// Each test builds its own Page: the form is set up on the window, the page is built over both,
// and the two identity callbacks are stubs that record into the fields below. A test then drives
// the page through signals, timers or answerWifiName and reads the result off the form's widgets.
// The callbacks capture `this`, so the object has to stay where it was built.
struct Page {
    Page() {
        // The form's widgets have to exist before the page works on them, so this comes ahead of
        // setUp() and refreshLanguage().
        form.setupForm(&window);
        shell::MainPage::NetworkIdentity identity;
        identity.hostName = QStringLiteral("desk-7");
        // The answers come when the test gives them.
        identity.watchWifiName = [this](QObject* owner,
                                        shell::MainPage::NetworkIdentity::WifiNameAnswer answer) {
            // The answer is kept instead of being called, which lets a test look at the page
            // before any name is known and later send several answers in a row.
            ++watchStarts;
            watchOwner = owner;
            answerWifiName = std::move(answer);
        };
        // Both kinds of connection get the same address, so the label's text cannot tell them
        // apart; the tests read the recorded flag instead, true for wired and false for Wi-Fi.
        identity.localIp = [this](bool ethernet) {
            ethernetAsked.append(ethernet);
            return QStringLiteral("192.168.1.20");
        };
        // Built in the constructor's body and not in an initialiser list, because the callbacks
        // write to fields declared after `page`, which must be initialised by then.
        page = std::make_unique<shell::MainPage>(form, window, identity);
        page->setUp();
        page->refreshLanguage();
    }
    QMainWindow window;
    shell::MainForm form;
    // Declared after the window and the form, so it is destroyed before the widgets it works on.
    std::unique_ptr<shell::MainPage> page;
    int watchStarts = 0;
    QObject* watchOwner = nullptr;
    shell::MainPage::NetworkIdentity::WifiNameAnswer answerWifiName;
    QList<bool> ethernetAsked;
};

class MainPageTest : public ::testing::Test {
protected:
    // Runs before the test body, so testApp() has been called when a Page creates its window; Qt
    // needs an application object before the first widget.
    void SetUp() override { testApp(); }
};

// Checks the form in two ways: fixed properties come from a table with one row per widget, while
// positions that depend on text are checked as relations between widgets, since they change with
// font and language.
TEST_F(MainPageTest, FormTreeHasItsNamesKindsParentsGeometryAndStyles) {
    Page p;
    EXPECT_EQ(p.window.objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(p.window.size(), QSize(890, 530));
    struct Case {
        const char* name;
        const char* kind;
        const char* parent;
        QRect geometry;     // null: laid out
        const char* style;  // a declaration the widget's style holds ("" none)
    };
    // The fixed heights fit together: topWidget covers y 0 to 29, topLine is at 30, and widget_2
    // starts at 31 and is 449 high, so it ends where bottomWidget and bottomLine begin, 31 + 449 =
    // 480. Changing one of these rows means changing its neighbours.
    const Case cases[] = {
        {"centralwidget", "QWidget", "MainWindow", {}, ""},
        {"widget_4", "QWidget", "centralwidget", {}, "background-color: white"},
        {"widget", "QWidget", "widget_4", {}, ""},
        {"topWidget", "QWidget", "widget", {0, 0, 871, 30}, "rgb(250, 250, 250)"},
        {"label_19", "QLabel", "topWidget", {10, 5, 91, 20}, ""},
        {"settingBtn", "QPushButton", "topWidget", {771, 0, 30, 30}, ":/images/main/3.png"},
        {"label_5", "QLabel", "topWidget", {805, 10, 1, 12}, ":/images/main/sepLine.svg"},
        {"minBtn", "QPushButton", "topWidget", {810, 0, 30, 30}, ":/images/share/min.png"},
        {"closeBtn", "QPushButton", "topWidget", {840, 0, 30, 30}, "rgb(251, 115, 115)"},
        {"userBtn", "roundbutton", "topWidget", {750, 5, 20, 20}, ""},
        {"notloginBtn", "QPushButton", "topWidget", {}, "border-radius: 15px"},
        {"bottomWidget", "QWidget", "widget", {0, 480, 871, 30}, "rgb(250, 250, 252)"},
        {"pcLogo", "ClickableLabel", "bottomWidget", {10, 5, 20, 20}, ""},
        {"techSupLabel", "ClickableLabel", "bottomWidget", {33, 5, 151, 20}, ""},
        {"versionLabel", "QLabel", "bottomWidget", {710, 5, 151, 20}, ""},
        {"waittingLabel", "QLabel", "bottomWidget", {}, ""},
        {"bottomLine", "QFrame", "widget", {0, 480, 870, 1}, "#E0E0E0"},
        {"topLine", "QFrame", "widget", {0, 30, 870, 1}, "#E0E0E0"},
        {"widget_2", "QWidget", "widget", {0, 31, 871, 449}, "stop:0.58 #EEF2F7"},
        {"widget_5", "QWidget", "widget_2", {440, 25, 401, 401}, ""},
        {"uploadShadowWidget", "QWidget", "widget_5", {0, 260, 401, 141}, ""},
        {"uploadWidget",
         "QWidget",
         "uploadShadowWidget",
         {10, 10, 381, 121},
         "border-radius: 10px"},
        {"label_31", "QLabel", "uploadWidget", {10, 5, 221, 31}, "font-weight: bold"},
        {"browseLocalFileWidget",
         "ClickableWidget",
         "uploadWidget",
         {10, 40, 351, 70},
         "border-radius: 14px"},
        {"uploadLabel",
         "QLabel",
         "browseLocalFileWidget",
         {20, 10, 51, 51},
         "rgba(21, 95, 220, 255)"},
        {"choseFrmPcLabel",
         "QLabel",
         "browseLocalFileWidget",
         {90, 10, 211, 21},
         "rgb(75, 85, 99)"},
        {"browseFrmLocalFileLabel",
         "QLabel",
         "browseLocalFileWidget",
         {90, 33, 221, 31},
         "rgb(75, 85, 99)"},
        {"rightArrowLabel", "HoverLabel", "browseLocalFileWidget", {315, 29, 18, 16}, ""},
        {"waittingCntLogoLabel", "QLabel", "widget_5", {70, 78, 260, 163}, ""},
        {"label_2", "QLabel", "widget_5", {35, 20, 331, 20}, "font-weight: bold"},
        {"leftShadowWidget", "QWidget", "widget_2", {30, 25, 401, 401}, ""},
        {"leftWidget", "QWidget", "leftShadowWidget", {10, 10, 381, 381}, "border-radius: 16px"},
        {"label", "QLabel", "leftWidget", {20, 6, 281, 31}, "font-weight: bold"},
        {"wifiBtnWidget", "HoverWidget", "leftWidget", {20, 40, 161, 41}, ""},
        {"wifiLogoLabel", "QLabel", "wifiBtnWidget", {}, "background: transparent"},
        {"cableBtnWidget", "HoverWidget", "leftWidget", {200, 40, 161, 41}, ""},
        {"cableLogoLabel", "QLabel", "cableBtnWidget", {}, "background: transparent"},
        {"stackedWidget", "QStackedWidget", "leftWidget", {15, 90, 360, 283}, ""},
        {"progressBar", "QProgressBar", "widget_2", {0, 443, 870, 6}, ""},
        {"widget_8", "QWidget", "page", {0, 0, 351, 145}, "1px solid #D9E4F2"},
        {"wifiStep1Label", "QLabel", "widget_8", {20, 15, 321, 35}, ""},
        {"wifiStep2Label", "QLabel", "widget_8", {20, 58, 321, 35}, ""},
        {"wifiTipLogoLabel", "QLabel", "widget_8", {20, 110, 16, 16}, ""},
        {"wifiStep3Label", "QLabel", "widget_8", {40, 100, 281, 35}, "rgb(2, 132, 199)"},
        {"wifiInfoWidget", "QWidget", "page", {0, 148, 351, 141}, ""},
        {"line", "QFrame", "wifiInfoWidget", {0, 36, 361, 1}, "#E0E0E0"},
        {"line_2", "QFrame", "wifiInfoWidget", {0, 72, 361, 1}, "#E0E0E0"},
        {"line_3", "QFrame", "wifiInfoWidget", {0, 108, 361, 1}, "#E0E0E0"},
        {"label_9", "QLabel", "wifiInfoWidget", {}, ""},
        {"devNameLabel", "QLabel", "wifiInfoWidget", {}, "rgb(57, 175, 253)"},
        {"label_11", "QLabel", "wifiInfoWidget", {}, ""},
        {"ipAddressTxtLabel", "QLabel", "wifiInfoWidget", {}, "rgb(57, 175, 253)"},
        {"label_13", "QLabel", "wifiInfoWidget", {}, ""},
        {"networkNameTxtLabel", "QLabel", "wifiInfoWidget", {}, "rgb(57, 175, 253)"},
        {"wifiHyperLinkLabel", "ClickableLabel", "wifiInfoWidget", {}, "rgb(0, 119, 255)"},
        {"widget_11", "QWidget", "page_2", {0, 10, 351, 281}, ""},
        {"downAppWidget", "QWidget", "widget_11", {0, 0, 351, 40}, "1px solid #D9E4F2"},
        {"openAppOnPhoneLabel", "QLabel", "downAppWidget", {20, 10, 241, 21}, "rgb(102, 102, 102)"},
        {"downloadLogoLabel",
         "ClickableLabel",
         "downAppWidget",
         {290, 7, 51, 25},
         "1px solid rgb(219, 234, 254)"},
        {"widget_12", "QWidget", "widget_11", {0, 50, 351, 60}, ""},
        {"widget_13", "QWidget", "widget_11", {0, 110, 351, 60}, ""},
        {"widget_14", "QWidget", "widget_11", {0, 170, 351, 60}, ""},
        {"label_18", "QLabel", "widget_12", {10, 15, 30, 30}, "border-radius: 15px"},
        {"label_22", "QLabel", "widget_13", {10, 15, 30, 30}, "border-radius: 15px"},
        {"label_25", "QLabel", "widget_14", {10, 15, 30, 30}, "border-radius: 15px"},
        {"connectWithWireLabel", "QLabel", "widget_12", {50, 5, 291, 15}, "font-weight: bold"},
        {"startUsingLabel", "QLabel", "widget_13", {50, 5, 291, 15}, "font-weight: bold"},
        {"closeCastLabel", "QLabel", "widget_14", {50, 5, 291, 15}, "font-weight: bold"},
        {"cntPcAndPhoneWithWireLabel", "QLabel", "widget_12", {50, 25, 291, 30}, ""},
        {"autoCastLabel", "QLabel", "widget_13", {50, 25, 291, 30}, ""},
        {"closeCastInfoLabel", "QLabel", "widget_14", {50, 25, 291, 30}, ""},
        {"wifiHyperLinkLabel_2", "ClickableLabel", "widget_11", {}, "rgb(0, 119, 255)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The search goes through all levels below the window, so finding a widget says nothing
        // about its place; the parent check further down does that.
        auto* widget = p.window.findChild<QWidget*>(QLatin1String(c.name));
        // The following lines dereference the pointer, so a missing widget ends the whole test,
        // not just its row.
        ASSERT_NE(widget, nullptr);
        // inherits() also accepts derived classes: a "QWidget" row passes for any widget, while a
        // "ClickableLabel" row fails for a plain QLabel.
        EXPECT_TRUE(widget->inherits(c.kind)) << widget->metaObject()->className();
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(c.parent));
        // A default QRect has no width and is not valid, so rows with {} skip the comparison.
        // Lines one pixel thick, such as {0, 480, 870, 1}, are valid and are compared.
        if (c.geometry.isValid()) {
            EXPECT_EQ(widget->geometry(), c.geometry);
        }
        // Looks for a fragment of the style sheet, so the rest of the sheet may change without
        // touching the table.
        EXPECT_TRUE(widget->styleSheet().contains(QLatin1String(c.style)))
            << widget->styleSheet().toStdString();
    }
    // The network rows: each caption as wide as its text, its value from
    // there to the rows' right edge (the form's 60 + 271).
    const std::pair<QLabel*, QLabel*> networkRows[] = {
        {p.form.label_9, p.form.devNameLabel},
        {p.form.label_11, p.form.ipAddressTxtLabel},
        {p.form.label_13, p.form.networkNameTxtLabel}};
    for (const auto& [caption, value] : networkRows) {
        SCOPED_TRACE(caption->objectName().toStdString());
        EXPECT_EQ(caption->x(), 27);
        EXPECT_EQ(caption->y(), value->y());
        // A lower bound, because the fitted caption may be a few pixels wider than the bare
        // advance of its text.
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()));
        // The value starts 6 pixels after its caption and takes the rest of the row. A caption 60
        // wide would put it at 27 + 60 + 6 = 93 and leave it 331 - 93 = 238 pixels.
        EXPECT_EQ(value->x(), caption->x() + caption->width() + 6);
        EXPECT_EQ(value->x() + value->width(), 60 + 271);
    }
    // Fonts and flags of the form.
    EXPECT_EQ(p.form.label_31->font().family(), QStringLiteral("Microsoft YaHei UI"));
    EXPECT_EQ(p.form.label_31->font().pointSize(), 10);
    EXPECT_EQ(p.form.label_2->font().pointSize(), 12);
    EXPECT_TRUE(p.form.devNameLabel->font().underline());
    EXPECT_TRUE(p.form.browseFrmLocalFileLabel->wordWrap());
    EXPECT_FALSE(p.form.wifiwordLabel->wordWrap());
    EXPECT_EQ(p.form.settingBtn->toolTipDuration(), 1000);
    EXPECT_EQ(p.form.settingBtn->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(p.form.versionLabel->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // The window is not shown here, so isVisible() would be false for every widget. isVisibleTo()
    // tells whether the widget would appear if the window were shown, which depends on its own
    // hidden state and that of the parents between them.
    EXPECT_FALSE(p.form.progressBar->isVisibleTo(&p.window));
    EXPECT_TRUE(p.form.progressBar->isTextVisible());
    EXPECT_EQ(p.form.stackedWidget->count(), 2);
    // Set-up: the first-cast hint hidden, the shadows, the pictures.
    EXPECT_FALSE(p.form.waittingLabel->isVisibleTo(&p.window));
    // Each card sits 10 pixels inside its shadow widget, 10 + 381 + 10 = 401 across, which leaves
    // room for an effect that draws beyond the card's edge.
    EXPECT_NE(p.form.leftWidget->graphicsEffect(), nullptr);
    EXPECT_NE(p.form.uploadWidget->graphicsEffect(), nullptr);
    EXPECT_TRUE(p.form.leftShadowWidget->testAttribute(Qt::WA_TranslucentBackground));
    // The element type is spelled out so that pointers to label subclasses convert to QLabel*; a
    // bare braced list of mixed pointer types would not compile.
    for (QLabel* picture : std::initializer_list<QLabel*>{
             p.form.pcLogo, p.form.uploadLabel, p.form.wifiTipLogoLabel,
             p.form.wifiQuestionLogoLabel, p.form.wifiQuestionLogoLabel_2,
             p.form.waittingCntLogoLabel, static_cast<QLabel*>(p.form.downloadLogoLabel),
             p.form.wifiLogoLabel, p.form.cableLogoLabel}) {
        // A picture that did not load leaves a null pixmap. The check does not stop the test, so
        // one run names every label concerned.
        EXPECT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString();
    }
    // This is the size of the picture, not of the label, which the table gives as 20 x 20.
    EXPECT_EQ(p.form.pcLogo->pixmap().size(), QSize(13, 13));
    EXPECT_EQ(p.form.waittingCntLogoLabel->pixmap().size(), QSize(260, 163));
}

// The blocks of this test build on each other: the last Wi-Fi answer and the list of address
// lookups carry over from one to the next, so their order matters.
TEST_F(MainPageTest, TextsNetworkRowsAndTheirLayout) {
    Page p;
    // The Wi-Fi name is watched once, for the page's life.
    EXPECT_EQ(p.watchStarts, 1);
    EXPECT_EQ(p.watchOwner, p.page.get());
    // The steps below call this answer, so the test stops here if the page handed over none.
    ASSERT_TRUE(p.answerWifiName);
    // Before the system answers: no name yet, the wired address.
    EXPECT_EQ(p.form.devNameLabel->text(), QStringLiteral("desk-7"));
    EXPECT_EQ(p.form.networkNameTxtLabel->text(), QString());
    // Compares the whole list: setUp() and the first refreshLanguage() together made exactly one
    // lookup.
    EXPECT_EQ(p.ethernetAsked, QList<bool>{true});
    EXPECT_EQ(p.form.ipAddressTxtLabel->text(), QStringLiteral("192.168.1.20"));
    // No Wi-Fi network: the Ethernet word, and the wired address asked for.
    p.answerWifiName(QString());
    EXPECT_EQ(p.form.networkNameTxtLabel->text(), QStringLiteral("以太网"));
    EXPECT_EQ(p.ethernetAsked.last(), true);
    EXPECT_EQ(p.form.ipAddressTxtLabel->text(), QStringLiteral("192.168.1.20"));
    p.answerWifiName(QStringLiteral("HomeNet"));
    EXPECT_EQ(p.form.networkNameTxtLabel->text(), QStringLiteral("HomeNet"));
    // A network name switches the lookup to the Wi-Fi address; the flag is the evidence, as the
    // stub's address is the same.
    EXPECT_EQ(p.ethernetAsked.last(), false);
    // A text refresh (a language change) shows what is known and asks the
    // system nothing.
    const qsizetype asked = p.ethernetAsked.size();
    p.page->refreshLanguage();
    EXPECT_EQ(p.form.networkNameTxtLabel->text(), QStringLiteral("HomeNet"));
    EXPECT_EQ(p.ethernetAsked.size(), asked);
    EXPECT_EQ(p.watchStarts, 1);
    EXPECT_EQ(p.form.label_9->text(), QStringLiteral("PC："));
    EXPECT_EQ(p.form.versionLabel->text(), QStringLiteral("版本号:1.0.20"));
    // Just the start is compared: the bold caption up to and including its full-width colon, in
    // the form that formatCaptionValue() produces.
    EXPECT_TRUE(p.form.wifiStep1Label->text().startsWith(
        QStringLiteral("<span style='font-weight:700; color:#111111;'>安卓：</span>")));

    // The elements whose width follows their text sit where the texts put
    // them, in every language, however often it changes.
    auto checkLayout = [&p] {
        const shell::MainForm& f = p.form;
        // The expected place is worked out from the current widths, so the check holds for any
        // text. The right edge stays at 871 - 101 = 770, just before settingBtn at 771, and a
        // longer text grows to the left: 70 wide gives x = 700.
        EXPECT_EQ(f.notloginBtn->x(), f.topWidget->width() - f.notloginBtn->width() - 101);
        // Centred in the 30 pixel bar with integer division: a height of 24 gives y = 3, and 25
        // gives 2.
        EXPECT_EQ(f.notloginBtn->y(), (30 - f.notloginBtn->height()) / 2);
        // Half of the width that the other three widgets leave over; the hint's own width plays no
        // part. With the table's sizes that is (871 - 20 - 151 - 151) / 2 = 274.
        EXPECT_EQ(f.waittingLabel->x(), (f.bottomWidget->width() - f.pcLogo->width() -
                                         f.techSupLabel->width() - f.versionLabel->width()) /
                                            2);
        // Logo and word are centred in the button as one block. In a button 161 wide, a logo of 20
        // and a word of 40 start at (161 - 60) / 2 = 50, and the word follows at 70.
        EXPECT_EQ(f.wifiwordLabel->x(), f.wifiLogoLabel->x() + f.wifiLogoLabel->width());
        EXPECT_EQ(
            f.wifiLogoLabel->x(),
            (f.wifiBtnWidget->width() - f.wifiLogoLabel->width() - f.wifiwordLabel->width()) / 2);
        // Measured from the bottom, so a taller text moves the link up: in a parent 141 high, a
        // link 20 high sits at 141 - 20 - 6 = 115.
        EXPECT_EQ(f.wifiHyperLinkLabel->y(),
                  f.wifiInfoWidget->height() - f.wifiHyperLinkLabel->height() - 6);
        // The icon's place comes from the height of the link, not from its own height.
        EXPECT_EQ(f.wifiQuestionLogoLabel_2->y(),
                  f.widget_11->height() - f.wifiHyperLinkLabel_2->height() - 10);
    };
    checkLayout();
    // Kept to show at the end that going back to Chinese restores the same width, with nothing
    // left over from the German layout.
    const int chineseWidth = p.form.notloginBtn->width();
    QTranslator german;
    // The path is relative, so the test has to run from a directory that holds `translations`. The
    // German checks below mean nothing without the file, hence the hard stop.
    ASSERT_TRUE(german.load(QStringLiteral("translations/morvane_German.qm")));
    // This acts on the whole application, not just on this page, so it has to be removed before
    // the last Chinese checks.
    QCoreApplication::installTranslator(&german);
    // The second round starts from widgets already fitted to German, so a layout that adds to its
    // own earlier result would drift and fail here.
    for (int round = 0; round < 2; ++round) {
        p.page->refreshLanguage();
        EXPECT_EQ(p.form.cablewordLabel->text(), QStringLiteral("Kabel"));
        EXPECT_EQ(p.form.label_9->text(), QStringLiteral("PC:"));
        // The network's name is data and stays as it was answered; the fallback word for a wired
        // connection is translated.
        EXPECT_EQ(p.form.networkNameTxtLabel->text(), QStringLiteral("HomeNet"));
        EXPECT_NE(p.form.notloginBtn->width(), chineseWidth);
        checkLayout();
    }
    // The word for Ethernet follows the language.
    p.answerWifiName(QString());
    const QString germanEthernet = p.form.networkNameTxtLabel->text();
    EXPECT_FALSE(germanEthernet.isEmpty());
    EXPECT_NE(germanEthernet, QStringLiteral("以太网"));
    QCoreApplication::removeTranslator(&german);
    p.page->refreshLanguage();
    EXPECT_EQ(p.form.networkNameTxtLabel->text(), QStringLiteral("以太网"));
    // The one extra lookup belongs to the empty answer above. The language switches made none,
    // although the last one had to translate the fallback word again.
    EXPECT_EQ(p.ethernetAsked.size(), asked + 1);
    EXPECT_EQ(p.form.notloginBtn->width(), chineseWidth);
    checkLayout();
}

// Drives the page without waiting: timer ticks and clicks are raised by hand, and no event loop
// runs in between, so real ticks cannot slip into the counted ones.
TEST_F(MainPageTest, WaitingDotsCycleAndConnectTypeSwitches) {
    Page p;
    EXPECT_TRUE(p.page->waitingTimer()->isActive());
    EXPECT_EQ(p.page->waitingTimer()->interval(), 1000);
    QStringList texts;
    for (int tick = 0; tick < 5; ++tick) {
        // QTimer::timeout is a private signal that outside code cannot emit directly, so it is
        // called by name through the meta-object. Sender and receiver share a thread, so the label
        // has its new text when the call returns.
        QMetaObject::invokeMethod(p.page->waitingTimer(), "timeout");
        texts << p.form.label_2->text();
    }
    // The cycle has four states, one, two, three and no dots; the fifth tick shows that it starts
    // over.
    EXPECT_EQ(texts, (QStringList{"等待连接. ", "等待连接. . ", "等待连接. . . ", "等待连接",
                                  "等待连接. "}));

    EXPECT_EQ(p.form.stackedWidget->currentIndex(), 0);
    // Raises the signal without a mouse event, so this covers the page's reaction and not the
    // widget's hit testing. Index 0 is the Wi-Fi page, index 1 the cable page.
    emit p.form.cableBtnWidget->clicked();
    EXPECT_EQ(p.form.stackedWidget->currentIndex(), 1);
    // The gradient marks the chosen button, so choosing one has to take it away from the other.
    EXPECT_TRUE(p.form.cableBtnWidget->styleSheet().contains(QLatin1String("qlineargradient")));
    EXPECT_FALSE(p.form.wifiBtnWidget->styleSheet().contains(QLatin1String("qlineargradient")));
    emit p.form.wifiBtnWidget->clicked();
    EXPECT_EQ(p.form.stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(p.form.wifiBtnWidget->styleSheet().contains(QLatin1String("qlineargradient")));
}

// The first-cast hint: shown with its 500 ms animation (1, 2, 3, 0 groups
// of ".  "), hidden with the animation stopped.
TEST_F(MainPageTest, FirstCastHintShowsAnimatesAndGoes) {
    Page p;
    EXPECT_FALSE(p.form.waittingLabel->isVisibleTo(&p.window));
    EXPECT_FALSE(p.page->firstCastTimer()->isActive());
    // Starting does two things that the checks below separate: it reveals the label and it starts
    // the timer, which was idle until now.
    p.page->startFirstCastHint();
    EXPECT_TRUE(p.form.waittingLabel->isVisibleTo(&p.window));
    EXPECT_TRUE(p.page->firstCastTimer()->isActive());
    EXPECT_EQ(p.page->firstCastTimer()->interval(), 500);
    QStringList texts;
    for (int tick = 0; tick < 5; ++tick) {
        QMetaObject::invokeMethod(p.page->firstCastTimer(), "timeout");
        texts << p.form.waittingLabel->text();
    }
    const QString hint = QStringLiteral("首次投屏可能较慢，请耐心等待");
    // The spaces after each dot are part of the text. The first tick already shows one group, and
    // the fourth leaves the bare hint.
    EXPECT_EQ(texts,
              (QStringList{hint + ".  ", hint + ".  .  ", hint + ".  .  .  ", hint, hint + ".  "}));
    p.page->stopFirstCastHint();
    EXPECT_FALSE(p.form.waittingLabel->isVisibleTo(&p.window));
    EXPECT_FALSE(p.page->firstCastTimer()->isActive());
}

// The bar's value runs one step behind its text: after 100 steps the text says 100% while the
// value is 99. Further steps bring the value to 100, and neither goes beyond that.
TEST_F(MainPageTest, ProgressCountsToOneHundredAndStays) {
    Page p;
    for (int step = 0; step < 100; ++step) {
        p.page->progressStep();
    }
    EXPECT_EQ(p.form.progressBar->value(), 99);
    EXPECT_EQ(p.form.progressBar->format(), QStringLiteral("100%"));
    p.page->progressStep();
    p.page->progressStep();
    EXPECT_EQ(p.form.progressBar->value(), 100);
    EXPECT_EQ(p.form.progressBar->format(), QStringLiteral("100%"));
    // Clears the step counter together with the bar, so the next run counts from 0 and not from
    // where the last one ended.
    p.page->resetProgress();
    EXPECT_EQ(p.form.progressBar->value(), 0);
    EXPECT_EQ(p.page->progressCounter(), 0);
}

// Six clickable parts lead to four signals: two each for support and help, one each for about and
// the local file. The exact totals also catch a click that is reported twice or through the wrong
// signal.
TEST_F(MainPageTest, ClickablePartsAreReported) {
    Page p;
    int support = 0;
    int help = 0;
    int about = 0;
    int media = 0;
    // The lambdas refer to the local counters, so the page must not emit once this body has ended;
    // the connections go away with the page.
    QObject::connect(p.page.get(), &shell::MainPage::supportRequested, [&] { ++support; });
    QObject::connect(p.page.get(), &shell::MainPage::helpRequested, [&] { ++help; });
    QObject::connect(p.page.get(), &shell::MainPage::aboutRequested, [&] { ++about; });
    QObject::connect(p.page.get(), &shell::MainPage::openLocalFileRequested, [&] { ++media; });
    emit p.form.pcLogo->clicked();
    emit p.form.techSupLabel->clicked();
    emit p.form.wifiHyperLinkLabel->clicked();
    emit p.form.wifiHyperLinkLabel_2->clicked();
    emit p.form.downloadLogoLabel->clicked();
    emit p.form.browseLocalFileWidget->clicked();
    EXPECT_EQ(support, 2);
    EXPECT_EQ(help, 2);
    EXPECT_EQ(about, 1);
    EXPECT_EQ(media, 1);
}

TEST(TextLayoutTest, CaptionValueSplitsAfterTheFirstColon) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The rows cover the rules of the split: a full-width or an ASCII colon ends the caption, a
    // later colon stays in the value, the space after the colon goes to the value, and a text
    // without a colon gets no markup. In the last row both parts are escaped, so `<` and `&` show
    // as characters.
    const Case cases[] = {
        {"安卓：打开：应用",
         "<span style='font-weight:700; color:#111111;'>安卓：</span><span "
         "style='color:#666666;'>打开：应用</span>"},
        {"Android: open",
         "<span style='font-weight:700; color:#111111;'>Android:</span><span "
         "style='color:#666666;'> open</span>"},
        {"no colon here", "no colon here"},
        {"a<b: c&d",
         "<span style='font-weight:700; color:#111111;'>a&lt;b:</span><span "
         "style='color:#666666;'> c&amp;d</span>"},
    };
    for (const Case& c : cases) {
        // The full-width colon takes several bytes in these literals, so both sides are decoded as
        // UTF-8 before they are compared.
        EXPECT_EQ(shell::formatCaptionValue(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST(TextLayoutTest, FitsWidgetsToTheirText) {
    // A plain TEST has no fixture to do this, and the labels below need the application.
    testApp();
    QLabel line(QStringLiteral("Waiting"));
    line.resize(5, 40);
    const QFontMetrics metrics(line.font());
    shell::fitWidgetToText(&line, 20, 0, false);
    // The new width is the margin of 20, the measured text and 3 more pixels, whatever the old
    // width was: a text 45 wide gives 68. With false as the last argument the height stays at 40.
    EXPECT_EQ(line.width(), 20 + metrics.boundingRect(QStringLiteral("Waiting")).width() + 3);
    EXPECT_EQ(line.height(), 40);

    // A word-wrapping label of width 0 is measured in a 10000-pixel box, so
    // its text stays on one line.
    QLabel wrapped(QStringLiteral("a few words that would wrap"));
    wrapped.setWordWrap(true);
    wrapped.resize(0, 0);
    shell::fitWidgetToText(&wrapped, 0, 0, true);
    const QRect box = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextWordWrap,
                                           QStringLiteral("a few words that would wrap"));
    // With true the height is fitted as well, to the measured box; the 3 extra pixels go to the
    // width alone.
    EXPECT_EQ(wrapped.size(), QSize(box.width() + 3, box.height()));

    // Without a text to measure the call changes nothing: an empty label, a null pointer and a
    // widget that has no text are all accepted. The odd size 33 x 44 makes any resize show up.
    QLabel empty;
    empty.resize(33, 44);
    shell::fitWidgetToText(&empty, 10, 10, true);
    shell::fitWidgetToText(nullptr, 10, 10, true);
    QWidget noText;
    noText.resize(33, 44);
    shell::fitWidgetToText(&noText, 10, 10, true);
    EXPECT_EQ(empty.size(), QSize(33, 44));
    EXPECT_EQ(noText.size(), QSize(33, 44));
}

}  // namespace
