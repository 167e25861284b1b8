// The two document services the windows of the frame use without depending
// on the documents library: writing a rich-text document as HTML (the
// rich-text editor) and making the print-preview dialog (the editor dialogs'
// preview). Each is a replaceable function with a plain default that works on
// its own; the documents library installs its real writer and preview through
// installDocumentServices() at program start.
#pragma once

#include <QtGlobal>
#include <qnamespace.h>

#include <functional>
#include <memory>

class QDialog;
class QIODevice;
class QTextDocument;
class QWidget;

// How a document is written as HTML. Every option is off by default.
struct HtmlWriteOptions
{
    // Neither the document type nor the html, head and body envelope: only
    // the content, for embedding into another page.
    bool bodyOnly = false;
    // Images are not embedded as data: the plain writer refers to them by
    // their names, the documents' writer leaves them out.
    bool noEmbeddedImages = false;
    // No-break spaces become plain blanks and runs of blanks one blank;
    // otherwise no-break spaces are written as "&nbsp;".
    bool plainBlanks = false;
};

// Writes the document into the device, opening it write-only when it is not
// open; false when the device cannot be written or a write fails. The device
// is closed afterwards (a buffer keeps its data).
using HtmlDocumentWriter = std::function<bool(QIODevice*, QTextDocument*, const HtmlWriteOptions&)>;

bool writeDocumentHtml(QIODevice* device, QTextDocument* document, const HtmlWriteOptions& options);

// Replaces the writer; returns the one installed before. An empty writer
// restores the plain one.
HtmlDocumentWriter setHtmlDocumentWriter(HtmlDocumentWriter writer);

// The plain writer: the toolkit's own HTML export of the document, cut to
// its body when asked; images are always referred to by their names.
bool plainHtmlDocumentWriter(QIODevice* device, QTextDocument* document, const HtmlWriteOptions& options);

// Makes a print-preview dialog, owned by the caller, that emits the signal
// paintRequested(QPrinter*) whenever it needs the pages painted. The caller
// connects to that signal and runs the dialog modally through runDialog().
using PrintPreviewFactory = std::function<std::unique_ptr<QDialog>(QWidget* parent, Qt::WindowFlags flags)>;

std::unique_ptr<QDialog> createPrintPreview(QWidget* parent, Qt::WindowFlags flags);

// Replaces the factory; returns the one installed before. An empty factory
// restores the plain preview (PlainPrintPreview).
PrintPreviewFactory setPrintPreviewFactory(PrintPreviewFactory factory);
