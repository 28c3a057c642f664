/*
 * Picks the format from the lower-cased suffix alone, so bytes that do not match the suffix give a
 * null pixmap.
 */
#include "ui/kit/ResourcePicture.h"

#include <QFileInfo>
#include <QImageReader>

QPixmap resourcePicture(const QString& path) {
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
