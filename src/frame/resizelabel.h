// Labels that grow and shrink their content with the window.
//
// A ResizeLabel is given a share of its parent's contents area in percent
// (setScaledSize). A text is then set in the largest point size that still
// fits 95 % of that share, a picture is scaled into it with its aspect ratio
// kept. The content is fitted again on every resize and move of the label and
// whenever text, picture, share or word wrap change. Once a picture was given
// the label stays a picture label: a later text only shows the last scaled
// copy of the picture again.
//
// A ResizeLine holds two such labels side by side, sharing 70 % and 30 % of
// its width.
#pragma once

#include <QImage>
#include <QLabel>
#include <QSize>

class ResizeLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ResizeLabel(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    // The text is set as a plain label text, without fitting it.
    explicit ResizeLabel(const QString& text, QWidget* parent = nullptr,
                         Qt::WindowFlags f = Qt::WindowFlags());

    // Width and height share of the parent's contents area in percent; a
    // share of 0 means the whole extent in that direction. A negative share
    // switches scaling off, and the label behaves like a plain label.
    void setScaledSize(const QSize& percent);
    QSize scaledSize() const { return scaled; }

    void setWordWrap(bool on);

    // The smallest point size a text is fitted to; 0 (at first): none. A
    // text that does not fit its share at that size is shown at it; the
    // label's minimum size, its text's in the label's type, then asks a
    // layout for the room.
    void setSmallestPointSize(int size);

    // With scaling on: the share of the parent's contents area (less the
    // spacing of the parent's layout), for a picture the largest rectangle
    // of the picture's aspect ratio inside it.
    QSize sizeHint() const override;

public slots:
    virtual void setText(const QString& text);
    virtual void setPixmap(const QPixmap& pixmap);
    virtual void setImage(const QImage& picture);
    // A file that does not load clears the picture.
    virtual void setImage(const QString& filename);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rescale();
    void scaleImage();
    void fitText();

    QSize scaled{-1, -1};
    int smallest = 0;
    QImage image;
    QImage scaledImage;
};

class ResizeLine : public QWidget
{
public:
    // A negative height percentage leaves both labels unscaled.
    ResizeLine(QWidget* parent, int heightPercent);

    ResizeLabel* leftLabel() const { return left; }
    ResizeLabel* rightLabel() const { return right; }

private:
    ResizeLabel* left;
    ResizeLabel* right;
};
