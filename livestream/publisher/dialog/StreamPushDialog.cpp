/*
 * Builds the modal form in which RTMP push presets are edited and a push is confirmed. The
 * constructor loads the presets into presets_, shows them as chips and copies the selected one
 * into the fields. Saving and deleting edit a copy of the list, which commitPresets writes to the
 * store before it replaces presets_. selectedPresetId_ links the chips, the fields and the save
 * button; when empty, a new preset is being typed. The window height follows the number of chip
 * lines, so rebuilding the chips also refits a visible dialog.
 */
#include "livestream/publisher/dialog/StreamPushDialog.h"

#include <algorithm>
#include <numeric>

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtGui/QColor>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "livestream/publisher/SecretWipe.h"
#include "livestream/publisher/dialog/FlowLayout.h"
#include "livestream/publisher/endpoints/StoredPresets.h"
#include "livestream/publisher/endpoints/StreamEndpointStore.h"

// The streaming pictures (":/streaming/...") live in this library's own
// resource bundle; a static library must register it by name.
static void initStreamingResources() {
    // The macro declares the bundle's init function where it is used, so it has to expand outside
    // any namespace; that is why this helper stands above livestream.
    Q_INIT_RESOURCE(streaming);
}

namespace livestream {

namespace {

// Lookup context of the texts passed through text(). A translation filed under another context is
// not found, and the source text is shown instead.
const char kContext[] = "TeskarTextDef";

QString text(const char* source) {
    return QCoreApplication::translate(kContext, source);
}

constexpr int kDialogWidth = 480;
constexpr int kChipWidth = 90;
// What remains of a chip for its label: 90 less the style sheet's 13 pixels of padding and 1 of
// border on each side, 90 - 26 - 2 = 62. Change it together with kChipWidth or the chip padding.
constexpr int kChipTextWidth = 62;
// Least height of the chip area. fitToContent counts only what exceeds it as extra window height.
constexpr int kScrollBaseHeight = 34;

// Rows of the field grid: name, server, the server's hint, key, the key's
// hint.
constexpr int kServerHintRow = 2;
constexpr int kKeyRow = 3;
constexpr int kKeyHintRow = 4;

const char kExampleServer[] = "rtmp://live.example.com/app";
const char kExampleSecureServer[] = "rtmps://live.example.com/app";

const char kShowKeyIcon[] = ":/streaming/stream_key_show.svg";
const char kHideKeyIcon[] = ":/streaming/stream_key_hide.svg";

// The selectors match object names and dynamic properties set in the code below, so a renamed
// object loses its look without an error. Rules on a property such as selected, error or focused
// are not re-evaluated when the property changes; repolish does that.
const char kDialogStyle[] = R"(
QWidget#streamPushPanel { background: #1e2126; border: 1px solid #2d3036;
  border-top-left-radius: 4px; border-top-right-radius: 4px;
  border-bottom-left-radius: 12px; border-bottom-right-radius: 12px; }
QWidget#streamTitleBar { background: #16181c; border-top-left-radius: 4px;
  border-top-right-radius: 4px; }
QWidget#streamContent { background: #1e2126; }
QLabel { color: #c9ced8; font-size: 12px; }
QLabel#streamTitle { color: #f1f3f6; font-size: 14px; font-weight: 600; }
QLabel#streamTitleIcon { color: #cbd1d9; font-size: 16px; }
QLabel#streamPresetTitle { color: #c6cbd4; font-size: 12px; }
QLabel#streamPresetIcon { color: #bfc5ce; font-size: 12px; }
QLabel#streamPresetCount { color: #bbc1cb; background: #252a32; border-radius: 11px;
  padding: 2px 8px; min-height: 18px; }
