#include "roomkeeper.h"

#include "core/usermessages.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace {

const char keeperName[] = "roomKeeper";

class RoomKeeper : public QObject
{
    Q_OBJECT

public:
    // The dialog's keeper, made on first use; it belongs to the dialog.
    static RoomKeeper* of(QDialog* dialog)
    {
        auto* keeper = dialog->findChild<RoomKeeper*>(QLatin1String(keeperName), Qt::FindDirectChildrenOnly);
        return keeper ? keeper : new RoomKeeper(dialog);
    }

    void opensAtHint() { atHint = true; }

    // The notice is one of the dialog's.
    void follow(QLabel* notice)
    {
        if (!notices.contains(notice))
            notices.append(notice);
    }

    // A notice of the dialog came (shown) or went, or was shown with it.
    void noticeChanged(QLabel* notice, bool came)
    {
        follow(notice);
        // The size to return to: the last the dialog had open without a
        // notice (its layout has taken the notice's room already).
        QWidget* outer = frame();
        if (came && outer->isVisible() && !before.isValid() && !openedWithNotice && shownNotices(notice) == 0)
            before = lastFree.isValid() ? lastFree : outer->size();
        schedule();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != dialog)
            return false;
        if (event->type() == QEvent::Show) {
            QWidget* outer = frame();
            if (atHint)
                outer->resize(outer->sizeHint());
            before = QSize();
            openedWithNotice = shownNotices() > 0;
            // Sized as a free opening sizes it: kept in its room, at its
            // size hint; a window the toolkit sized (its opener gave it no
            // size of its own, so the toolkit says it was not resized); a
            // sub-window at its size hint, as much of it as the area's
            // viewport holds.
            if (atHint || outer == dialog) {
                openedByToolkit = atHint || !dialog->testAttribute(Qt::WA_Resized);
            } else {
                const QSize hint = outer->sizeHint();
                const QSize port = static_cast<QMdiSubWindow*>(outer)->mdiArea()->viewport()->size();
                openedByToolkit =
                    outer->size() == hint.boundedTo(port) || outer->size() == hint.boundedTo(roomSize(outer));
            }
            lastFree = openedWithNotice ? QSize() : outer->size();
            // A dialog opened without a notice is left as its opener made
            // it, unless it is kept in its room.
            if (atHint || openedWithNotice)
                schedule();
        } else if (event->type() == QEvent::Resize) {
            if (dialog->isVisible() && shownNotices() == 0)
                lastFree = frame()->size();
        } else if (event->type() == QEvent::Hide) {
            before = QSize();
            lastFree = QSize();
            openedWithNotice = false;
        }
        return false;
    }

