// The picture an exercise shows while it is dragged out of an exercise list
// or table: its label ("number | text") on light grey, left-aligned and
// vertically centred.
#pragma once

#include <QPixmap>

class QFont;
class QSize;
class QString;

// A null picture for an empty size.
QPixmap exerciseDragPicture(const QSize& size, const QFont& font, const QString& label);
