// The field in which the user gives a picture (a club's logo, the header logos
// of printed documents). It shows the picture in a box of fixed size and takes
// a new one by drag and drop, by pasting, by the file dialog or by a click on
// the box; it hands the picture out by dragging it away or copying it, and can
// remove it. With a maximum size a larger picture is scaled down, keeping its
// aspect ratio, when it is set; a picture that does not decode leaves the field
// empty. Every setLogo() emits logoChanged() with the stored picture. The
// owner reads the picture with logoData(). The file dialog goes through
// askUser(); nothing else asks the user.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QAction;
class QDrag;
class QLabel;
class QMenu;

class LogoInput : public QWidget
{
    Q_OBJECT
public:
    // withButtons adds a button for the file dialog and one that removes
    // the logo beside the box.
    LogoInput(QWidget* parent, const QSize& displaySize, bool withButtons);

    // Stores the picture, scaled down into the maximum size when larger,
    // shows it and emits logoChanged().
    void setLogo(const QPixmap& pixmap);
    // The image data decoded (format from its content); data that does not
    // decode gives a null logo.
    void setLogo(const QByteArray& data);
    // (-1, -1): no maximum; a maximum applies only when both sides are >= 0.
    // A logo already set is not scaled again.
    void setMaxSize(const QSize& size);
    void setDisplaySize(const QSize& size);
    // The logo encoded in that image format (null: "PNG"); empty without logo.
    QByteArray logoData(const char* format = nullptr) const;

signals:
    void logoChanged(QPixmap pixmap);

public slots:
    void loadLogo();
    void removeLogo();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Runs the drag of the logo out of the field; tests replace it.
    virtual void runDrag(QDrag& drag);
    // Shows the context menu at that global position and returns the action
    // chosen, null when none; tests replace it.
    virtual QAction* runMenu(QMenu& menu, const QPoint& globalPos);

private:
    bool maxSizeApplies() const;
    void showLogo();

    QSize m_displaySize;
    QSize m_maxSize{ -1, -1 };
    QPixmap m_logo;
    QLabel* m_box = nullptr;
    QPoint m_pressPoint;
};
