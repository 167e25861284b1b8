// A dialog showing a notice that the file cannot be read keeps its buttons
// in its room: as a window on a screen smaller than the dialog would like,
// and as a sub-window of an area of sub-windows filling that screen; the
// notice standing as the dialog opens or coming while it is open. Once the
// notice has gone, the dialog has the size it has without one. A dialog
// whose content scrolls (kept in its room) fits a room smaller than its
// content; one whose content cannot shrink keeps its own size.
#include "frame/jorvdblisting.h"
#include "frame/jorvtoucharea.h"
#include "frame/roomkeeper.h"
#include "inview.h"
#include "testsupport.h"

#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_roomkeeper {

namespace {

const QString noticeText = QStringLiteral("Die Einstellungen können gerade nicht gelesen werden: Die Datei wird "
                                          "gerade von einem anderen Programm benutzt.\nSie werden wieder gelesen, "
                                          "sobald die Datei frei ist.");

// A dialog of a content of that height, the notice above it and a row of
// buttons below; a content that scrolls is kept in its room.
QDialog* newDialog(int contentHeight, bool scrolls)
{
    auto* dialog = new QDialog;
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(newReadNotice(dialog));
    auto* content = new QLabel(QStringLiteral("Inhalt"));
    content->setMinimumSize(600, contentHeight);
    if (scrolls) {
        auto* area = new JorvTouchArea;
        content->setParent(area);
        area->setWidget(content);
        layout->addWidget(area);
        keepInRoom(dialog);
    } else {
        layout->addWidget(content);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (const char* name : {"okButton", "closeButton"}) {
        auto* button = new QPushButton(QLatin1String(name), dialog);
        button->setObjectName(QLatin1String(name));
        row->addWidget(button);
    }
    layout->addLayout(row);
    return dialog;
}

QLabel* noticeOf(QDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("readNotice"));
}

} // namespace

class TestRoomKeeper : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void buttonsInRoom_data();
    void buttonsInRoom();

private:
    // Opens the dialog as a window on the screen's free area or as a
    // sub-window of an area filling it (which then owns it), with its fits
    // done.
    void open(QDialog& dialog, bool subWindow);
    // Closes the dialog and the area.
    void close(QPointer<QDialog>& dialog);
    // The buttons not whole in sight on the screen.
    QStringList outside(QDialog& dialog) const;

    QRect room;
    std::unique_ptr<QMdiArea> area;
};

void TestRoomKeeper::buttonsInRoom_data()
{
    QTest::addColumn<QSize>("screen");      // its free area
    QTest::addColumn<bool>("subWindow");
    QTest::addColumn<int>("content");       // the content's height
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("atOpening");    // the notice stands as the dialog opens; else it comes later

    for (const QSize& screen : {QSize(1366, 728), QSize(1024, 728)}) {
        for (bool subWindow : {false, true}) {
            for (bool atOpening : {true, false}) {
                const QByteArray name = QByteArray::number(screen.width()) + (subWindow ? " sub-window" : " window")
                                        + (atOpening ? ", notice at the opening" : ", notice while open");
                QTest::addRow("%s, fits", name.constData()) << screen << subWindow << 400 << false << atOpening;
                QTest::addRow("%s, a content that scrolls, taller than the room", name.constData())
                    << screen << subWindow << 900 << true << atOpening;
                QTest::addRow("%s, a content that scrolls, just fitting", name.constData())
                    << screen << subWindow << 560 << true << atOpening;
            }
        }
    }
}

void TestRoomKeeper::buttonsInRoom()
{
    QFETCH(QSize, screen);
    QFETCH(bool, subWindow);
    QFETCH(int, content);
    QFETCH(bool, scrolls);
    QFETCH(bool, atOpening);
    room = QRect(QPoint(), screen);
    const ScreenRoomScope laptop(room);

    // The size it opens with, no notice.
    QPointer<QDialog> dialog = newDialog(content, scrolls);
    open(*dialog, subWindow);
    QVERIFY2(outside(*dialog).isEmpty(), qPrintable(outside(*dialog).join(QLatin1Char(' '))));
    const QSize freeSize = dialog->size();
    close(dialog);

    dialog = newDialog(content, scrolls);
    QLabel* notice = noticeOf(*dialog);
    notice->setText(noticeText);
    if (atOpening)
        notice->show();
    open(*dialog, subWindow);
    if (!atOpening) {
        QCOMPARE(dialog->size(), freeSize);
        notice->show();
        QTRY_VERIFY(notice->isVisible());
        QCoreApplication::processEvents();
    }
    QVERIFY(notice->isVisible());
    QVERIFY2(outside(*dialog).isEmpty(), qPrintable(outside(*dialog).join(QLatin1Char(' '))));
    QVERIFY(QRect(QPoint(), dialog->size()).contains(QRect(notice->mapTo(dialog, QPoint()), notice->size())));

    notice->hide();
    QTRY_COMPARE(dialog->size(), freeSize);
    QVERIFY2(outside(*dialog).isEmpty(), qPrintable(outside(*dialog).join(QLatin1Char(' '))));
    close(dialog);
}

void TestRoomKeeper::cleanup()
{
    area.reset();
}

void TestRoomKeeper::close(QPointer<QDialog>& dialog)
{
    area.reset();
    delete dialog.data();
}

void TestRoomKeeper::open(QDialog& dialog, bool subWindow)
{
    if (subWindow) {
        area = std::make_unique<QMdiArea>();
        area->setGeometry(room);
        QMdiSubWindow* sub = area->addSubWindow(&dialog, Qt::Dialog);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        sub->show();
    } else {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
    QTRY_VERIFY(dialog.isVisible());
    QCoreApplication::processEvents();
}

QStringList TestRoomKeeper::outside(QDialog& dialog) const
{
    QStringList names;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // In sight in its window, and its window on the screen.
        if (!liesWhole(button) || !room.contains(QRect(button->mapToGlobal(QPoint()), button->size())))
            names << sightOf(button);
    }
    return names;
}

JORV_TEST_MAIN(TestRoomKeeper)

} // namespace tst_roomkeeper
#include "tst_roomkeeper.moc"
