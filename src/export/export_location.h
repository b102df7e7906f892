#pragma once

#include <QString>

namespace scope {

// Decides where the export files go. A copy of the program run from a folder of its own keeps
// its files beside it while that folder takes new files. An installed program (from the package
// or `cmake --install`) shares its folder with every other program, and that folder is not the
// user's to write even when root runs it, so its files, like those of a copy whose folder takes
// no new files, go to the user's own export folder, "Oscilloscope" in the documents folder,
// created when first needed.
//
// Not thread-safe: call from the GUI thread only, where the exports are written.
class ExportLocation {
public:
    static inline const QString userFolderName = QStringLiteral("Oscilloscope");

    // The folder for one export file.
    struct Target {
        QString folder;          // without a closing separator
        bool ready = false;      // false when the folder is missing and could not be created
        QString reason;          // why the folder is not ready, in plain words; empty when it is
        bool userFolder = false; // the user's export folder, not the program's
    };

    // documentsFolder is the user's documents folder; the user's export folder is made in it.
    ExportLocation(QString programFolder, QString documentsFolder);

    // Chooses the folder for a file written now and, when it is the user's export folder,
    // creates that folder if it is missing. Asked again for every file, so that a program
    // folder that becomes writable (or stops being so) while the program runs is followed.
    Target prepare();

    // Notes that a file was written into the target's folder.
    void fileWritten(const Target& target);

    // True once per run, after the first export that wrote a file into the user's export folder:
    // the user is told then where the files are, since they are not beside the program.
    bool takeUserFolderNotice();

    QString userFolder() const;

    // Whether the program in this folder is an installed one: its desktop entry lies where an
    // installation puts it, at installedMarker() from the program's folder.
    static bool isInstalledProgramFolder(const QString& programFolder);
    static QString installedMarker();

    // The documents folder of the user running the program.
    static QString standardDocumentsFolder();

private:
    QString m_programFolder;
    QString m_documentsFolder;
    bool m_installed = false;
    bool m_userFolderUsed = false;
    bool m_noticeGiven = false;
};

} // namespace scope
