#include "pagerecorder.h"

#include <QPaintEngine>
#include <QPainter>

class PageRecorder::Engine : public QPaintEngine
{
public:
    explicit Engine(PageRecorder* owner) : QPaintEngine(QPaintEngine::AllFeatures), owner(owner) {}

    bool begin(QPaintDevice*) override
    {
        owner->pages.append(QList<Text>());
        return true;
    }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        owner->pages.last().append({item.text(), painter()->transform().map(at)});
    }
    Type type() const override { return QPaintEngine::User; }

private:
    PageRecorder* owner;
};

PageRecorder::PageRecorder() : QPrinter(QPrinter::HighResolution), engine(new Engine(this))
{
    setOutputFormat(QPrinter::PdfFormat);
}

PageRecorder::~PageRecorder() = default;

QPaintEngine* PageRecorder::paintEngine() const
{
    return engine.get();
}

bool PageRecorder::newPage()
{
    pages.append(QList<Text>());
    return true;
}

QStringList PageRecorder::texts(int page) const
{
    QStringList result;
    for (const Text& text : pages.value(page))
        result.append(text.text);
    return result;
}

bool PageRecorder::shows(int page, const QString& text) const
{
    for (const Text& drawn : pages.value(page)) {
        if (drawn.text.contains(text))
            return true;
    }
    return false;
}

int PageRecorder::pageOf(const QString& text) const
{
    for (int page = 0; page < pages.size(); ++page) {
        if (shows(page, text))
            return page;
    }
    return -1;
}

