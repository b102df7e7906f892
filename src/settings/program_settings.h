#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace scope {

// The largest settings file the program reads, in bytes. The program's own file is a few
// kilobytes; one larger than this was not written by it, and parsing it would hold up the
// window for seconds and fill memory.
inline constexpr qint64 LargestSettingsFile = 1024 * 1024;

// The path of the program's settings file (QSettings of the application's names, in the user's
// scope), found without reading it.
QString settingsFilePath();

// Sets aside a settings file larger than LargestSettingsFile before anything reads it: it is
// renamed beside itself with ".bad" added (an older such file is replaced), so that the program
// starts from its defaults and the file is still there to look at. Where it cannot be renamed,
// the settings of this run go to an empty folder of their own instead, and are not kept. Returns
// what to tell the user, or nothing when the file is of a sane size or absent. Call from the GUI
// thread before any QSettings of the program is made.
std::optional<QString> setAsideOversizedSettings();

// The program's settings under one group, read with checks and written with a report of a write
// that fails. Every value read is checked as a typed value is: a number must be finite and in its
// range, a flag true or false, a text short, a window's place on the screen; a value that fails
// is taken as its default, and the rest of the file is kept. The writes of the object go to the
// file when it is destroyed; where they cannot (the file is read-only, or a folder stands in its
// place) the loss is told once a run, through settingsLossReport.
//
// GUI thread only.
class ProgramSettings {
public:
    explicit ProgramSettings(const QString& group = {});
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    bool flag(const QString& key, bool fallback) const;
    int integer(const QString& key, int fallback, int lowest, int highest) const;
    double real(const QString& key, double fallback, double lowest, double highest) const;
    // A real of the range, or nothing when the key is absent or its value fails.
    std::optional<double> optionalReal(const QString& key, double lowest, double highest) const;
    // `count` reals of the range, or nothing when the key is absent or any of them fails.
    std::optional<std::vector<double>> reals(const QString& key, int count, double lowest,
                                             double highest) const;
    // A text of at most `longest` characters.
    QString text(const QString& key, const QString& fallback = {}, qsizetype longest = 1024) const;
    // One of `choices`, or `fallback`.
    QString choice(const QString& key, const QStringList& choices, const QString& fallback) const;

    // Gives the top-level `window` the place on the screen remembered under `key` and returns
    // true; a place that does not fit the screen it would open on, or is no place at all, leaves
    // the window as it was and returns false.
    bool restoreWindowPlace(const QString& key, QWidget& window) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

private:
    QSettings m_settings;
    bool m_written = false;
};

// What the program does when its settings cannot be kept: `report` is called with the text to
// tell, once a run, at the first write that fails. With no report set, the text waits for
// untoldSettingsLoss. GUI thread only.
void setSettingsLossReport(std::function<void(const QString& text)> report);
// The loss of settings not told yet, once: main() prints it when the windows are gone.
std::optional<QString> untoldSettingsLoss();

} // namespace scope
