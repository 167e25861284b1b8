/*
 * Holds the parts of an xlsx workbook, a zip file of XML parts, and turns them into worksheets,
 * styles and shared strings on demand. open lists the entries and, for editing, inflates them at
 * once and lets go of the file; for reading, a part is inflated when it is asked for. Navigation
 * starts at the root relationships, leads to the workbook part and from there through its
 * relationships to the sheets. Changes stay in memory until save runs prepareSave and writes part
 * by part. One budget and one count of inflated bytes bound the whole workbook.
 */
#include "xlsxpackage.h"

#include "xlsxsharedstrings.h"
#include "xlsxstyles.h"
#include "xlsxworksheet.h"
#include "xmltree.h"

#include <quazip.h>
#include <quazipfile.h>
#include <unzip.h>

#include <QBuffer>
#include <QDebug>
#include <QSaveFile>
#include <QTextCodec>

#include <algorithm>
#include <set>

const QString Xlsx::mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString Xlsx::relationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
// The relationship type goes into the workbook's relationships part, the content type below into
// the package's list of content types. partFor compares types with ==, so the strings have to
// match the files character for character.
const QString Xlsx::worksheetType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
const QString Xlsx::worksheetContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");

namespace {

// Part names carry no leading slash in this code, but the PartName attributes in this part do;
// contentType and setContentType add it before they compare.
const QString contentTypesPart = QStringLiteral("[Content_Types].xml");
const QString rootRelationshipsPart = QStringLiteral("_rels/.rels");
const QString relationshipsNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString officeDocumentType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
const QString stylesType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
const QString sharedStringsType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");
const QString stylesContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
const QString sharedStringsContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
const QString calcChainType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain");

// The schema fixes the order of a workbook's child elements. ensureChild is handed this list to
// place an element that is missing, such as calcPr.
const QStringList& workbookOrder()
{
    static const QStringList order = {
        QStringLiteral("fileVersion"), QStringLiteral("fileSharing"), QStringLiteral("workbookPr"),
        QStringLiteral("workbookProtection"), QStringLiteral("bookViews"), QStringLiteral("sheets"),
        QStringLiteral("functionGroups"), QStringLiteral("externalReferences"), QStringLiteral("definedNames"),
        QStringLiteral("calcPr"), QStringLiteral("oleSize"), QStringLiteral("customWorkbookViews"),
        QStringLiteral("pivotCaches"), QStringLiteral("smartTagPr"), QStringLiteral("smartTagTypes"),
        QStringLiteral("webPublishing"), QStringLiteral("fileRecoveryPr"), QStringLiteral("webPublishObjects"),
        QStringLiteral("extLst")};
    return order;
}

// Keeps the slash, so that a folder and a name can be joined as they are: xl/workbook.xml gives
// xl/, and a name without a folder gives an empty string.
QString folderOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target relative to the source's folder, as a part name.
QString resolveTarget(const QString& source, const QString& target)
{
    QStringList segments;
    // A leading slash makes the target count from the package root. Otherwise it starts in the
    // source's folder: ../media/a.png named by xl/worksheets/sheet1.xml becomes
    // xl/worksheets/../media/a.png and comes out as xl/media/a.png.
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folderOf(source) + target;
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".."))
        {
            // More .. than there are folders stop at the root, so the result cannot climb out of
            // the package.
            if (!segments.isEmpty())
                segments.removeLast();
        } else if (segment != QLatin1String(".")) {
            segments << segment;
        }
    }
    return segments.join(QLatin1Char('/'));
}

// Whether a relationship node's target lies outside the package.
bool isExternal(const XmlNode* relationship)
{
    return relationship->attribute(QStringLiteral("TargetMode")) == QLatin1String("External");
}

// The part a relationship node of the source's relationships names.
QString targetPart(const QString& source, const XmlNode* relationship)
{
    return resolveTarget(source, relationship->attribute(QStringLiteral("Target")));
}

// The inverse of resolveTarget: for xl/workbook.xml the part xl/worksheets/sheet1.xml becomes
// worksheets/sheet1.xml. A part outside the source's folder gets a leading slash instead of a
// chain of .. segments. An empty source has an empty folder, so the name stays as it is.
QString relativeTarget(const QString& source, const QString& part)
{
    const QString folder = folderOf(source);
    if (part.startsWith(folder))
        return part.mid(folder.size());
    return QLatin1Char('/') + part;
}

} // namespace

// One entry of the package, still in the zip file, as inflated bytes or as a parsed tree.
// Worksheets, styles and strings live outside it; writePart decides which form counts.
struct XlsxPackage::Part
{
    QString name;
    QByteArray data;
    // Null until readTree has parsed the bytes, and null again once takeTree has handed it over.
    std::unique_ptr<XmlTree> tree;
    // Set at the first attempt to parse, also a failed one, so that a part that is no XML is not
    // parsed again on each request.
    bool treeRead = false;
    bool edited = false;  // written from the tree
    // A part not read yet: where its entry lies in the zip file, and the
    // sizes the entry gives.
    bool zipped = false;
    unz64_file_pos entry{};
    // What the entry claims, used to reserve room in inflate; the bounds there are checked against
    // the bytes that really arrive.
    quint64 size = 0;
    quint64 compressedSize = 0;
};

