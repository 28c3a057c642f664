#pragma once

#include <QPixmap>
#include <QString>

// One of the program's own pictures (a Qt resource whose suffix names its
// format, ":/images/main/pc.png"), read by the handler of that format only.
// A plain QPixmap(path) first asks every image-format plugin whether it
// knows the bytes, which loads all of them (with libraries such as those of
// TIFF, WebP and MNG) at the first picture read; the windows' pictures do not
// need that. A picture that cannot be read gives a null pixmap. GUI thread
// (QPixmap).
QPixmap resourcePicture(const QString& path);
