#include "sheetfixture.h"

#include "entriesfixture.h"
#include "model/athlete.h"
#include "model/meldelistedb.h"
#include "testsupport.h"

#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <cctype>

const QDate competitionDay(2025, 6, 1);

Competition competitionOn(const QDate& date)
{
    Competition c;
    c.date = date;
    c.Name = QStringLiteral("Pokal");
    c.Ort = QStringLiteral("Musterstadt");
    c.ID = 3;
    return c;
}

ACCompetitorData sheetEntry(int discipline, const QList<int>& regulars, const QStringList& codes, int ageClass,
                            int gender)
{
    ACCompetitorData entry;
    entry.team.discipline = discipline;
    entry.team.ageClass = ageClass;
    entry.team.gender = gender;
    entry.team.regulars = regulars;
    entry.setName(QStringLiteral("Bogen"));
    for (int i = 0; i < codes.size(); ++i)
        entry.setFigure(i, codes.at(i));
    return entry;
}

QStringList codeRun(int first, int count)
{
    QStringList codes;
    for (int n = first; n < first + count; ++n)
        codes << QStringLiteral("%1a").arg(n);
    return codes;
}

double lineHeightAt(const QPainter& painter, int pointSize)
{
    QFont font = painter.font();
    font.setPointSize(pointSize);
    return QFontMetricsF(font, painter.device()).height();
}

int titleHeight(const QPainter& painter)
{
    return int(1.5 * lineHeightAt(painter, 18));
}

QString footerDate()
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

double footerHeight(QPainter& painter)
{
    const QFont before = painter.font();
    QFont font = before;
    font.setPointSize(8);
    painter.setFont(font);
    const double height =
        painter.boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignRight | Qt::AlignBottom, footerDate()).height();
    painter.setFont(before);
    return height;
}

QRectF pageAround(QPaintDevice& device, const QRectF& content)
{
    QPainter painter(&device);
    return QRectF(content.x(), content.y(), content.width(), content.height() + footerHeight(painter));
}

int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray content = file.readAll();
    if (!content.startsWith("%PDF") || !content.contains("%%EOF"))
        return -1;
    // "/Type /Page", not "/Pages".
    const QByteArray page("/Type /Page");
    int count = 0;
    for (int at = content.indexOf(page); at >= 0; at = content.indexOf(page, at + page.size())) {
        const char next = content.size() > at + page.size() ? content.at(at + page.size()) : '\n';
        if (!isalpha(static_cast<unsigned char>(next)))
            ++count;
    }
    return count;
}

SheetFixture::SheetFixture() : db(new MeldeListeDB)
{
    if (!db->open(tempFilePath(QStringLiteral("entries.ldb")), false))
        return;
    Club a = newClub(QStringLiteral("RV Adler"));
    a.Verband = QStringLiteral("BDR");
    clubA = db->insertVerein(a);
    Club b = newClub(QStringLiteral("RSV Blitz"));
    b.Verband = QStringLiteral("SRB");
    clubB = db->insertVerein(b);
}

SheetFixture::~SheetFixture()
{
    delete db;
}

int SheetFixture::athlete(const QString& first, const QString& last, int age, int gender, int club,
                          const QDate& day)
{
    Athlete a = newPerson(first, last, club);
    a.birthDate = QDate(day.year() - age, 3, 1);
    a.gender = gender;
    return db->insertSportler(a);
}