namespace {

// A fresh allowance of nodes, attributes, characters and bytes. The trees and the string table
// draw on the same one, so many parts of moderate size cannot add up beyond it.
ReadBounds::Budget workbookBudget()
{
    return ReadBounds::Budget(XmlTree::maxNodes, XmlTree::maxAttributes, ReadBounds::maxCharacters, XmlTree::maxBytes);
}

} // namespace

XlsxPackage::XlsxPackage() : held(workbookBudget()) {}
XlsxPackage::~XlsxPackage() = default;

// Builds a small workbook from literal parts. The order matters: the content types must exist
// before setContentType, and the root relationship to the workbook before addMissingPart, which
// looks the workbook up through it. There is no sheet yet; prepareSave adds one if there is still
// none by then.
std::unique_ptr<XlsxPackage> XlsxPackage::createNew()
{
    auto package = std::make_unique<XlsxPackage>();
    package->loadedActiveSheet = -1;
    package->setPartData(contentTypesPart,
                         QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                           "<Default Extension=\"rels\" ContentType=\"application/"
                                           "vnd.openxmlformats-package.relationships+xml\"/>"
                                           "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"));
    package->setPartData(rootRelationshipsPart,
                         QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                           "relationships\"/>"));
    const QString workbook = QStringLiteral("xl/workbook.xml");
    package->setPartData(
        workbook,
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets/>"
                          "<calcPr fullCalcOnLoad=\"1\"/></workbook>"));
    package->addRelationship(QString(), officeDocumentType, workbook);
    package->setContentType(workbook,
                            QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"));
    package->addMissingPart(package->stylesPart, QStringLiteral("xl/styles.xml"), stylesType, stylesContentType);
    package->setPartData(package->stylesPart, XlsxStyles::skeleton());
    package->addMissingPart(package->stringsPart, QStringLiteral("xl/sharedStrings.xml"), sharedStringsType,
                            sharedStringsContentType);
    package->setPartData(package->stringsPart, XlsxSharedStrings::skeleton());
    return package;
}

// ---- parts ----------------------------------------------------------------------------

XlsxPackage::Part* XlsxPackage::findPart(const QString& name) const
{
    // The index is keyed by the lower-case name, since a relationship target may differ in case
    // from the name of the zip entry.
    const auto found = partIndex.find(name.toLower());
    return found != partIndex.end() ? found->second : nullptr;
}

// Returns the part that is there already, under its own spelling, or appends an empty one. The
// index points to the object a unique_ptr holds, which stays put when the vector grows.
XlsxPackage::Part* XlsxPackage::addPart(const QString& name)
{
    if (Part* existing = findPart(name))
        return existing;
    parts.push_back(std::make_unique<Part>());
    Part* part = parts.back().get();
    part->name = name;
    partIndex.emplace(name.toLower(), part);
    return part;
}

// In the order of the zip file with new parts last, which is also the order save writes them in.
QStringList XlsxPackage::partNames() const
{
    QStringList names;
    for (const auto& part : parts)
        names << part->name;
    return names;
}

bool XlsxPackage::hasPart(const QString& name) const
{
    return findPart(name) != nullptr;
}

// The part in its current state: it goes through writePart, so changes still held in a tree or a
// worksheet are in the bytes, unlike in readData.
QByteArray XlsxPackage::partData(const QString& name)
{
    const Part* part = findPart(name);
    if (!part)
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writePart(*part, &buffer);
    return bytes;
}

// An empty result can mean a missing part, an empty one or one that could not be read.
QByteArray XlsxPackage::readData(const QString& name)
{
    Part* part = findPart(name);
    return part ? bytesOf(*part) : QByteArray();
}

// The stored bytes, inflated if they are still in the zip file. When editing they are kept, since
// open closes the file once it has them. When reading nothing is kept, so a second request
// inflates the part anew and counts against the package bound again.
QByteArray XlsxPackage::bytesOf(Part& part)
{
    if (!part.zipped)
        return part.data;
    QByteArray data;
    if (!inflate(part, data))
        return QByteArray();
    if (use == Editing) {
        part.data = data;
        part.zipped = false;
    }
    return data;
}

