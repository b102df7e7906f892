#pragma once

#include <QString>

namespace scope {

// Decides where the export files go. They go beside the program file while that folder takes
// new files, so that a copy of the program run from a folder of its own keeps its files with
// it. An installed program's folder is not the user's to write, so otherwise they go to the
// user's own export folder, "Oscilloscope" in the documents folder, created when first needed.
//
// Not thread-safe: call from the GUI thread only, where the exports are written.
class ExportLocation {
public:
    static inline const QString userFolderName = QStringLiteral("Oscilloscope");

    // The folder for one export file.
    struct Target {
        QString folder;     // without a closing separator
        bool ready = false; // false when the folder is missing and could not be created
        QString reason;     // why the folder is not ready, in plain words; empty when it is
    };

    // documentsFolder is the user's documents folder; the user's export folder is made in it.
    ExportLocation(QString programFolder, QString documentsFolder);

    // Chooses the folder for a file written now and, when it is the user's export folder,
    // creates that folder if it is missing. Asked again for every file, so that a program
    // folder that becomes writable (or stops being so) while the program runs is followed.
    Target prepare();

    // True once per run, after the first export that went to the user's export folder: the
    // user is told then where the files are, since they are not beside the program.
    bool takeUserFolderNotice();

    QString userFolder() const;

    // The documents folder of the user running the program.
    static QString standardDocumentsFolder();

private:
    QString m_programFolder;
    QString m_documentsFolder;
    bool m_userFolderUsed = false;
    bool m_noticeGiven = false;
};

} // namespace scope
