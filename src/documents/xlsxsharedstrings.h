// The shared-string table of an xlsx workbook: the strings read with the
// workbook keep their entries as written (rich text included), new strings
// are appended, an equal plain string is shared.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class XmlTree;

class XlsxSharedStrings
{
public:
    // From the part's XML; a null tree gives an empty table.
    explicit XlsxSharedStrings(std::unique_ptr<XmlTree> tree);
    ~XlsxSharedStrings();

    static QByteArray skeleton();

    // The index of the text, appended when it is not in the table yet.
    int add(const QString& text);
    // The plain text of an entry (rich text runs joined); empty when out of range.
    QString text(int index) const;
    int count() const { return texts.size(); }

    bool isModified() const { return texts.size() > loaded; }
    bool write(QIODevice* device) const;

private:
    std::unique_ptr<XmlTree> tree;
    QStringList texts;
    QHash<QString, int> plainIndex;
    int loaded = 0;
};
