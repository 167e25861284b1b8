// Points the lists' editor-open hooks of the frame at the real editors of
// this library. Called once by the office program at start (and by tests
// that open editors through the lists). Editors not built yet keep the
// frame's stand-ins.
#pragma once

void installEditorOpeners();
