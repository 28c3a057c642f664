/*
 * Passes the parent on to QLabel and adds nothing else.
 */
#include "ui/panels/RoundAvatarLabel.h"

RoundAvatarLabel::RoundAvatarLabel(QWidget* parent) : QLabel(parent) {
}
