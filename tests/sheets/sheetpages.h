// Reading printed score-sheet pages in the tests: texts of a recorded page
// in reading order, judgements and marks to print, the page geometry as
// the sheet's painters measure it.
#pragma once

#include "model/acjudgementdata.h"
#include "recordingdevice.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPaintDevice;
class QPainter;

// The trimmed texts of the list, in reading order of the rows of height
// rowHeight below top.
QStringList readingOrder(QList<RecordedText> texts, double top, double rowHeight);
// The texts of that point size (and weight: 0 normal, 1 bold, -1 either).
QList<RecordedText> withSize(const QList<RecordedText>& texts, qreal pointSize, int bold = -1);
// The first text that reads text when trimmed; null when there is none.
const RecordedText* trimmedText(const RecordingDevice& device, const QString& text);

// How many texts drawn read as the caption: whole, or shortened visibly
// (its beginning and an ellipsis) where its field cannot hold it at the
// paper's smallest type.
int captionCount(const RecordingDevice& device, const QString& caption);
// Whether the drawn text reads as the caption, whole or shortened visibly.
bool readsAs(const QString& drawn, const QString& caption);

// A judgement of the jury with 32 empty marks.
ACJudgementData judgementOf(int jury);
ACJudgementMark mark(int x, int w, int s, int o, int percent = 0, int tacticalPoints = 0);

// Line height of the painter's font at a point size on its device, and the
// title height of the landscape pages.
double lineHeightAt(const QPainter& painter, int pointSize);
int titleHeight(const QPainter& painter);
// Today's date as the footer prints it, and the height of its line.
QString footerDate();
double footerHeight(QPainter& painter);
// The page whose content rectangle (above the footer line) is content.
QRectF pageAround(QPaintDevice& device, const QRectF& content);