QLabel#streamFieldLabel { color: #aeb5c0; min-width: 60px; }
QLabel#streamHint { color: #7f8794; font-size: 12px; }
QLabel#streamFieldHint { color: #7f8794; font-size: 11px; }
QLabel#streamHintIcon { color: #34d17b; font-size: 16px; font-weight: 700; }
QLabel#streamStatusMessage { color: #44d88a; font-size: 12px; }
QLabel#streamStatusMessage[error="true"] { color: #ff8383; }
QFrame#streamRule { color: #2d3036; background: #2d3036; border: none; }
QWidget#streamPresetCard { background: #16181c; border: 1px solid #30343b; border-radius: 12px; }
QWidget#streamChipContainer, QWidget#streamFlowHost, QScrollArea#streamPresetScroll,
QScrollArea#streamPresetScroll > QWidget { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 7px; margin: 0; }
QScrollBar::handle:vertical { background: #3b414b; border-radius: 3px; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
QLineEdit { color: #edf0f5; background: #0d0f12; border: 1px solid #343943; border-radius: 7px;
  padding: 0 10px; selection-background-color: #1a73e8; }
QLineEdit:hover { border-color: #454c58; }
QLineEdit:focus { border-color: #1a73e8; }
QFrame#streamKeyEditor { background: #0d0f12; border: 1px solid #343943; border-radius: 7px; }
QFrame#streamKeyEditor:hover { border-color: #454c58; }
QFrame#streamKeyEditor[focused="true"] { border-color: #1a73e8; }
QFrame#streamKeyEditor QLineEdit, QFrame#streamKeyEditor QLineEdit:hover,
QFrame#streamKeyEditor QLineEdit:focus { border: none; background: transparent; padding: 0 9px; }
QPushButton { color: #c5cbd4; background: #2a3039; border: 1px solid #414854; border-radius: 7px;
  padding: 0 13px; font-weight: 500; }
QPushButton:hover { color: #f2f4f7; background: #343b46; }
QPushButton:pressed { background: #232933; }
QPushButton#streamCloseButton { color: #818895; background: transparent; border: none;
  border-radius: 7px; font-size: 25px; font-weight: 300; padding: 0; }
QPushButton#streamCloseButton:hover { color: #f2f3f5; background: #2a2e35; }
QPushButton#keyVisibilityButton { min-width: 30px; max-width: 30px; min-height: 26px;
  max-height: 26px; background: transparent; border: none; border-radius: 7px; padding: 0; }
QPushButton#keyVisibilityButton:hover { background: #252a32; }
QPushButton#keyVisibilityButton:pressed, QPushButton#keyVisibilityButton:checked {
  background: #202630; }
QPushButton[presetChip="true"] { min-height: 24px; max-height: 24px; padding: 0 13px;
  color: #cfd4dc; background: #252a32; border: 1px solid #3b424e; border-radius: 13px;
  font-size: 11px; text-align: center; outline: none; }
QPushButton[presetChip="true"]:hover { background: #303641; }
QPushButton[presetChip="true"][selected="true"] { color: #eff6ff; background: #1e3a5f;
  border-color: #1a73e8; }
QPushButton[newPreset="true"] { color: #e1e5eb; font-weight: 600; }
QPushButton#streamCancelButton { background: transparent; border-color: #3b414a; }
QPushButton#streamSaveButton { background: #2d3440; border-color: #46505f; }
QPushButton#streamPushButton { color: white; background: #1f72df; border-color: #1f72df;
  font-weight: 600; }
QPushButton#streamPushButton:hover { background: #2d82ef; }
QMenu { color: #e7eaf0; background: #1b1e23; border: 1px solid #343944; padding: 6px;
  border-radius: 7px; }
QMenu::item { padding: 7px 24px; border-radius: 5px; }
QMenu::item:selected { background: #343b46; }
)";

// The confirmation dialog also inherits the sheet of the dialog it is opened from; where both have
// a rule for the same thing, this one wins because it is set on the nearer widget.
const char kConfirmationStyle[] = R"(
QDialog#streamDeleteConfirmation { background: transparent; }
QWidget#deleteConfirmPanel { background: #1e2126; border: 1px solid #353a43; border-radius: 11px; }
QWidget#deleteConfirmTitleBar { background: #16181c; border-top-left-radius: 11px;
  border-top-right-radius: 11px; }
QWidget#deleteConfirmBody { background: #1e2126; border-bottom-left-radius: 11px;
  border-bottom-right-radius: 11px; }
QLabel#deleteConfirmTitle { color: #f0f2f5; font-size: 13px; font-weight: 600; }
QLabel#deleteConfirmMessage { color: #d9dde4; font-size: 13px; }
QLabel#deleteConfirmQuestionIcon { color: white; background: #2678df; border-radius: 14px;
  font-size: 17px; font-weight: 600; }
QFrame#streamRule { color: #2d3036; background: #2d3036; border: none; }
QPushButton { color: #dce1e8; background: #2b323d; border: 1px solid #46505e; border-radius: 7px;
  padding: 0 14px; }
QPushButton:hover { background: #37414e; }
QPushButton#deleteConfirmDeleteButton { color: white; background: #c64b55; border-color: #c64b55; }
QPushButton#deleteConfirmDeleteButton:hover { background: #d65a64; }
QPushButton#deleteConfirmCloseButton { min-width: 30px; max-width: 30px; min-height: 30px;
  max-height: 30px; color: #858d99; background: transparent; border: none; border-radius: 6px;
  font-size: 21px; font-weight: 300; padding: 0; }
QPushButton#deleteConfirmCloseButton:hover { color: #f2f3f5; background: #2a2e35; }
)";

QFrame* makeRule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setObjectName(QStringLiteral("streamRule"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    return rule;
}

// The attribute has the background painted through the style, which is where the sheet's
// background, border and radius for this object name come from.
QWidget* styledWidget(const QString& name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setAttribute(Qt::WA_StyledBackground, true);
    return widget;
}

QLabel* namedLabel(const QString& name, const QString& content, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setObjectName(name);
    return label;
}

// A widget holds one graphics effect and owns it, so a second call would replace the first shadow.
// The shadow falls 8 pixels down and is drawn in the transparent margin around the panel; alpha
// runs from 0 to 255.
void shadow(QWidget* widget, int alpha) {
    auto* effect = new QGraphicsDropShadowEffect(widget);
    effect->setBlurRadius(24);
    effect->setOffset(0, 8);
    effect->setColor(QColor(0, 0, 0, alpha));
    widget->setGraphicsEffect(effect);
}

// Makes the style sheet look at the widget's dynamic properties again. Call it after setProperty
// on a property that a selector tests, or the old look stays.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// The row's buttons share its width by their stretch, but none gets less
// than its whole word needs (with the style sheet's padding and weight).
void keepWordWhole(QPushButton* button, int least) {
    // Polishing first makes sizeHint() measure with the sheet's font and padding. With a least
    // width of 72 and a hint of 95 the button gets 95.
    button->ensurePolished();
    button->setMinimumWidth(std::max(least, button->sizeHint().width()));
}

const QRegularExpression& whitespacePattern() {
    // Compiled on the first call and kept, so repeated validation does not build the expression
    // again. It matches a single whitespace character anywhere.
    static const QRegularExpression pattern(QStringLiteral("\\s"));
    return pattern;
}

}  // namespace

// Size in the ratio 4:3 from the fixed width: 480 * 3 / 4 = 360. The multiplication comes before
// the division, so nothing is lost to integer rounding here. The height is only a lower bound,
// which fitToContent may raise.
QSize pushDialogBaseGeometry() {
    static const QSize base = [] {
        const int width = kDialogWidth;
        const int divisor = std::gcd(4, 3);
        return QSize(width, width * (3 / divisor) / (4 / divisor));
    }();
    return base;
}

StreamPushDialog::StreamPushDialog(QWidget* parent) : QDialog(parent) {
    // Needed before buildUi, which loads the key button's icon from the bundle.
    initStreamingResources();
    setWindowTitle(text("推流设置"));
    setModal(true);
    setObjectName(QStringLiteral("streamPushDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    // rebuildPresetChips derives the room for the chips from width(), so the width has to be set
    // before the first rebuild.
    resize(pushDialogBaseGeometry());
    buildUi();
    QString error;
    // When loading fails, the keys in presets_ are wiped and no selection is kept, so the form
    // opens for a new preset.
    if (!loadStreamPushPresets(&presets_, &selectedPresetId_, &error)) {
        wipeKeys(presets_);
        selectedPresetId_.clear();
    }
    rebuildPresetChips();
    if (!selectedPresetId_.isEmpty()) {
        selectPreset(selectedPresetId_);
    } else {
        startNewPreset();
    }
    // Shown after the fields are filled, because selectPreset and startNewPreset both clear the
    // status line. The test is on the text and not on the load result, so a message that comes
    // with a successful load appears too.
    if (!error.isEmpty()) {
        showStatus(error, true);
    }
    // The rebuilds above do not fit the window while it is hidden, so the first fit is done here.
    fitToContent();
}

// The child widgets can still be used here: Qt deletes them in the base class destructor, after
// this body has run.
StreamPushDialog::~StreamPushDialog() {
    if (keyEdit_ != nullptr) {
        QString key = keyEdit_->text();
        wipeString(key);
        keyEdit_->clear();
    }
    wipeKeys(presets_);
}

// The loop runs over a non-const list, which detaches it from other lists sharing its data. The
// entries touched are therefore this list's own, a fact commitPresets relies on.
void StreamPushDialog::wipeKeys(QList<StreamPushPreset>& presets) {
    for (StreamPushPreset& preset : presets) {
        preset.wipeKey();
    }
}

// Reads the field and not the stored preset, so edits that were never saved count as well. It is
// trimmed the same way as in validateFields, so the value returned is the one that was checked.
QString StreamPushDialog::serverUrl() const {
    return serverEdit_->text().trimmed();
}

// May be empty: validateFields sets no condition on the key.
QString StreamPushDialog::streamKey() const {
    return keyEdit_->text().trimmed();
}

// Puts a caption in column 0 and a line edit in column 1 of the row. Long captions wrap between 76
// and 96 pixels. For kKeyRow only the caption is added and the result is null, because buildUi
// fills that cell with a frame holding the field and its show button.
QLineEdit* StreamPushDialog::addFieldRow(QGridLayout* grid, int row, const QString& label) {
    QLabel* caption = namedLabel(QStringLiteral("streamFieldLabel"), label, this);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->setWordWrap(true);
    caption->setMinimumWidth(76);
    caption->setMaximumWidth(96);
    grid->addWidget(caption, row, 0);
    if (row == kKeyRow) {
        return nullptr;
    }
    auto* edit = new QLineEdit(this);
    edit->setFixedHeight(28);
    edit->setClearButtonEnabled(true);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Creates the widgets the other methods reach through members, so it runs once, before any of
// them. Widgets made without a parent are adopted when a layout or the scroll area takes them.
void StreamPushDialog::buildUi() {
    auto* outer = new QVBoxLayout(this);
    // The window itself is translucent; this margin leaves room around the panel for its shadow.
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(0);
    QWidget* panel = styledWidget(QStringLiteral("streamPushPanel"), this);
    shadow(panel, 150);
    outer->addWidget(panel);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    titleBar_ = styledWidget(QStringLiteral("streamTitleBar"), panel);
    titleBar_->setFixedHeight(44);
    auto* titleLayout = new QHBoxLayout(titleBar_);
    titleLayout->setContentsMargins(18, 0, 12, 0);
    titleLayout->setSpacing(8);
    QLabel* titleIcon =
        namedLabel(QStringLiteral("streamTitleIcon"), QStringLiteral("⚙"), titleBar_);
    titleIcon->setAccessibleName(text("推流设置"));
    titleLayout->addWidget(titleIcon);
    titleLayout->addWidget(namedLabel(QStringLiteral("streamTitle"), text("推流设置"), titleBar_));
    titleLayout->addStretch();
    auto* closeButton = new QPushButton(QStringLiteral("×"), titleBar_);
    closeButton->setObjectName(QStringLiteral("streamCloseButton"));
    closeButton->setToolTip(text("关闭"));
    closeButton->setAccessibleName(text("关闭"));
    closeButton->setFixedSize(30, 30);
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    titleLayout->addWidget(closeButton);
    panelLayout->addWidget(titleBar_);
    panelLayout->addWidget(makeRule(panel));

    QWidget* content = styledWidget(QStringLiteral("streamContent"), panel);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(18, 10, 18, 10);
    contentLayout->setSpacing(8);
    panelLayout->addWidget(content);

    QWidget* card = styledWidget(QStringLiteral("streamPresetCard"), content);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 8, 12, 8);
    cardLayout->setSpacing(4);
    auto* header = new QHBoxLayout();
    header->setSpacing(6);
    header->addWidget(namedLabel(QStringLiteral("streamPresetIcon"), QStringLiteral("▣"), card));
    header->addWidget(namedLabel(QStringLiteral("streamPresetTitle"), text("自定义预设"), card));
    header->addStretch();
    presetCount_ = namedLabel(QStringLiteral("streamPresetCount"), QString(), card);
    header->addWidget(presetCount_, 0, Qt::AlignVCenter);
    cardLayout->addLayout(header);

    presetScroll_ = new QScrollArea(card);
    presetScroll_->setObjectName(QStringLiteral("streamPresetScroll"));
    presetScroll_->setWidgetResizable(true);
    presetScroll_->setFrameShape(QFrame::NoFrame);
    presetScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No scroll bars, as rebuildPresetChips sets the area's height to hold all chip lines.
    presetScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    presetScroll_->setFixedHeight(kScrollBaseHeight);
    chipContainer_ = new QWidget();
    chipContainer_->setObjectName(QStringLiteral("streamChipContainer"));
    chipContainerLayout_ = new QVBoxLayout(chipContainer_);
    // The top and bottom margins of 3 are the 6 pixels that rebuildPresetChips adds to the height
    // of the chips.
    chipContainerLayout_->setContentsMargins(0, 3, 2, 3);
    chipContainerLayout_->setSpacing(0);
    presetScroll_->setWidget(chipContainer_);
    cardLayout->addWidget(presetScroll_);
    cardLayout->addWidget(makeRule(card));

    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(1, 1);
    nameEdit_ = addFieldRow(grid, 0, text("平台名称"));
    serverEdit_ = addFieldRow(grid, 1, text("服务器"));
    // The null result is dropped on purpose; the key editor is put into this row further down.
    addFieldRow(grid, kKeyRow, text("推流码"));
    keyEditor_ = new QFrame(card);
    keyEditor_->setObjectName(QStringLiteral("streamKeyEditor"));
    keyEditor_->setAttribute(Qt::WA_StyledBackground, true);
    keyEditor_->setProperty("focused", false);
    keyEditor_->setFixedHeight(28);
    auto* keyLayout = new QHBoxLayout(keyEditor_);
    keyLayout->setContentsMargins(1, 1, 1, 1);
    keyLayout->setSpacing(0);
    keyEdit_ = new QLineEdit(keyEditor_);
    keyEdit_->setObjectName(QStringLiteral("streamKeyEdit"));
    keyEdit_->setEchoMode(QLineEdit::Password);
    keyEdit_->setAccessibleName(text("推流码"));
    // The visible border belongs to the surrounding frame, which never has the focus itself.
    // Watching the field and the button lets eventFilter pass their focus on to the frame.
    keyEdit_->installEventFilter(this);
    keyLayout->addWidget(keyEdit_, 1);
    keyVisibilityButton_ = new QPushButton(keyEditor_);
    keyVisibilityButton_->setObjectName(QStringLiteral("keyVisibilityButton"));
    keyVisibilityButton_->setCheckable(true);
    keyVisibilityButton_->setDefault(false);
    keyVisibilityButton_->setAutoDefault(false);
    keyVisibilityButton_->setFixedSize(30, 26);
    keyVisibilityButton_->setIcon(QIcon(QString::fromLatin1(kShowKeyIcon)));
    keyVisibilityButton_->setIconSize(QSize(14, 14));
    keyVisibilityButton_->setToolTip(text("显示推流密钥"));
    keyVisibilityButton_->setAccessibleName(text("显示推流密钥"));
    keyVisibilityButton_->setCursor(Qt::PointingHandCursor);
    keyVisibilityButton_->installEventFilter(this);
    keyLayout->addWidget(keyVisibilityButton_);
    grid->addWidget(keyEditor_, kKeyRow, 1);
    // The longer explanations of the server and key fields stand whole,
    // wrapped, under their fields (a field's placeholder is cut to its
    // width).
    const auto addFieldHint = [this, grid](int row, const QString& hint) {
        QLabel* label = namedLabel(QStringLiteral("streamFieldHint"), hint, this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        grid->addWidget(label, row, 1);
        return label;
    };
    // One example address a line: an address is not broken at its slashes,
    // and in a right-to-left language the two do not run into each other.
    addFieldHint(kServerHintRow, text("例如：") + QLatin1String(kExampleServer) +
                                     QLatin1Char('\n') + text(" 或 ").trimmed() + QLatin1Char(' ') +
                                     QLatin1String(kExampleSecureServer));
    addFieldHint(kKeyHintRow, text("由直播平台提供；若服务器地址已包含完整发布路径，可留空。"));
    cardLayout->addLayout(grid);

    QWidget* statusHost = new QWidget(card);
    statusHost->setObjectName(QStringLiteral("streamStatusHost"));
    statusHost->setMinimumHeight(28);
    auto* statusLayout = new QHBoxLayout(statusHost);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(0);
    // The hint and the status message share this place. showStatus and clearValidationError show
    // one and hide the other, and the host's minimum height keeps the row from collapsing.
    hintArea_ = new QWidget(statusHost);
    auto* hintLayout = new QHBoxLayout(hintArea_);
    hintLayout->setContentsMargins(0, 0, 0, 0);
    hintLayout->setSpacing(6);
    QLabel* hintIcon = namedLabel(QStringLiteral("streamHintIcon"), QStringLiteral("✓"), hintArea_);
    hintLayout->addWidget(hintIcon, 0, Qt::AlignTop);
    QLabel* hint = namedLabel(QStringLiteral("streamHint"),
                              text("预设保存在本机，可随时更新或删除"), hintArea_);
    hint->setWordWrap(true);
    hintLayout->addWidget(hint, 1);
    statusLayout->addWidget(hintArea_, 1);
    statusLabel_ = namedLabel(QStringLiteral("streamStatusMessage"), QString(), statusHost);
    statusLabel_->setWordWrap(true);
    statusLabel_->hide();
    statusLayout->addWidget(statusLabel_, 1);
    cardLayout->addWidget(statusHost);
    contentLayout->addWidget(card, 1);
    contentLayout->addWidget(makeRule(content));

    nameEdit_->setPlaceholderText(text("输入便于识别的预设名称"));
    serverEdit_->setPlaceholderText(QLatin1String(kExampleServer));

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    auto* cancelButton = new QPushButton(text("取消"), content);
    cancelButton->setObjectName(QStringLiteral("streamCancelButton"));
    cancelButton->setMinimumWidth(72);
    // Created without a text: updateSaveButtonText chooses it once a preset is selected or a new
    // one is started.
    saveButton_ = new QPushButton(content);
    saveButton_->setObjectName(QStringLiteral("streamSaveButton"));
    saveButton_->setMinimumWidth(108);
    pushButton_ = new QPushButton(text("推流"), content);
    pushButton_->setObjectName(QStringLiteral("streamPushButton"));
    pushButton_->setMinimumWidth(72);
    for (QPushButton* button : {cancelButton, saveButton_, pushButton_}) {
        button->setFixedHeight(32);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
        // then press one. With this off, Enter neither cancels, saves nor starts the push.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    buttons->addWidget(cancelButton, 1);
    buttons->addWidget(saveButton_, 2);
    buttons->addWidget(pushButton_, 1);
    contentLayout->addLayout(buttons);

    setStyleSheet(QString::fromUtf8(kDialogStyle));
    // Comes after setStyleSheet, since the width needed depends on the sheet's padding and font
    // weight. The save button is handled in updateSaveButtonText, where its text changes.
    keepWordWhole(cancelButton, 72);
    keepWordWhole(pushButton_, 72);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton_, &QPushButton::clicked, this, &StreamPushDialog::savePreset);
    connect(pushButton_, &QPushButton::clicked, this, &StreamPushDialog::accept);
    connect(keyVisibilityButton_, &QPushButton::clicked, this,
            &StreamPushDialog::toggleStreamKeyVisibility);
    // textChanged also fires for setText and clear, not just for typing. A message shown before
    // the fields are filled would therefore vanish, so callers fill first and show last.
    for (QLineEdit* edit : {nameEdit_, serverEdit_, keyEdit_}) {
        connect(edit, &QLineEdit::textChanged, this, &StreamPushDialog::clearValidationError);
    }
}

// Recreates the chip row from presets_ and selectedPresetId_; call it after changing either. It
// also sets the height of the chip area and the preset count.
void StreamPushDialog::rebuildPresetChips() {
    while (QLayoutItem* item = chipContainerLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A rebuild can be started by the click of one of these chips. Deleting it at once
            // would destroy the sender, and the lambda holding the id, while its signal is still
            // being delivered; so it is hidden now and deleted from the event loop.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt gave up the layout item, which is separate from its widget and has to be deleted
        // here.
        delete item;
    }
    auto* flow = new FlowLayout(nullptr, 8, 6);
    // Estimated, because the new widgets have no geometry yet: 480 - 90 = 390. The margins around
    // the chips take 82 (10, 18 and 12 on each side, 2 in the container), so the estimate is a
    // little narrower than the real room. Four chips need 4 * 90 + 3 * 8 = 384 and fit on one
    // line; a fifth wraps.
    const int available = std::max(180, width() - 90);

    const auto makeChip = [&](const QString& label, const QString& tip) {
        auto* chip = new QPushButton(chipContainer_);
        chip->setProperty("presetChip", true);
        chip->setFixedWidth(kChipWidth);
        // The presetChip property is set before this, so the sheet's chip rule already applies and
        // the label is measured in the chip's real font. A label wider than kChipTextWidth ends in
        // an ellipsis; the tool tip keeps the full name.
        chip->ensurePolished();
        chip->setText(QFontMetrics(chip->font()).elidedText(label, Qt::ElideRight, kChipTextWidth));
        chip->setToolTip(tip);
        chip->setAccessibleName(tip);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setDefault(false);
        chip->setAutoDefault(false);
        // A click leaves the focus where it was instead of giving it to a chip that the rebuild is
        // about to remove.
        chip->setFocusPolicy(Qt::NoFocus);
        return chip;
    };
    for (const StreamPushPreset& preset : presets_) {
        QPushButton* chip = makeChip(preset.name, preset.name);
        chip->setProperty("selected", preset.id == selectedPresetId_);
        chip->setContextMenuPolicy(Qt::CustomContextMenu);
        // Copied for the lambdas, because the loop's reference points into presets_, which
        // commitPresets replaces.
        const QString id = preset.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { selectPreset(id); });
        connect(chip, &QWidget::customContextMenuRequested, this,
                [this, chip, id](const QPoint& at) {
                    // popup() returns at once, so the menu cannot be a local object. The dialog is
                    // its parent, and it deletes itself when closed.
                    auto* menu = new QMenu(this);
                    menu->setAttribute(Qt::WA_DeleteOnClose, true);
                    QAction* remove = menu->addAction(text("删除预设"));
                    connect(remove, &QAction::triggered, this, [this, id] { deletePreset(id); });
                    menu->popup(chip->mapToGlobal(at));
                });
        repolish(chip);
        flow->addWidget(chip);
    }
    QPushButton* newChip = makeChip(text("+ 新建"), text("+ 新建"));
    newChip->setProperty("newPreset", true);
    connect(newChip, &QPushButton::clicked, this, &StreamPushDialog::startNewPreset);
    repolish(newChip);
    flow->addWidget(newChip);

    QWidget* host = new QWidget(chipContainer_);
    host->setObjectName(QStringLiteral("streamFlowHost"));
    host->setLayout(flow);
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Only measures, with a rectangle of no height, as the result is the height itself. If each
    // chip is 26 high, five chips take two lines, 26 + 6 + 26 = 58, and the scroll area gets 58 +
    // 6 = 64. The host's height is fixed to the result.
    const int height = flow->doLayout(QRect(0, 0, available, 0), true);
    host->setFixedHeight(height);
    presetScroll_->setFixedHeight(std::max(kScrollBaseHeight, height + 6));
    chipContainerLayout_->addWidget(host);
    host->show();
    presetCount_->setText(text("%1 个").arg(presets_.size()));
    // While the dialog is hidden the constructor does the fit at its end.
    if (isVisible()) {
        fitToContent();
    }
}

// Fixes the window to the base width and to the base height plus the chip lines beyond the first.
// With a chip area of 64 the extra is 64 - 34 = 30. A visible window keeps its centre; a hidden
// one is not moved.
void StreamPushDialog::fitToContent() {
    const int extra = std::max(0, presetScroll_->height() - kScrollBaseHeight);
    const bool visible = isVisible();
    // The centre as top-left plus half the size, so that repeated fits do
    // not drift by QRect::center()'s rounding.
    const QPoint centre = frameGeometry().topLeft() +
                          QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2);
    const QSize base = pushDialogBaseGeometry();
    // The base height holds the texts of the language the dialog opened in
    // (wrapped field hints may need more than the base); measured once, less
    // the chip lines beyond the first.
    if (fittedBaseHeight_ == 0) {
        fittedBaseHeight_ = base.height();
        if (QLayout* outer = layout(); outer != nullptr) {
            // Applies pending layout changes first, so the measurement sees the current texts and
            // the chip area's new height.
            outer->activate();
            const int needed = outer->hasHeightForWidth() ? outer->totalHeightForWidth(base.width())
                                                          : outer->totalMinimumSize().height();
            // The measured height includes the chip lines present now, so they are taken off
            // before storing. With needed = 420 and extra = 30 the base becomes 390, and extra is
            // added again below on each fit.
            fittedBaseHeight_ = std::max(fittedBaseHeight_, needed - extra);
        }
    }
    const int fittedHeight = fittedBaseHeight_ + extra;
    setFixedSize(base.width(), fittedHeight);
    if (visible) {
        move(centre - QPoint(width() / 2, height() / 2));
    }
}

// Gives -1 for an unknown id. The selection may be empty, and savePreset and updateSaveButtonText
// check for that themselves.
int StreamPushDialog::indexOfPreset(const QString& id) const {
    for (int i = 0; i < presets_.size(); ++i) {
        if (presets_.at(i).id == id) {
            return i;
        }
    }
    return -1;
}

// Loads a preset into the fields, replacing whatever was typed there. An id that is no longer in
// the list falls back to an empty form. The constructor passes selectedPresetId_ itself as `id`,
// so do not read `id` after startNewPreset, which clears it.
void StreamPushDialog::selectPreset(const QString& id) {
    const int index = indexOfPreset(id);
    if (index < 0) {
        startNewPreset();
        return;
    }
    selectedPresetId_ = id;
    const StreamPushPreset& preset = presets_.at(index);
    nameEdit_->setText(preset.name);
    serverEdit_->setText(preset.server);
    keyEdit_->setText(preset.streamKey);
    // Called explicitly because textChanged does not fire when the new texts equal the old ones.
    clearValidationError();
    updateSaveButtonText();
    rebuildPresetChips();
}

// Empties the selection together with the fields; savePreset takes the empty selection as the sign
// to append instead of update.
void StreamPushDialog::startNewPreset() {
    selectedPresetId_.clear();
    nameEdit_->clear();
    serverEdit_->clear();
    keyEdit_->clear();
    clearValidationError();
    updateSaveButtonText();
    rebuildPresetChips();
    nameEdit_->setFocus();
}

void StreamPushDialog::updateSaveButtonText() {
    // Offers an update only when the selection names a preset in the list, the same condition
    // under which savePreset overwrites an entry.
    saveButton_->setText(indexOfPreset(selectedPresetId_) < 0 || selectedPresetId_.isEmpty()
                             ? text("保存预设")
                             : text("更新预设"));
    // The two texts can differ in width, so the minimum is worked out again after each change.
    keepWordWhole(saveButton_, 108);
}

// Stops at the first rule broken and reports it, translated, through `error`, which may be null.
// The checks run on trimmed text, and the cheap ones come before the address is parsed. The key is
// not checked.
bool StreamPushDialog::validateFields(QString* error) const {
    const QString name = nameEdit_->text().trimmed();
    const QString server = serverEdit_->text().trimmed();
    const char* failure = nullptr;
    if (name.isEmpty()) {
        failure = "请输入平台名称。";
    } else if (name.size() > StreamPushPreset::kMaxNameLength) {
        // The number in this message is a literal and does not follow kMaxNameLength by itself.
        failure = "平台名称不能超过 80 个字符。";
    } else if (server.isEmpty()) {
        failure = "请输入推流服务器地址。";
    } else if (server.size() > StreamPushPreset::kMaxServerLength) {
        failure = "服务器地址过长。";
    } else if (server.contains(whitespacePattern())) {
        // Trimming has already removed blanks at both ends, so this concerns whitespace within the
        // address.
        failure = "服务器地址不能包含空白字符。";
    } else {
        // Strict mode rejects malformed addresses where the default mode would try to repair them.
        // An address with a good scheme but nothing between the slashes has an empty host and
        // fails as well.
        const QUrl url(server, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("rtmp") && scheme != QLatin1String("rtmps"))) {
            failure = "请输入有效的 rtmp:// 或 rtmps:// 地址。";
        }
    }
    if (failure == nullptr) {
        return true;
    }
    if (error != nullptr) {
        *error = text(failure);
    }
    return false;
}

// Shows a message in place of the hint; an empty one brings the hint back. The error property
// selects the red colour and takes effect through repolish.
void StreamPushDialog::showStatus(const QString& message, bool isError) {
    statusLabel_->setProperty("error", isError);
    statusLabel_->setText(message);
    statusLabel_->setVisible(!message.isEmpty());
    hintArea_->setVisible(message.isEmpty());
    repolish(statusLabel_);
}

// Leaves the error property as it was, since showStatus sets it before the label is shown again.
// Success messages are removed by this too.
void StreamPushDialog::clearValidationError() {
    statusLabel_->clear();
    statusLabel_->hide();
    hintArea_->show();
}

// Stores the fields as a new preset or over the selected one. Each refusal leaves the fields and
// presets_ as they are, so the user can correct the input and save again.
void StreamPushDialog::savePreset() {
    QString error;
    if (!validateFields(&error)) {
        showStatus(error, true);
        return;
    }
    const QString name = nameEdit_->text().trimmed();
    for (const StreamPushPreset& preset : presets_) {
        // Names are compared without regard to case, so "Home" and "home" collide. The selected
        // preset is skipped, otherwise it could not be saved under its own name.
        if (preset.id != selectedPresetId_ && preset.name.compare(name, Qt::CaseInsensitive) == 0) {
            showStatus(text("已存在同名预设，请使用其他名称。"), true);
            return;
        }
    }
    // The edits go into a copy, so presets_ still matches the store if writing fails.
    QList<StreamPushPreset> copy = presets_;
    const int selected = selectedPresetId_.isEmpty() ? -1 : indexOfPreset(selectedPresetId_);
    QString key = keyEdit_->text().trimmed();
    QString idToSelect;
    const bool isNew = selected < 0;
    if (isNew) {
        // The limit applies to additions only; with a full list an existing preset can still be
        // updated.
        if (copy.size() >= kMaxStreamPushPresets) {
            wipeString(key);
            showStatus(text("预设数量已达上限，请先删除不再使用的预设。"), true);
            return;
        }
        StreamPushPreset preset;
        preset.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        preset.name = name;
        preset.server = serverEdit_->text().trimmed();
        preset.streamKey = key;
        idToSelect = preset.id;
        copy.append(preset);
    } else {
        StreamPushPreset& preset = copy[selected];
        preset.name = name;
        preset.server = serverEdit_->text().trimmed();
        // An empty field over a key that did not decrypt keeps the stored
        // blob; anything typed replaces it.
        if (!(key.isEmpty() && !preset.undecryptedKeyBlob.isEmpty())) {
            preset.replaceStreamKey(key);
        }
        idToSelect = preset.id;
    }
    // A new preset may still share this buffer, in which case wipeString only releases the local
    // reference and the preset keeps its key.
    wipeString(key);
    // commitPresets has already shown the reason for a failure.
    if (!commitPresets(copy, idToSelect)) {
        return;
    }
    updateSaveButtonText();
    rebuildPresetChips();
    showStatus(isNew ? text("预设已保存。") : text("预设已更新。"), false);
}

// Writes the changed list to the store and only then adopts it, so a failed write leaves presets_
// and the selection untouched. The keys in `changed` are wiped on both paths; callers must not use
// them afterwards.
bool StreamPushDialog::commitPresets(QList<StreamPushPreset>& changed, const QString& idToSelect) {
    QString error;
    if (!saveStreamPushPresets(changed, idToSelect, &error)) {
        wipeKeys(changed);
        showStatus(error, true);
        return false;
    }
    // The old keys are wiped before the assignment drops the list that holds them.
    wipeKeys(presets_);
    presets_ = changed;
    // presets_ shares the list's data at this point. wipeKeys detaches `changed` before touching
    // it, so the entries in presets_ are left alone; wiping before the assignment would adopt
    // wiped keys.
    wipeKeys(changed);
    selectedPresetId_ = idToSelect;
    return true;
}

void StreamPushDialog::deletePreset(const QString& id) {
    const int index = indexOfPreset(id);
    if (index < 0) {
        return;
    }
    const bool wasSelected = id == selectedPresetId_;
    if (!confirmPresetDeletion(this, presets_.at(index).name)) {
        return;
    }
    QList<StreamPushPreset> copy = presets_;
    // Done before removeAt, after which the entry can no longer be reached in this copy.
    copy[index].wipeKey();
    copy.removeAt(index);
    QString idToSelect = selectedPresetId_;
    if (wasSelected) {
        // Moves the selection to the preset that takes the deleted one's place, or to the new last
        // one. With A, B, C, deleting B selects C, deleting C selects B, and deleting the sole
        // preset leaves none.
        if (index < copy.size()) {
            idToSelect = copy.at(index).id;
        } else if (!copy.isEmpty()) {
            idToSelect = copy.last().id;
        } else {
            idToSelect.clear();
        }
    }
    if (!commitPresets(copy, idToSelect)) {
        return;
    }
    rebuildPresetChips();
    // The fields belong to another preset here and are not reloaded, so unsaved edits in them
    // survive.
    if (!wasSelected) {
        updateSaveButtonText();
    } else if (!idToSelect.isEmpty()) {
        selectPreset(idToSelect);
    } else {
        startNewPreset();
    }
    // Comes last because selectPreset and startNewPreset clear the status line.
    showStatus(text("预设已删除。"), false);
}

// Lets the dialog close only with valid fields. With a preset selected, the list is written again
// to record the selection; it is presets_ that is written, so unsaved edits in the fields apply to
// this push and do not reach the store.
void StreamPushDialog::accept() {
    QString error;
    if (!validateFields(&error)) {
        showStatus(error, true);
        return;
    }
    if (!selectedPresetId_.isEmpty()) {
        QString storeError;
        if (!saveStreamPushPresets(presets_, selectedPresetId_, &storeError)) {
            QString message = text("当前配置可继续使用，但无法保存。");
            if (!storeError.isEmpty()) {
                message += QLatin1Char('\n') + storeError;
            }
            // A failed write is reported but does not stop the push, since the address and key are
            // taken from the fields.
            QMessageBox::warning(this, text("推流"), message, QMessageBox::Ok);
        }
    }
    QDialog::accept();
}

void StreamPushDialog::toggleStreamKeyVisibility() {
    // The button is checkable and has already switched when clicked arrives, so this is the new
    // state.
    const bool visible = keyVisibilityButton_->isChecked();
    keyEdit_->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    keyVisibilityButton_->setIcon(
        QIcon(QString::fromLatin1(visible ? kHideKeyIcon : kShowKeyIcon)));
    keyVisibilityButton_->setIconSize(QSize(14, 14));
    const QString tip = visible ? text("隐藏推流密钥") : text("显示推流密钥");
    keyVisibilityButton_->setToolTip(tip);
    keyVisibilityButton_->setAccessibleName(tip);
    keyEdit_->setFocus();
}

// Gives the key frame its focus border while the field or its button has the focus. Moving between
// the two sends a focus-out and then a focus-in, so the border ends up on. The event is only
// observed and goes on to its target.
bool StreamPushDialog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == keyEdit_ || watched == keyVisibilityButton_) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        keyEditor_->setProperty("focused", event->type() == QEvent::FocusIn);
        repolish(keyEditor_);
    }
    return QDialog::eventFilter(watched, event);
}

