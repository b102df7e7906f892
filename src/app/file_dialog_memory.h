#pragma once

#include <QString>
#include <QStringList>

namespace scope {

// The folder and the file type last chosen in one of the program's file dialogs, kept between
// runs in the program's settings under fileDialogs/<dialog>. Only the dialogs use it; the
// controls of the main window keep their start state.
//
// Call from the GUI thread only.
class FileDialogMemory {
public:
    explicit FileDialogMemory(QString dialog);

    // The folder last chosen in this dialog, while it still exists; otherwise `fallback`.
    QString folder(const QString& fallback) const;
    // `suggested` moved into the remembered folder, its file name kept.
    QString suggestedPath(const QString& suggested) const;
    // The file type last chosen, when it is still one of `filters`; otherwise the first of them.
    QString nameFilter(const QStringList& filters) const;
    // Remembers the folder of a chosen file and the type it was chosen with; an empty path (a
    // cancelled dialog) changes nothing.
    void remember(const QString& chosenPath, const QString& nameFilter) const;

private:
    QString key(const char* name) const;

    QString m_dialog;
};

} // namespace scope
