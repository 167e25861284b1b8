// The run's log file in the temporary folder, files compressed with
// qCompress (the ".xqz" form of entries files), and files replaced whole.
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
// Writes the unpacked source through saveWholeFile.
bool uncompressFile(const QString& source, const QString& target);

// Writes data into a new file beside target, which replaces target only once
// it is complete: a failed write leaves an existing target exactly as it was
// and no partial file behind. The file is written unbuffered, so that a
// short write (a full disk) fails here instead of in the flush on commit,
// which would let a cut file count as written. error, when given, takes the
// reason of a failure.
bool saveWholeFile(const QString& target, const QByteArray& data, QString* error = nullptr);