// Parts are inflated in pieces up to a bound, so that a damaged or hostile
// file cannot make the program inflate gigabytes. Room is made for as much
// as the entry says, within what its compressed size can hold; room a false
// size made is given back.
bool XlsxPackage::inflate(Part& part, QByteArray& data)
{
    // Once the workbook has been refused, no further part is inflated.
    if (refused != NotRefused)
        return false;
    if (!zip) {
        error = QStringLiteral("%1 is not read: the file is closed").arg(part.name);
        return false;
    }
    // The entry is found by where it lies instead of by a search of all
    // names, and read through the zip library itself: the zip object's own
    // search and sizes would walk the first entry and this one several times
    // over, extra fields and all.
    unzFile file = zip->getUnzFile();
    if (unzGoToFilePos64(file, &part.entry) != UNZ_OK || unzOpenCurrentFile(file) != UNZ_OK) {
        error = QStringLiteral("cannot read %1").arg(part.name);
        return false;
    }
    const quint64 bound = quint64(maxPartSize);
    // The comparison comes before the product so that a huge claimed size cannot overflow it. An
    // entry of 1000 compressed bytes gets room for at most 1,100,000, whatever uncompressed size
    // it claims.
    const quint64 compressedRoom = part.compressedSize > bound / 1100 ? bound : part.compressedSize * 1100;
    data.reserve(int(std::min({part.size, compressedRoom, bound})));
    // inflated runs on over the parts since open, so this bound holds for the package as a whole,
    // while maxPartSize holds for the single part.
    const qint64 packageBound = use == Reading ? ReadBounds::maxXmlBytes : maxPackageSize;
    bool tooLarge = false;
    bool damaged = false;
    char buffer[65536];
    // Zero is the end of the entry, a negative value an error from the library. A piece is checked
    // against both bounds before it is appended.
    for (int n; (n = unzReadCurrentFile(file, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            damaged = true;
            break;
        }
        if (data.size() + n > maxPartSize || inflated + n > packageBound) {
            tooLarge = true;
            break;
        }
        data.append(buffer, n);
        inflated += n;
    }
    // A check sum that does not match is told when the entry is closed.
    if (unzCloseCurrentFile(file) != UNZ_OK && !tooLarge)
        damaged = true;
    // Slack of up to one buffer is left, as giving it back may cost a new allocation and a copy.
    if (data.capacity() > data.size() + int(sizeof buffer))
        data.squeeze();
    // Too large refuses the workbook as a whole; damage sets no refusal, so other parts can still
    // be read.
    if (tooLarge) {
        error = QStringLiteral("%1 is too large").arg(part.name);
        refused = TooLarge;
        data.clear();
        return false;
    }
    if (damaged) {
        error = QStringLiteral("cannot read %1").arg(part.name);
        data.clear();
        return false;
    }
    return true;
}

// Replaces the part's content and creates the part if needed. The tree goes too, as it shows the
// old bytes, so pointers into it from readTree or editTree are invalid afterwards.
void XlsxPackage::setPartData(const QString& name, const QByteArray& data)
{
    Part* part = addPart(name);
    part->data = data;
    part->zipped = false;
    part->tree.reset();
    part->treeRead = false;
    part->edited = false;
}

// Relationships and a content type that name the part stay behind; prepareSave shows the full
// sequence with the calculation chain.
void XlsxPackage::removePart(const QString& name)
{
    Part* part = findPart(name);
    if (!part)
        return;
    // The key is the name inside the part, so this has to come before the part is destroyed.
    worksheets.erase(part->name);
    partIndex.erase(name.toLower());
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        if (it->get() == part) {
            parts.erase(it);
            break;
        }
    }
}

// Parses the part on first use and keeps the tree, so later calls return the same one. Null stands
// for a missing part, a failed parse or a refusal while inflating.
const XmlTree* XlsxPackage::readTree(const QString& name)
{
    Part* part = findPart(name);
    if (!part)
        return nullptr;
    if (!part->treeRead) {
        part->treeRead = true;
        auto tree = std::make_unique<XmlTree>();
        QString parseError;
        const QByteArray data = bytesOf(*part);
        if (refused != NotRefused)
            return nullptr;
        // The tree is charged to held, the budget of the whole workbook. Comments matter where a
        // tree may be written back, so they are dropped when reading.
        if (tree->parse(data, &parseError, &held, use == Reading ? XmlTree::DropComments : XmlTree::KeepComments)) {
            part->tree = std::move(tree);
        } else {
            qWarning() << "XlsxPackage: part" << name << "is no XML:" << parseError;
            // TooDeep outranks TooLarge: once set, it is not overwritten here.
            if (tree->pastBounds() && refused != TooDeep)
                refused = tree->tooDeep() ? TooDeep : TooLarge;
        }
    }
    return part->tree.get();
}

// Marks the part as edited, which makes writePart write the tree in place of the stored bytes. A
// method that alters nodes has to come through here, or its changes may be missing from the saved
// file.
XmlTree* XlsxPackage::editTree(const QString& name)
{
    if (!readTree(name))
        return nullptr;
    Part* part = findPart(name);
    part->edited = true;
    return part->tree.get();
}

// ---- relationships and content types ---------------------------------------------------

QString XlsxPackage::relationshipsPartName(const QString& source)
{
    // The empty source stands for the package itself, whose relationships lead to the workbook.
    if (source.isEmpty())
        return rootRelationshipsPart;
    // xl/workbook.xml gives xl/_rels/workbook.xml.rels.
    const QString folder = folderOf(source);
    return folder + QStringLiteral("_rels/") + source.mid(folder.size()) + QStringLiteral(".rels");
}

QVector<XlsxPackage::Relationship> XlsxPackage::relationships(const QString& source)
{
    QVector<Relationship> found;
    const XmlTree* tree = readTree(relationshipsPartName(source));
    if (!tree)
        return found;
    for (const XmlNode* node : tree->root->childElements(QStringLiteral("Relationship"))) {
        Relationship r;
        r.id = node->attribute(QStringLiteral("Id"));
        r.type = node->attribute(QStringLiteral("Type"));
        r.external = isExternal(node);
        // An external target, such as a web address, is passed on as written; resolving it like a
        // path would lose its double slash.
        r.target = r.external ? node->attribute(QStringLiteral("Target")) : targetPart(source, node);
        found.append(r);
    }
    return found;
}

