/*
 * Queues an answer that runs only when the dialog appears, so the strings are captured by copy and
 * seen must still exist then.
 */
#include "filechoice.h"

#include <QFileDialog>

void chooseFile(PromptRecorder& recorder, const QString& path, const QString& filterStart, FileChoice* seen)
{
    recorder.queueDialog([path, filterStart, seen](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        if (seen) {
            seen->folder = files.directory().absolutePath();
            seen->proposed = files.selectedFiles().value(0);
            seen->filters = files.nameFilters();
            seen->title = files.windowTitle();
        }
        // Comes after the recording, so seen holds the dialog's own proposal; the last matching
        // filter wins.
        for (const QString& filter : files.nameFilters()) {
            if (filter.startsWith(filterStart))
                files.selectNameFilter(filter);
        }
        files.selectFile(path);
        return int(QDialog::Accepted);
    });
}
