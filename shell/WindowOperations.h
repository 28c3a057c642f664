#pragma once

class QDialog;
class QWidget;

namespace shell {

// Window operations shared by the main window, the notifications and the
// child windows. GUI thread.

// True when a is w itself or one of w's parent widgets, or a's native window
// is w's native window or one of its transient parents.
bool isWindowRelatedTo(const QWidget* w, const QWidget* a);

// Un-minimises w's window and its transient parents (outermost first), then
// shows, raises and activates w.
void bringWindowToFront(QWidget* w);

// Makes o's window the owner of w's window (its transient parent: the
// window manager keeps w above o and treats them as one group). Both get
// native windows. Nothing for a null w or o.
void attachToOwner(QWidget* w, QWidget* o);

// Moves w so that its centre lies on the centre of o's frame, kept inside the
// available area of the screen under that centre.
void centreOverOwner(QWidget* w, const QWidget* o);

// Delete-on-close, application-modal, sized to its contents, centred over its
// parent, then shown, raised and activated.
void presentModalDialog(QDialog* dialog);

// The widget that becomes the parent of a notice meant for window a.
QWidget* notificationParentFor(QWidget* a);

}  // namespace shell