// Creates the source's relationships part if there is none, then adds an entry and returns its new
// id, or an empty string if that part cannot be parsed. It does not look for an existing
// relationship to the same part.
QString XlsxPackage::addRelationship(const QString& source, const QString& type, const QString& part)
{
    const QString relsName = relationshipsPartName(source);
    if (!hasPart(relsName)) {
        setPartData(relsName, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                                                "2006/relationships\"/>"));
    }
    XmlTree* tree = editTree(relsName);
    if (!tree)
        return QString();
    std::set<QString> ids;
    for (const XmlNode* node : tree->root->childElements(QStringLiteral("Relationship")))
        ids.insert(node->attribute(QStringLiteral("Id")));
    // Starts past the number of different ids and climbs while the id is taken: rId1 and rId3 are
    // two, so rId3 is tried first, found taken, and rId4 is used.
    int n = int(ids.size()) + 1;
    while (ids.count(QStringLiteral("rId%1").arg(n)))
        ++n;
    const QString id = QStringLiteral("rId%1").arg(n);
    XmlNode* node = tree->root->appendElement(QStringLiteral("Relationship"));
    node->setAttribute(QStringLiteral("Id"), id);
    node->setAttribute(QStringLiteral("Type"), type);
    node->setAttribute(QStringLiteral("Target"), relativeTarget(source, part));
    return id;
}

// Targets are resolved before the comparison, so relative and absolute spellings of the part both
// match, whatever the case of their letters. External targets are left alone.
void XlsxPackage::removeRelationshipsTo(const QString& source, const QString& part)
{
    const QString relsName = relationshipsPartName(source);
    if (!readTree(relsName))
        return;
    XmlTree* tree = editTree(relsName);
    for (XmlNode* node : tree->root->childElements(QStringLiteral("Relationship"))) {
        if (!isExternal(node) && targetPart(source, node).compare(part, Qt::CaseInsensitive) == 0)
            tree->root->removeChild(node);
    }
}

// An Override for the part itself wins over a Default for its extension. An empty string means
// that neither is there.
QString XlsxPackage::contentType(const QString& part)
{
    const XmlTree* tree = readTree(contentTypesPart);
    if (!tree)
        return QString();
    const QString partName = QLatin1Char('/') + part;
    for (const XmlNode* node : tree->root->childElements(QStringLiteral("Override"))) {
        if (node->attribute(QStringLiteral("PartName")).compare(partName, Qt::CaseInsensitive) == 0)
            return node->attribute(QStringLiteral("ContentType"));
    }
    const QString extension = part.mid(part.lastIndexOf(QLatin1Char('.')) + 1);
    for (const XmlNode* node : tree->root->childElements(QStringLiteral("Default"))) {
        if (node->attribute(QStringLiteral("Extension")).compare(extension, Qt::CaseInsensitive) == 0)
            return node->attribute(QStringLiteral("ContentType"));
    }
    return QString();
}

// Works on Override entries and leaves the Defaults alone. An empty type removes the part's entry,
// which prepareSave uses when it drops a part.
void XlsxPackage::setContentType(const QString& part, const QString& type)
{
    XmlTree* tree = editTree(contentTypesPart);
    if (!tree)
        return;
    const QString partName = QLatin1Char('/') + part;
    for (XmlNode* node : tree->root->childElements(QStringLiteral("Override"))) {
        if (node->attribute(QStringLiteral("PartName")).compare(partName, Qt::CaseInsensitive) == 0) {
            if (type.isEmpty())
                tree->root->removeChild(node);
            else
                node->setAttribute(QStringLiteral("ContentType"), type);
            return;
        }
    }
    if (type.isEmpty())
        return;
    XmlNode* node = tree->root->appendElement(QStringLiteral("Override"));
    node->setAttribute(QStringLiteral("PartName"), partName);
    node->setAttribute(QStringLiteral("ContentType"), type);
}

// The first relationship of the type, looked up in the part's tree: a
// relationships part may hold hundreds of thousands, and their targets are
// resolved only for the one wanted.
QString XlsxPackage::partFor(const QString& source, const QString& type)
{
    const XmlTree* tree = readTree(relationshipsPartName(source));
    if (!tree)
        return QString();
    for (const XmlNode* node : tree->root->childElements(QStringLiteral("Relationship"))) {
        if (node->attribute(QStringLiteral("Type")) == type && !isExternal(node))
            return targetPart(source, node);
    }
    return QString();
}

// ---- workbook -------------------------------------------------------------------------------

QString XlsxPackage::workbookPartName()
{
    // Found through the root relationships instead of a fixed name, as the package format leaves
    // the name of the workbook part open.
    return partFor(QString(), officeDocumentType);
}

// With edit false the node is meant for reading, though its type is not const: changes to it are
// saved only if the part is marked as edited, which edit true sees to.
XmlNode* XlsxPackage::workbookRoot(bool edit)
{
    const QString name = workbookPartName();
    if (name.isEmpty())
        return nullptr;
    const XmlTree* tree = edit ? editTree(name) : readTree(name);
    return tree ? tree->root.get() : nullptr;
}

// For editing, a missing sheets element is created; for reading, null is returned and the tree
// stays untouched.
XmlNode* XlsxPackage::sheetsNode(bool edit)
{
    XmlNode* root = workbookRoot(edit);
    if (!root)
        return nullptr;
    return edit ? root->ensureChild(QStringLiteral("sheets"), workbookOrder()) : root->child(QStringLiteral("sheets"));
}

