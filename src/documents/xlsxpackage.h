// An xlsx workbook as a zip package of parts. New workbooks start from a
// generated skeleton; an existing one is read part by part, and on saving
// every part that nobody changed is written back byte for byte.
#pragma once

#include "readbounds.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

class QIODevice;
class QuaZip;
class XlsxSharedStrings;
class XlsxStyles;
class XlsxWorksheet;
class XmlNode;
class XmlTree;

namespace Xlsx {
extern const QString mainNamespace;          // SpreadsheetML
extern const QString relationshipsNamespace;  // r:id and friends
extern const QString worksheetType;          // relationship type of a worksheet
extern const QString worksheetContentType;
} // namespace Xlsx

class XlsxPackage
{
public:
    XlsxPackage();
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;

    // A workbook without sheets: content types, relationships, workbook,
    // styles and shared strings.
    static std::unique_ptr<XlsxPackage> createNew();

    // Bounds of what is inflated: one part, and all parts together; of a
    // package opened for reading, whose parts are walked as XML, no more
    // than the XML of one document from outside (ReadBounds::maxXmlBytes).
    static constexpr qint64 maxPartSize = 128 * 1024 * 1024;
    static constexpr qint64 maxPackageSize = 512 * 1024 * 1024;
    // Bounds of the zip file's listing of its entries, far above any
    // workbook's (a workbook has tens of parts, listed in a few kilobytes):
    // the count that the end of the listing gives is checked before the
    // listing is walked, and the entries and their bytes while it is walked,
    // as that count may lie. Walking an entry costs its extra fields.
    static constexpr int maxParts = 4096;
    static constexpr qint64 maxListingSize = 1024 * 1024;

    // A workbook opened for editing has every part read when it is opened,
    // to be saved again. One opened for reading only inflates a part when
    // it is first asked for and keeps no more of it than its use needs: the
    // XML tree without comments and instructions, the strings without the
    // part's bytes; its other parts are never inflated, and it is not saved.
    enum Use { Editing, Reading };
    // Opens the zip file; false when it is no zip file, has no workbook or
    // is past the bounds of a workbook.
    bool open(const QString& path, Use use = Editing);
    // Whether a part read so far was past the bounds of a workbook: a part
    // inflating beyond its bound, a document type, XML nested too deeply, or
    // more parts, nodes, attributes, characters or shared strings over all
    // the parts than a workbook may hold (ReadBounds, XmlTree); or whether
    // the package is damaged: two of its parts have one name, compared
    // without regard to case.
    enum Refusal { NotRefused, TooDeep, TooLarge, Damaged };
    Refusal refusal() const { return refused; }
    // Closes the zip file of a package opened for reading once what is
    // needed of it is read: parts not inflated by then stay unread.
    void closeFile();
    // What the parts read so far hold, against the bounds of one workbook.
    ReadBounds::Budget& budget() { return held; }
    // Writes the package into a new file that replaces the one at path only
    // when everything was written; a workbook without sheets gets one.
    bool save(const QString& path);
    QString errorString() const { return error; }
    // Saving also drops the calculation chain and lets the program that
    // opens the workbook compute every formula anew (an edited template).
    void setFullCalculationOnLoad(bool on) { fullCalculation = on; }

    // ---- parts, named without the leading slash ("xl/workbook.xml")
    QStringList partNames() const;
    bool hasPart(const QString& name) const;
    // The bytes the part would be saved with.
    QByteArray partData(const QString& name);
    // The bytes the part was read or set with; empty when it is past the
    // bounds (refusal() tells).
    QByteArray readData(const QString& name);
    void setPartData(const QString& name, const QByteArray& data);
    void removePart(const QString& name);
    // The part as XML, read on first use; null when it is missing or no XML.
    const XmlTree* readTree(const QString& name);
    // The same, and the part is written from the tree when saved.
    XmlTree* editTree(const QString& name);

    struct Relationship
    {
        QString id;
        QString type;
        QString target;  // a part name, or the target as written when external
        bool external = false;
    };
    static QString relationshipsPartName(const QString& source);
    QVector<Relationship> relationships(const QString& source);
    // Adds a relationship from source to the part and returns its new id.
    QString addRelationship(const QString& source, const QString& type, const QString& part);
    void removeRelationshipsTo(const QString& source, const QString& part);
    QString contentType(const QString& part);
    void setContentType(const QString& part, const QString& type);

    // ---- the workbook
    QString workbookPartName();
    int sheetCount();
    QStringList sheetNames();
    QString sheetPartName(int index);
    // The part of every sheet, in workbook order; empty for a sheet whose
    // part is not named.
    QStringList sheetPartNames();
    // Appends a worksheet; its index, or -1.
    int addSheet(const QString& name);
    bool renameSheet(int index, const QString& name);
    // The sheet that the workbook shows first (its active tab).
    int currentSheet();
    // Whether the workbook counts its days from 1904 (its properties say
    // "date1904").
    bool date1904();
    void setCurrentSheet(int index);

    XlsxWorksheet* worksheet(int index);
    XlsxStyles* styles();
    XlsxSharedStrings* sharedStrings();

private:
    struct Part;
    Part* findPart(const QString& name) const;
    Part* addPart(const QString& name);
    // The part's bytes, inflated from the zip file when they are not read
    // yet (and kept unless the package is only read).
    QByteArray bytesOf(Part& part);
    bool readListing();
    bool inflate(Part& part, QByteArray& data);
    XmlNode* workbookRoot(bool edit);
    XmlNode* sheetsNode(bool edit);
    QVector<XmlNode*> sheetNodes(bool edit);
    QString partFor(const QString& source, const QString& type);
    // The part's tree, handed to the object that edits the part from now on.
    std::unique_ptr<XmlTree> takeTree(const QString& name);
    void addMissingPart(QString& name, const QString& wanted, const QString& type, const QString& contentTypeName);
    bool prepareSave();
    bool writePart(const Part& part, QIODevice* device);

    std::unique_ptr<QuaZip> zip;  // of the parts not read yet
    Use use = Editing;
    ReadBounds::Budget held;
    qint64 inflated = 0;
    std::vector<std::unique_ptr<Part>> parts;  // in package order
    std::map<QString, Part*> partIndex;        // by lower-case name, ordered: names are the file's
    std::map<QString, std::unique_ptr<XlsxWorksheet>> worksheets;  // by part name
    std::unique_ptr<XlsxStyles> styleSheet;
    std::unique_ptr<XlsxSharedStrings> strings;
    QString stylesPart;
    QString stringsPart;
    int activeSheet = -1;  // -1: as the workbook says
    int loadedActiveSheet = 0;
    bool fullCalculation = false;
    Refusal refused = NotRefused;
    QString error;
};