private:
    explicit RoomKeeper(QDialog* owner) : QObject(owner), dialog(owner)
    {
        setObjectName(QLatin1String(keeperName));
        owner->installEventFilter(this);
    }

    // The window that takes the room: the dialog, or its sub-window.
    QWidget* frame() const
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(dialog->parentWidget());
        return sub && sub->mdiArea() ? static_cast<QWidget*>(sub) : dialog;
    }

    int shownNotices(const QLabel* besides = nullptr) const
    {
        int shown = 0;
        for (const QPointer<QLabel>& notice : notices) {
            if (notice && notice != besides && !notice->isHidden() && dialog->isAncestorOf(notice))
                ++shown;
        }
        return shown;
    }

    void schedule()
    {
        if (pending)
            return;
        pending = true;
        QTimer::singleShot(0, this, [this] {
            pending = false;
            fit();
        });
    }

    void fit()
    {
        QWidget* outer = frame();
        if (!dialog->isVisible() || outer->isMaximized() || outer->isMinimized() || outer->isFullScreen())
            return;
        // Every widget and layout measured anew, the hidden pages' too, and
        // the sub-window's measure of the dialog.
        const QList<QWidget*> widgets = dialog->findChildren<QWidget*>();
        for (QWidget* widget : widgets)
            widget->updateGeometry();
        const QList<QLayout*> layouts = dialog->findChildren<QLayout*>();
        for (QLayout* layout : layouts)
            layout->invalidate();
        dialog->updateGeometry();
        if (outer != dialog && outer->layout())
            outer->layout()->invalidate();
        if (dialog->layout())
            dialog->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        if (shownNotices() == 0 && (before.isValid() || openedWithNotice)) {
            // Back to the size before the notice, unless what the dialog
            // holds meanwhile asks for more; opened with the notice, to the
            // size a free opening gives it.
            if (before.isValid())
                outer->resize(outer->size().boundedTo(before.expandedTo(outer->sizeHint())));
            else if (openedByToolkit && outer == dialog && !atHint)
                dialog->adjustSize();
            else if (openedByToolkit)
                outer->resize(outer->sizeHint().boundedTo(roomSize(outer)).expandedTo(outer->minimumSizeHint()));
            before = QSize();
            openedWithNotice = false;
        }
        intoRoom(outer);
    }

    // The area's room is its viewport without the scroll bars that a
    // sub-window larger than it brings.
    QRect room(const QWidget* outer) const
    {
        if (outer == dialog)
            return screenRoom(dialog);
        const QMdiArea* area = static_cast<const QMdiSubWindow*>(outer)->mdiArea();
        return QRect(QPoint(), area->contentsRect().size());
    }

    // Where the window is: a sub-window in its area, a window with its
    // frame (its title bar takes room too).
    QRect placed(const QWidget* outer) const
    {
        return outer != dialog ? outer->geometry() : outer->frameGeometry();
    }

    // The largest size the window has in its room.
    QSize roomSize(const QWidget* outer) const
    {
        return room(outer).size() - (placed(outer).size() - outer->size());
    }

    void intoRoom(QWidget* outer)
    {
        const QRect room = this->room(outer);
        if (room.isEmpty())
            return;
        const QRect placed = this->placed(outer);
        const QSize edges = placed.size() - outer->size();
        const QSize least = outer->minimumSizeHint().expandedTo(outer->minimumSize());
        const QSize size = outer->size().boundedTo(roomSize(outer)).expandedTo(least);
        if (size != outer->size())
            outer->resize(size);
        const QSize whole = outer->size() + edges;
        QPoint at = placed.topLeft();
        if (whole.width() <= room.width())
            at.setX(qBound(room.left(), at.x(), room.right() + 1 - whole.width()));
        at.setY(whole.height() <= room.height() ? qBound(room.top(), at.y(), room.bottom() + 1 - whole.height())
                                                : room.top());
        if (at != placed.topLeft())
            outer->move(at);
    }

    QDialog* dialog;
    QList<QPointer<QLabel>> notices;
    // The dialog's size before its first notice came while it was open.
    QSize before;
    // Its size while open without a notice, last.
    QSize lastFree;
    // Opened while a notice stood, sized as a free opening sizes it (not
    // at a size its opener gave it).
    bool openedWithNotice = false;
    bool openedByToolkit = false;
    bool atHint = false;
    bool pending = false;
};

// Tells the notice's dialog when the notice comes, goes or is shown with it.
class NoticeWatch : public QObject
{
public:
    explicit NoticeWatch(QLabel* notice) : QObject(notice), notice(notice) { notice->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched != notice)
            return false;
        // Polished as its dialog is first shown: the dialog's size is
        // followed from then on.
        const bool polished = type == QEvent::Polish;
        if (!polished && type != QEvent::ShowToParent && type != QEvent::HideToParent && type != QEvent::Show)
            return false;
        for (QWidget* up = notice->parentWidget(); up; up = up->parentWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(up)) {
                RoomKeeper* keeper = RoomKeeper::of(dialog);
                if (polished)
                    keeper->follow(notice);
                else
                    keeper->noticeChanged(notice, type == QEvent::ShowToParent);
                break;
            }
        }
        return false;
    }

private:
    QLabel* notice;
};

} // namespace

void keepInRoom(QDialog* dialog)
{
    RoomKeeper::of(dialog)->opensAtHint();
}

void followNotice(QLabel* notice)
{
    new NoticeWatch(notice);
}

#include "roomkeeper.moc"
