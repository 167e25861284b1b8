// The writers' tests take the content of a document as test data: a
// function that builds it into the document given.
#pragma once

#include <QMetaType>

class QTextDocument;

using DocumentBuilder = void (*)(QTextDocument&);
Q_DECLARE_METATYPE(DocumentBuilder)