QVector<XmlNode*> XlsxPackage::sheetNodes(bool edit)
{
    const XmlNode* sheets = sheetsNode(edit);
    return sheets ? sheets->childElements(QStringLiteral("sheet")) : QVector<XmlNode*>();
}

int XlsxPackage::sheetCount()
{
    return sheetNodes(false).size();
}

QStringList XlsxPackage::sheetNames()
{
    QStringList names;
    for (const XmlNode* sheet : sheetNodes(false))
        names << sheet->attribute(QStringLiteral("name"));
    return names;
}

QString XlsxPackage::sheetPartName(int index)
{
    // value gives an empty name for an index outside the list. prepareSave relies on that for -1,
    // its earlier active sheet in a new package.
    return sheetPartNames().value(index);
}

// In one pass over the sheets and one over the workbook's relationships.
QStringList XlsxPackage::sheetPartNames()
{
    QStringList names;
    const XmlNode* root = workbookRoot(false);
    const QString workbook = workbookPartName();
    const XmlTree* tree = readTree(relationshipsPartName(workbook));
    if (!root || !tree)
        return names;
    // The file chooses the prefix of the r:id attribute. The prefix comes with its colon, as the
    // fallback shows.
    QString prefix = root->namespacePrefix(Xlsx::relationshipsNamespace);
    if (prefix.isNull())
        prefix = QStringLiteral("r:");
    // By id, ordered: the file chooses them. The first of each; an external
    // target names no part.
    std::map<QString, const XmlNode*> byId;
    for (const XmlNode* node : tree->root->childElements(QStringLiteral("Relationship")))
        byId.emplace(node->attribute(QStringLiteral("Id")), node);
    for (const XmlNode* sheet : sheetNodes(false)) {
        const auto found = byId.find(sheet->attribute(prefix + QStringLiteral("id")));
        const XmlNode* r = found != byId.end() ? found->second : nullptr;
        // A sheet without a usable relationship still gets an entry, an empty one, so that
        // positions here match those in sheetNames.
        names << (!r || isExternal(r) ? QString() : targetPart(workbook, r));
    }
    return names;
}

// A sheet takes a part, a content type, a relationship from the workbook and a sheet element that
// refers to this relationship by id. Returns the index of the new sheet, which comes last, or -1
// if there is no workbook to add it to.
int XlsxPackage::addSheet(const QString& name)
{
    const QString workbook = workbookPartName();
    XmlNode* root = workbookRoot(true);
    if (!root)
        return -1;
    // The first free number: with sheet1.xml and sheet3.xml present, the new part is sheet2.xml.
    // It says nothing about the sheet's position.
    int number = 1;
    while (hasPart(QStringLiteral("xl/worksheets/sheet%1.xml").arg(number)))
        ++number;
    const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(number);
    addPart(part);
    // The part itself has no bytes. Its content lives in this worksheet, made without a tree and
    // stored under the name writePart looks up.
    worksheets[part] = std::make_unique<XlsxWorksheet>(nullptr, sharedStrings());
    setContentType(part, Xlsx::worksheetContentType);
    const QString id = addRelationship(workbook, Xlsx::worksheetType, part);

    QString prefix = root->namespacePrefix(Xlsx::relationshipsNamespace);
    if (prefix.isNull()) {
        root->setAttribute(QStringLiteral("xmlns:r"), Xlsx::relationshipsNamespace);
        prefix = QStringLiteral("r:");
    }
    XmlNode* sheets = sheetsNode(true);
    // One above the highest id in use. With ids 1 and 3 this gives 4, where the number of sheets
    // plus one would give 3 a second time.
    int sheetId = 1;
    for (const XmlNode* sheet : sheets->childElements(QStringLiteral("sheet")))
        sheetId = std::max(sheetId, sheet->attribute(QStringLiteral("sheetId")).toInt() + 1);
    XmlNode* sheet = sheets->appendElement(QStringLiteral("sheet"));
    sheet->setAttribute(QStringLiteral("name"), name);
    sheet->setAttribute(QStringLiteral("sheetId"), QString::number(sheetId));
    sheet->setAttribute(prefix + QStringLiteral("id"), id);
    return sheets->childElements(QStringLiteral("sheet")).size() - 1;
}

// The index is checked with a read first, so a call that fails does not mark the workbook as
// edited. The part keeps its name, and formulas that mention the old sheet name are not touched
// here.
bool XlsxPackage::renameSheet(int index, const QString& name)
{
    if (index < 0 || index >= sheetCount())
        return false;
    sheetNodes(true)[index]->setAttribute(QStringLiteral("name"), name);
    return true;
}

// A choice made with setCurrentSheet comes first, then activeTab from the file. A tab outside the
// sheets falls back to the first: activeTab 5 in a workbook of three sheets gives 0. Without
// sheets the result is -1.
int XlsxPackage::currentSheet()
{
    if (activeSheet >= 0)
        return activeSheet;
    const int count = sheetCount();
    if (count == 0)
        return -1;
    const XmlNode* root = workbookRoot(false);
    const XmlNode* views = root ? root->child(QStringLiteral("bookViews")) : nullptr;
    const XmlNode* view = views ? views->child(QStringLiteral("workbookView")) : nullptr;
    const int active = view ? view->attribute(QStringLiteral("activeTab"), QStringLiteral("0")).toInt() : 0;
    return active >= 0 && active < count ? active : 0;
}

