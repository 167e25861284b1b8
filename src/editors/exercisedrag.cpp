/*
 * Paints a label onto a grey pixmap of the given size, in the font handed in.
 */
#include "exercisedrag.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QSize>
#include <QString>

QPixmap exerciseDragPicture(const QSize& size, const QFont& font, const QString& label)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QPixmap();
    QPixmap picture(size);
    picture.fill(QColor(QStringLiteral("lightgray")));
    QPainter painter(&picture);
    painter.setFont(font);
    painter.drawText(picture.rect(), int(Qt::AlignLeft | Qt::AlignVCenter), label);
    // Painting has to end before the pixmap is handed out, as the painter is still active on it.
    painter.end();
    return picture;
}
