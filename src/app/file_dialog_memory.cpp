/*
 * Keeps a dialog's last folder and file type as two settings under the dialog's name. The settings
 * are read afresh at each call and checked before use, so objects made with the same name share
 * one memory.
 */
#include "app/file_dialog_memory.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

#include "settings/program_settings.h"

namespace scope {

FileDialogMemory::FileDialogMemory(QString dialog)
    : m_dialog(std::move(dialog)) {}

QString FileDialogMemory::key(const char* name) const {
    return QStringLiteral("fileDialogs/%1/%2").arg(m_dialog, QLatin1String(name));
}

QString FileDialogMemory::folder(const QString& fallback) const {
    QString remembered = ProgramSettings().text(key("folder"));
    if (remembered.isEmpty() || !QFileInfo(remembered).isDir())
        return fallback;
    return remembered;
}

QString FileDialogMemory::suggestedPath(const QString& suggested) const {
    // With /c remembered, /a/b.wav becomes /c/b.wav; with no usable folder, its own /a is the
    // fallback.
    const QFileInfo about(suggested);
    return QDir(folder(about.path())).filePath(about.fileName());
}

QString FileDialogMemory::nameFilter(const QStringList& filters) const {
    QString remembered = ProgramSettings().text(key("type"));
    if (filters.contains(remembered))
        return remembered;
    return filters.isEmpty() ? QString() : filters.front();
}

void FileDialogMemory::remember(const QString& chosenPath, const QString& nameFilter) const {
    if (chosenPath.isEmpty())
        return;
    ProgramSettings settings;
    // Made absolute, so that a later run from another working directory finds the same folder.
    settings.setValue(key("folder"), QFileInfo(chosenPath).absolutePath());
    settings.setValue(key("type"), nameFilter);
}

} // namespace scope
