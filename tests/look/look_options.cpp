// Opens the options dialog on a small competition database (a qualification
// competition with a few offered classes and a left header logo) and the
// rules fixture, switches through every tab and saves each as
// options-<n>.png into the folder given (default: the current folder), for
// a person to look at. Run it under a real display server (xcb), see
// scripts/look-options.sh.
#include "core/jorvprops.h"
#include "core/helpers.h"
#include "core/reglementdb.h"
#include "office/duvuvoptionen.h"
#include "optionsfixture.h"
#include "rulesfixture.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString target = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath()).absolutePath();
    QDir().mkpath(target);

    OptionsStore store;
    ReglementDB rules;
    if (!store.open() || !rules.open(createRulesFile(tempFilePath(QStringLiteral("rules.ldb"))), true)) {
        qWarning("cannot open the fixture databases");
        return 1;
    }
    setQualiWettkampf(true);
    for (int id : {makeCombinedID(1, 1, 7), makeCombinedID(1, 2, 7), makeCombinedID(2, 2, 3),
                   makeCombinedID(4, 1, 6), makeCombinedID(7, 2, 5)})
        setDisziIncluded(id, true);
    QImage logo(300, 128, QImage::Format_RGB32);
    QPainter painter(&logo);
    QLinearGradient gradient(0, 0, 300, 128);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(logo.rect(), gradient);
    painter.end();
    JorvProps::setHeaderLogo(0, logo);

    DuvuvOptionen dialog(nullptr, &store.office.db, &rules);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 1;
    QTabWidget* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabs"));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        dialog.adjustSize();
        QTest::qWait(300);
        const QPixmap shot = dialog.screen()->grabWindow(dialog.winId());
        const QString file = QStringLiteral("%1/options-%2.png").arg(target).arg(i);
        if (!shot.save(file))
            qWarning("cannot write %s", qPrintable(file));
        else
            qInfo("%s: %s", qPrintable(file), qPrintable(tabs->tabText(i)));
    }
    dialog.close();
    return 0;
}