// Tells whether serial dates count from 1904 instead of 1900. XML allows both 1 and true for a set
// flag; a missing attribute means false.
bool XlsxPackage::date1904()
{
    const XmlNode* root = workbookRoot(false);
    const XmlNode* properties = root ? root->child(QStringLiteral("workbookPr")) : nullptr;
    const QString value = properties ? properties->attribute(QStringLiteral("date1904")).trimmed() : QString();
    return value == QLatin1String("1") || value == QLatin1String("true");
}

// Stays in memory until prepareSave writes it. An index outside the sheets is ignored and the
// earlier choice remains.
void XlsxPackage::setCurrentSheet(int index)
{
    if (index >= 0 && index < sheetCount())
        activeSheet = index;
}

// Made on first use and then kept, so that edits gather in one object. The package owns it;
// removePart and open destroy it.
XlsxWorksheet* XlsxPackage::worksheet(int index)
{
    const QString part = sheetPartName(index);
    if (part.isEmpty())
        return nullptr;
    const Part* p = findPart(part);
    if (!p)
        return nullptr;
    // Looked up by the part's own name instead of the relationship's target: the two may differ in
    // case, and writePart searches with the part's name.
    const auto existing = worksheets.find(p->name);
    if (existing != worksheets.end())
        return existing->second.get();
    std::unique_ptr<XmlTree> tree = takeTree(p->name);
    if (!tree)
        return nullptr;
    auto& sheet = worksheets[p->name];
    sheet = std::make_unique<XlsxWorksheet>(std::move(tree), sharedStrings());
    return sheet.get();
}

// Hands the tree to the caller, so that its content is not held twice. The stored bytes are
// untouched, and writePart can still use them while the new owner is unmodified. treeRead goes
// back to false so that a later readTree parses again instead of returning null.
std::unique_ptr<XmlTree> XlsxPackage::takeTree(const QString& name)
{
    if (name.isEmpty() || !readTree(name))
        return nullptr;
    Part* part = findPart(name);
    part->treeRead = false;
    return std::move(part->tree);
}

// Styles and strings are read from their parts; a workbook without such a
// part gets one when it is saved with something in it.
XlsxStyles* XlsxPackage::styles()
{
    if (!styleSheet) {
        stylesPart = partFor(workbookPartName(), stylesType);
        std::unique_ptr<XmlTree> tree = takeTree(stylesPart);
        // An empty name tells addMissingPart that a part has to be made once there are styles to
        // save.
        if (!tree)
            stylesPart.clear();
        styleSheet = std::make_unique<XlsxStyles>(std::move(tree));
    }
    return styleSheet.get();
}

XlsxSharedStrings* XlsxPackage::sharedStrings()
{
    if (!strings) {
        stringsPart = partFor(workbookPartName(), sharedStringsType);
        Part* part = stringsPart.isEmpty() ? nullptr : findPart(stringsPart);
        if (!part)
            stringsPart.clear();
        // The table takes the bytes themselves and not a tree from readTree, but is charged to the
        // same budget.
        strings = std::make_unique<XlsxSharedStrings>(part ? bytesOf(*part) : QByteArray(), &held);
        if (use == Reading)
            strings->dropSource();
        // A refusal by the table becomes one of the package, which stops inflate from reading
        // further parts.
        if (strings->isRefused() && refused != TooDeep)
            refused = strings->isTooDeep() ? TooDeep : TooLarge;
    }
    return strings.get();
}

// name is the member that remembers the part, stylesPart or stringsPart. If it is set, nothing
// happens; otherwise it receives the name chosen here. The new part has no bytes of its own yet.
void XlsxPackage::addMissingPart(QString& name, const QString& wanted, const QString& type,
                                 const QString& contentTypeName)
{
    if (!name.isEmpty())
        return;
    name = wanted;
    // A part of the wanted name may exist without being the one the workbook refers to. The last
    // four characters, .xml, make way for a number: xl/styles.xml, then xl/styles2.xml, then
    // xl/styles3.xml.
    for (int n = 2; hasPart(name); ++n)
        name = wanted.left(wanted.size() - 4) + QString::number(n) + QStringLiteral(".xml");
    addPart(name);
    addRelationship(workbookPartName(), type, name);
    setContentType(name, contentTypeName);
}

// ---- reading and writing the zip file ---------------------------------------------------------

