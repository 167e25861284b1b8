/*
 * Fills the notice label after a refused read, choosing the wording by read.held(), and makes the
 * label visible.
 */
#include "readnotice.h"

#include "core/jorvdb.h"

#include <QLabel>

void showUnreadNotice(QLabel* notice, const FileRead& read, const QString& heldText, const QString& again,
                      const QString& failedText)
{
    notice->setText(read.held() ? heldText.arg(JorvDB::busyText()) + QLatin1Char('\n') + again
                                : failedText.arg(read.reason));
    notice->show();
}
