#pragma once

#include <QPixmap>
#include <QString>

// The picture at `path` scaled to cover a diameter x diameter square and
// clipped to the circle in it, on a transparent background. An unreadable
// path gives a fully transparent picture. GUI thread (QPixmap).
QPixmap makeRoundPixmap(const QString& path, int diameter);