bool XlsxPackage::open(const QString& path, Use opening)
{
    // A package can be opened again, so what came from an earlier file goes first. The index holds
    // plain pointers into parts, so both are emptied together, and the budget and the byte count
    // start afresh.
    parts.clear();
    partIndex.clear();
    worksheets.clear();
    styleSheet.reset();
    strings.reset();
    stylesPart.clear();
    stringsPart.clear();
    activeSheet = -1;
    refused = NotRefused;
    error.clear();
    use = opening;
    held = workbookBudget();
    inflated = 0;

    zip = std::make_unique<QuaZip>(path);
    if (!zip->open(QuaZip::mdUnzip)) {
        error = QStringLiteral("no zip file (%1)").arg(zip->getZipError());
        zip.reset();
        return false;
    }
    if (!readListing()) {
        zip.reset();
        return false;
    }
    if (use == Editing) {
        for (const auto& part : parts) {
            // An empty result alone is no failure, as a part may be empty. When editing, bytesOf
            // clears zipped if it succeeds, so a part still zipped after the call could not be
            // read. The call therefore has to come first in the condition.
            if (bytesOf(*part).isEmpty() && part->zipped) {
                zip.reset();
                return false;
            }
        }
        // The bytes are in memory now, so the file is let go and save can write to the same path.
        zip.reset();
    }
    if (!hasPart(contentTypesPart) || workbookPartName().isEmpty() || !workbookRoot(false)) {
        // An error set while a part was inflated says more than this general one, so it is kept.
        if (error.isEmpty())
            error = QStringLiteral("no workbook");
        zip.reset();
        return false;
    }
    // activeSheet is still -1 here, so this is the tab the file gives; prepareSave compares
    // against it.
    loadedActiveSheet = currentSheet();
    return true;
}

// The entries first: each part counts against the bounds of a workbook.
// Names are read with the zip library itself: the zip object would keep a
// map of every name besides, and cut names longer than 256 bytes.
bool XlsxPackage::readListing()
{
    unzFile file = zip->getUnzFile();
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(file, &global) != UNZ_OK) {
        error = QStringLiteral("damaged zip file");
        return false;
    }
    // This count is what the file claims. The loop below counts the entries again, since there may
    // be more of them than claimed.
    if (global.number_entry > quint64(maxParts)) {
        error = QStringLiteral("too many parts (%1)").arg(global.number_entry);
        refused = TooLarge;
        return false;
    }
    QTextCodec* localNames = QTextCodec::codecForLocale();
    // The zip format stores the length of a name in 16 bits, so a name has at most 65535 bytes and
    // fits with one to spare.
    QByteArray name(0x10000, '\0');
    qint64 entries = 0;
    qint64 listed = 0;
    int status = unzGoToFirstFile(file);
    for (; status == UNZ_OK; status = unzGoToNextFile(file)) {
        unz_file_info64 info{};
        status = unzGetCurrentFileInfo64(file, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0);
        if (status != UNZ_OK)
            break;
        // The fixed part of a listed entry, its name, extra field and comment.
        listed += 46 + qint64(info.size_filename) + qint64(info.size_file_extra) + qint64(info.size_file_comment);
        // listed bounds the directory as a whole: an entry with a name of 20 bytes, no extra field
        // and no comment adds 66.
        if (++entries > maxParts || listed > maxListingSize) {
            error = QStringLiteral("too many parts");
            refused = TooLarge;
            return false;
        }
        // Refers to the buffer without copying it, so it holds only until the next entry is read;
        // partName has its own copy.
        const QByteArray bytes = QByteArray::fromRawData(name.constData(), int(info.size_filename));
        // Bit 11 of the flags marks a name as UTF-8; other names are read in the encoding of the
        // locale.
        const QString partName = (info.flag & 0x0800) != 0 ? QString::fromUtf8(bytes) : localNames->toUnicode(bytes);
        // A name that ends in a slash is a folder entry and no part, though it has been counted
        // above.
        if (partName.endsWith(QLatin1Char('/')))
            continue;
        // Two parts of one name: which of them a program reads is anybody's
        // guess, so the package is invalid.
        if (findPart(partName)) {
            // findPart ignores case, so names that differ in case alone count as the same.
            error = QStringLiteral("two parts named %1").arg(partName);
            refused = Damaged;
            return false;
        }
        if (!held.take(1, 0, partName.size())) {
            error = QStringLiteral("too many parts");
            refused = TooLarge;
            return false;
        }
        Part* part = addPart(partName);
        // The position lets inflate go straight to the entry later, in whatever order parts are
        // asked for.
        part->zipped = unzGetFilePos64(file, &part->entry) == UNZ_OK;
        part->size = info.uncompressed_size;
        part->compressedSize = info.compressed_size;
        if (!part->zipped) {
            error = QStringLiteral("cannot read %1").arg(partName);
            return false;
        }
    }
    // The walk has to finish with the end of the list. Another status, also one from the break
    // above, means that entries may be missing.
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        error = QStringLiteral("damaged zip file (%1)").arg(status);
        return false;
    }
    return true;
}

// For a package opened for reading: trees already parsed stay usable, but a part that still has to
// be inflated gives an error from now on.
void XlsxPackage::closeFile()
{
    zip.reset();
}

// Takes the newest form of the part: a modified worksheet, style sheet or string table, then an
// edited tree, then the stored bytes. A part read for editing and not changed thus goes out byte
// for byte as it came in.
bool XlsxPackage::writePart(const Part& part, QIODevice* device)
{
    const auto sheet = worksheets.find(part.name);
    if (sheet != worksheets.end() && sheet->second->isModified())
        return sheet->second->write(device);
    if (part.name == stylesPart && styleSheet && styleSheet->isModified())
        return styleSheet->write(device);
    if (part.name == stringsPart && strings && strings->isModified())
        return strings->write(device);
    if (part.edited && part.tree)
        return part.tree->write(device);
    return device->write(part.data) == part.data.size();
}

