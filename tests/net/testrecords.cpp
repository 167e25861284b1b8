/*
 * Makes a judgement filled with distinguishable values and checks what is left of it after a trip
 * through a message body. The comparison expects zero or empty values in the fields that are not
 * carried, which the sample sets to something else, so a field carried by mistake shows up.
 */
#include "testrecords.h"

#include <QtTest>

#include <cstring>

Wertung_t sampleWertung(int seed)
{
    Wertung_t w;
    // Clearing the whole record also zeroes the bytes behind the strings copied in below.
    std::memset(&w, 0, sizeof(w));
    w.ID = 77 + seed;
    w.WbID = 12;
    w.WettID = 3;
    w.timeStamp = 1600000000;
    w.Gericht = 2;
    std::strcpy(w.Ansager, "Anna Ansager");
    std::strcpy(w.Schreiber, "Sepp Schreiber");
    std::strcpy(w.Obmann, "Otto Obmann");
    w.Startnummer = 201 + seed;
    w.State = 4;
    // The negative value tests the sign, and 70000 does not fit into 16 bits, so a narrowed field
    // would be noticed.
    w.AbzugSchw = -1234 - seed;
    w.AbzugAusf = 70000 + seed;
    for (int i = 0; i < 30; ++i)
        w.Uebung[i] = {quint8(i + seed), quint8(i + 1), quint8(i + 2), quint8(i + 3), quint8(250 - i)};
    w.A = {1, 2, 3, 4, 5};
    w.E = {6, 7, 8, 9, quint8(10 + seed)};
    // With seed 0 the points run from -600 to 600 in steps of 150.
    for (int k = 0; k < 9; ++k)
        w.T[k] = {(k - 4) * 150 + seed, quint8(k * 3 + 1), quint8(k % 4)};
    w.total = 999;
    return w;
}

void compareCarried(const Wertung_t& got, const Wertung_t& sent, int jury)
{
    QCOMPARE(got.ID, 0);
    QCOMPARE(got.WbID, 0);
    QCOMPARE(got.WettID, 0);
    QCOMPARE(got.timeStamp, 0);
    QCOMPARE(got.Gericht, jury);
    QCOMPARE(QByteArray(got.Ansager), QByteArray());
    QCOMPARE(QByteArray(got.Schreiber), QByteArray());
    QCOMPARE(QByteArray(got.Obmann), QByteArray());
    QCOMPARE(got.total, quint16(0));
    // The number travels in 16 bits, so 65537 is expected back as 1.
    QCOMPARE(got.Startnummer, int(quint16(sent.Startnummer)));
    // The state travels as one signed byte: 200 is expected back as -56.
    QCOMPARE(got.State, int(qint8(sent.State)));
    QCOMPARE(got.AbzugSchw, sent.AbzugSchw);
    QCOMPARE(got.AbzugAusf, sent.AbzugAusf);
    for (int k = 0; k < 9; ++k) {
        QCOMPARE(got.T[k].PKT, sent.T[k].PKT);
        QCOMPARE(got.T[k].LFD, sent.T[k].LFD);
        QCOMPARE(got.T[k].CNT, sent.T[k].CNT);
    }
    const auto sameMarks = [](const WertungMark_t& a, const WertungMark_t& b) {
        return a.X == b.X && a.W == b.W && a.S == b.S && a.O == b.O && a.P == b.P;
    };
    for (int i = 0; i < 30; ++i)
        QVERIFY2(sameMarks(got.Uebung[i], sent.Uebung[i]), qPrintable(QString::number(i)));
    QVERIFY(sameMarks(got.A, sent.A));
    QVERIFY(sameMarks(got.E, sent.E));
}
