// The shared precompiled header of the test programs that link Qt: the test
// headers and the Qt Core headers the tests use most. Only Qt Core: not every
// Qt test links Qt Gui or Qt Widgets, and a precompiled header needs the same
// include paths for all its users.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include "tests/pch/TestPch.h"