// Brings the parts in line with the changed objects. It may add and remove parts, so save has to
// run it before its loop over them.
bool XlsxPackage::prepareSave()
{
    XmlNode* root = workbookRoot(false);
    if (!root) {
        error = QStringLiteral("no workbook");
        return false;
    }
    if (sheetCount() == 0)
        addSheet(QStringLiteral("Sheet1"));
    if (styleSheet && styleSheet->isModified())
        addMissingPart(stylesPart, QStringLiteral("xl/styles.xml"), stylesType, stylesContentType);
    if (strings && strings->isModified())
        addMissingPart(stringsPart, QStringLiteral("xl/sharedStrings.xml"), sharedStringsType,
                       sharedStringsContentType);

    // Gathered before the tab is switched below, which marks sheets as modified: the switch alone
    // does not drop the calculation chain in this save.
    bool sheetsChanged = false;
    bool formulas = false;
    for (const auto& entry : worksheets) {
        sheetsChanged = sheetsChanged || entry.second->isModified();
        formulas = formulas || entry.second->hasNewFormulas();
    }
    // Formulas are written without results: the program that opens the
    // workbook computes them all, and no stale calculation chain remains.
    if (formulas || fullCalculation) {
        root = workbookRoot(true);
        root->ensureChild(QStringLiteral("calcPr"), workbookOrder())
            ->setAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
    }
    if (sheetsChanged || fullCalculation) {
        // The chain lists cells with formulas and may no longer fit once sheets have changed. Its
        // name comes from the relationship, so it is looked up before that is removed. The content
        // type goes too, as it would name a part that is gone.
        const QString calcChain = partFor(workbookPartName(), calcChainType);
        if (!calcChain.isEmpty()) {
            removeRelationshipsTo(workbookPartName(), calcChain);
            setContentType(calcChain, QString());
            removePart(calcChain);
        }
    }

    if (activeSheet >= 0 && activeSheet != loadedActiveSheet) {
        root = workbookRoot(true);
        XmlNode* views = root->ensureChild(QStringLiteral("bookViews"), workbookOrder());
        XmlNode* view = views->child(QStringLiteral("workbookView"));
        if (!view)
            view = views->appendElement(QStringLiteral("workbookView"));
        view->setAttribute(QStringLiteral("activeTab"), QString::number(activeSheet));
        // Both sheets change: if the old one kept tabSelected, two tabs would be selected at once
        // and be treated as a group. For an old index of -1, worksheet returns null and the step
        // is skipped.
        for (int index : {loadedActiveSheet, activeSheet}) {
            XlsxWorksheet* sheet = worksheet(index);
            if (!sheet)
                continue;
            XmlNode* sheetViews = sheet->xml().root->ensureChild(QStringLiteral("sheetViews"), XlsxWorksheet::elementOrder());
            XmlNode* sheetView = sheetViews->child(QStringLiteral("sheetView"));
            if (!sheetView) {
                sheetView = sheetViews->appendElement(QStringLiteral("sheetView"));
                sheetView->setAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
            }
            if (index == activeSheet)
                sheetView->setAttribute(QStringLiteral("tabSelected"), QStringLiteral("1"));
            else
                sheetView->removeAttribute(QStringLiteral("tabSelected"));
            // The tree was changed from outside the worksheet; without this mark writePart could
            // still take the stored bytes.
            sheet->markModified();
        }
        loadedActiveSheet = activeSheet;
    }
    return true;
}

bool XlsxPackage::save(const QString& path)
{
    error.clear();
    // A package opened for reading keeps no inflated bytes and drops comments, so it has nothing
    // complete to write back.
    if (use == Reading) {
        error = QStringLiteral("opened for reading only");
        return false;
    }
    if (!prepareSave())
        return false;
    // Collects the output in a temporary file that takes the place of path at commit, so a save
    // that fails before leaves the old file as it was.
    QSaveFile file(path);
    // Unbuffered: every failing write reaches the zip writer; the buffer's
    // flush on commit would let a file cut short by a full disk count as
    // written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    // Hides the member of the same name, which serves reading.
    QuaZip zip(&file);
    // The zip object would otherwise close the device as well, but a QSaveFile has to be finished
    // with commit.
    zip.setAutoClose(false);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) {
        error = QStringLiteral("cannot create the zip file (%1)").arg(zip.getZipError());
        return false;
    }
    bool ok = true;
    // A part is put together in memory first, so that its length can be compared with what the zip
    // entry took.
    QByteArray bytes;
    for (const auto& part : parts) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!writePart(*part, &buffer)) {
            error = QStringLiteral("cannot write %1").arg(part->name);
            ok = false;
            break;
        }
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(part->name))
            || entry.write(bytes) != bytes.size()) {
            error = QStringLiteral("cannot write %1 (%2)").arg(part->name).arg(entry.getZipError());
            ok = false;
            break;
        }
        // Closing writes out the rest of the compressed data, so an error may show only now.
        entry.close();
        if (entry.getZipError() != ZIP_OK) {
            error = QStringLiteral("cannot write %1 (%2)").arg(part->name).arg(entry.getZipError());
            ok = false;
            break;
        }
    }
    // Writes the directory at the end of the zip file, without which the entries cannot be listed,
    // so a failure here counts as much as one in a part.
    zip.close();
    if (ok && zip.getZipError() != ZIP_OK) {
        error = QStringLiteral("cannot close the zip file (%1)").arg(zip.getZipError());
        ok = false;
    }
    if (!ok)
        return false;  // the unfinished file is discarded
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
