#pragma once

#include <QString>

class QWidget;

// The questions the push control asks the user, behind one seam so that
// tests can answer them: the push settings dialog (server address and
// stream key), the warning box of a failed push and the stop confirmation.
// The program's prompts open the real boxes (modal, nested event loop);
// tests install a scripted one.
//
// Threads: GUI thread only.
namespace preview {

struct PushEndpointAnswer {
    bool accepted = false;
    QString serverUrl;  // trimmed
    QString streamKey;  // trimmed; a secret: the receiver wipes it
};

class PushPrompts {
public:
    virtual ~PushPrompts() = default;
    virtual PushEndpointAnswer askEndpoint(QWidget* parent) = 0;
    // QMessageBox::warning with the title "推流" (translated) and OK.
    virtual void warn(QWidget* parent, const QString& text) = 0;
    // The dark "停止推流" question; true for OK.
    virtual bool confirmStop(QWidget* parent) = 0;
};

// The installed prompts, else the program's own (MessageBoxPushPrompts).
PushPrompts& pushPrompts();
// Tests: `prompts` for the process (null restores the program's).
void installPushPrompts(PushPrompts* prompts);

// The program's prompts: the push settings dialog (livestream::
// StreamPushDialog) and message boxes. Each is made on the heap and watched,
// so that a parent deleted inside its nested loop (the cast ended meanwhile)
// takes it along without a second deletion; that counts as a refusal.
class MessageBoxPushPrompts : public PushPrompts {
public:
    PushEndpointAnswer askEndpoint(QWidget* parent) override;
    void warn(QWidget* parent, const QString& text) override;
    bool confirmStop(QWidget* parent) override;
};

}  // namespace preview