// The window has no system frame, so a left press within the title bar starts a drag here. The
// bar's rectangle is mapped to dialog coordinates to compare it with the event position.
void StreamPushDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        QRect(titleBar_->mapTo(this, QPoint(0, 0)), titleBar_->size())
            .contains(event->position().toPoint())) {
        dragging_ = true;
        // Distance from the window corner to the pointer, kept constant during the drag. Pressing
        // at (500, 300) with the window at (400, 250) gives (100, 50); moving to (520, 310) puts
        // the window at (420, 260).
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void StreamPushDialog::mouseMoveEvent(QMouseEvent* event) {
    // The button state is checked as well, so a release that never reached this window does not
    // leave it stuck to the pointer.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void StreamPushDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
    }
    QDialog::mouseReleaseEvent(event);
}

// Asks in a nested event loop and returns true only for the delete button; cancel, the close
// button and Esc all give false. The dialog is a local object, so its widgets go with it on
// return. `parent` may be null.
bool confirmPresetDeletion(QWidget* parent, const QString& name) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("streamDeleteConfirmation"));
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setWindowTitle(text("删除预设"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAttribute(Qt::WA_TranslucentBackground, true);
    // Leaves 24 pixels of the parent on each side within limits: a parent 480 wide gives 432, cut
    // to 360, and one 340 wide gives 292, raised to 300.
    dialog.setFixedWidth(parent != nullptr ? std::clamp(parent->width() - 48, 300, 360) : 360);

    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(0);
    QWidget* panel = styledWidget(QStringLiteral("deleteConfirmPanel"), &dialog);
    shadow(panel, 135);
    outer->addWidget(panel);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    QWidget* titleBar = styledWidget(QStringLiteral("deleteConfirmTitleBar"), panel);
    titleBar->setFixedHeight(42);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(16, 0, 10, 0);
    titleLayout->setSpacing(8);
    titleLayout->addWidget(
        namedLabel(QStringLiteral("deleteConfirmTitle"), text("删除预设"), titleBar));
    titleLayout->addStretch();
    auto* closeButton = new QPushButton(QStringLiteral("×"), titleBar);
    closeButton->setObjectName(QStringLiteral("deleteConfirmCloseButton"));
    closeButton->setToolTip(text("关闭"));
    closeButton->setAccessibleName(text("关闭"));
    closeButton->setFixedSize(30, 30);
    closeButton->setAutoDefault(false);
    titleLayout->addWidget(closeButton);
    panelLayout->addWidget(titleBar);
    panelLayout->addWidget(makeRule(panel));

    QWidget* body = styledWidget(QStringLiteral("deleteConfirmBody"), panel);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(18, 16, 18, 16);
    bodyLayout->setSpacing(16);
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    QLabel* icon =
        namedLabel(QStringLiteral("deleteConfirmQuestionIcon"), QStringLiteral("?"), body);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(28, 28);
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* message = namedLabel(QStringLiteral("deleteConfirmMessage"),
                                 text("确定删除预设“%1”吗？").arg(name), body);
    message->setWordWrap(true);
    message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(message, 1);
    bodyLayout->addLayout(row);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch();
    auto* cancel = new QPushButton(text("取消"), body);
    cancel->setObjectName(QStringLiteral("deleteConfirmCancelButton"));
    auto* remove = new QPushButton(text("删除预设"), body);
    remove->setObjectName(QStringLiteral("deleteConfirmDeleteButton"));
    for (QPushButton* button : {cancel, remove}) {
        button->setMinimumSize(82, 34);
        // Keeps Enter from confirming the deletion.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    bodyLayout->addLayout(buttons);
    panelLayout->addWidget(body);

    QObject::connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.setStyleSheet(QString::fromUtf8(kConfirmationStyle));
    // Needs the style sheet in place, as its fonts and padding decide the height, and must precede
    // the centring below, which uses the final size.
    dialog.adjustSize();
    if (parent != nullptr) {
        const QPoint centre = parent->mapToGlobal(parent->rect().center());
        dialog.move(centre - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace livestream
