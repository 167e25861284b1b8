// The run's log file in the temporary folder, and files compressed with
// qCompress (the ".xqz" form of entries files).
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Opens "<temp>/<application name>.log" (a new log every run) and routes every
// Qt message into it.
void openLogFile();
// Path of the log file opened last (empty before openLogFile).
QString logFilePath();
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

bool compressFile(const QString& source, const QString& target);
bool writeCompressed(const QByteArray& data, const QString& target);
bool uncompressFile(const QString& source, const QString& target);
