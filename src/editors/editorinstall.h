// Points the frame's three editor-open hooks at the real editors of this
// library: the score-sheet editor ACSheetEdit, the person editor SportlerEdit
// and the club editor VereinEdit. Called once by the office program at start
// (and by tests that open editors through the lists); until then, and in the
// frame's own tests, the lists open the frame's stand-ins.
#pragma once

void installEditorOpeners();
