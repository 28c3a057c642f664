#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include "livestream/publisher/endpoints/StreamPushPreset.h"

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The push settings dialog: a frameless, modal dialog in which the user
// picks a named preset (chips at the top) or types an endpoint (platform
// name, server address, stream key), saves, updates or deletes presets
// through the endpoint store, and presses the push button. It starts
// nothing: on Accepted the caller reads serverUrl() and streamKey(), then
// destroys the dialog (which wipes every key it holds). The server must be
// an rtmp:// or rtmps:// address (scheme in any case) with a host.
//
// Threads: GUI thread only; lives for one exec().
namespace livestream {

class FlowLayout;

class StreamPushDialog : public QDialog {
    Q_OBJECT

public:
    explicit StreamPushDialog(QWidget* parent = nullptr);
    ~StreamPushDialog() override;
    StreamPushDialog(const StreamPushDialog&) = delete;
    StreamPushDialog& operator=(const StreamPushDialog&) = delete;

    // The server field's text, trimmed.
    QString serverUrl() const;
    // The key field's text, trimmed (the caller wipes its copy).
    QString streamKey() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The push button: validates, records the selected preset, accepts.
    void accept() override;

public slots:
    void toggleStreamKeyVisibility();
    void clearValidationError();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildUi();
    QLineEdit* addFieldRow(QGridLayout* grid, int row, const QString& label);
    void rebuildPresetChips();
    void fitToContent();
    void selectPreset(const QString& id);
    void startNewPreset();
    int indexOfPreset(const QString& id) const;
    void updateSaveButtonText();
    bool validateFields(QString* error) const;
    void showStatus(const QString& text, bool isError);
    void savePreset();
    void deletePreset(const QString& id);
    // Stores `changed` with `idToSelect`; on success it becomes the list and
    // selection (false: the store's text is shown, nothing changes). Wipes
    // the keys of `changed` either way.
    bool commitPresets(QList<StreamPushPreset>& changed, const QString& idToSelect);
    static void wipeKeys(QList<StreamPushPreset>& presets);

    QList<StreamPushPreset> presets_;
    QString selectedPresetId_;

    // Children, owned through the widget tree:
    QWidget* titleBar_ = nullptr;
    QWidget* chipContainer_ = nullptr;
    QVBoxLayout* chipContainerLayout_ = nullptr;
    QLabel* presetCount_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* serverEdit_ = nullptr;
    QFrame* keyEditor_ = nullptr;
    QLineEdit* keyEdit_ = nullptr;
    QPushButton* keyVisibilityButton_ = nullptr;
    QScrollArea* presetScroll_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* pushButton_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QWidget* hintArea_ = nullptr;
    int fittedBaseHeight_ = 0;

    bool dragging_ = false;
    QPoint dragOffset_;
};

// The delete confirmation: true when the user confirms deleting `name`.
bool confirmPresetDeletion(QWidget* parent, const QString& name);

// The dialog's base size, 480 x 360 (4:3 at width 480).
QSize pushDialogBaseGeometry();

}  // namespace livestream
