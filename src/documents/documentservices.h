// Installs the document services of this library into the seams the windows
// below it call (see frame/documentseam.h): the HTML writer JorvHtmlWriter
// for rich-text documents. The program calls it once at start; tests call it
// when they need the real services. Calling it again changes nothing.
#pragma once

void installDocumentServices();
