#pragma once

#include <QPixmap>
#include <QString>

#include "account/ManualUpdateCheck.h"
#include "ui/kit/OzraBorderWidget.h"

class QLabel;
class QPushButton;
class ScaledLabel;
class SwitchBgImgBtn;

// The update-check window: the program's logo, name and version and a
// button that asks the update service (ManualUpdateCheck). No newer
// version: "up to date" shows in place of the version for 1000 ms. A newer
// one: once its download address is known, checkUdtStartDownloadingSig
// hands it to the update dialog. Every click sends a new check.
//
// Built once by the main window, hidden; shown by its menu action.
// Threads: GUI thread.
class updatewidget : public OzraBorderWidget {
    Q_OBJECT

public:
    static constexpr int kUpToDateShownMs = 1000;

    explicit updatewidget(QWidget* parent = nullptr);
    ~updatewidget() override;

    ManualUpdateCheck& updateCheck() { return check_; }
    // The last answer's version and change text, and the download address.
    const QString& version() const { return check_.version(); }
    const QString& updateLog() const { return check_.updateLog(); }
    const QString& downloadUrl() const { return check_.downloadUrl(); }

    QPushButton* updateButton() const { return updateBtn_; }
    QLabel* versionLabel() const { return versionLabel_; }
    QLabel* upToDateLabel() const { return upToDateLabel_; }
    SwitchBgImgBtn* closeButton() const { return closeBtn_; }

signals:
    // A newer version exists and downloadUrl() is known.
    void checkUdtStartDownloadingSig();

public slots:
    void onCheckUdt();
    void refreshLanguage();
    void onCloseBtn();

private:
    void showUpToDate();
    void applyTexts();

    ManualUpdateCheck check_;
    QPixmap logo_;
    QWidget* card_;
    QWidget* logoFrame_;
    ScaledLabel* logoLabel_;
    QLabel* titleLabel_;
    QLabel* versionLabel_;
    QLabel* upToDateLabel_;
    QPushButton* updateBtn_;
    SwitchBgImgBtn* closeBtn_;
};
