#include "settings/program_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <memory>
#include <utility>

#include "placement/window_placement.h"

namespace scope {

namespace {

// A window's place as QWidget::saveGeometry writes it takes less than a hundred bytes.
constexpr qsizetype LongestWindowPlace = 1024;

// Whether a write of the settings has failed, and whether that was told, since the report was
// last set.
struct SettingsLoss {
    std::function<void(const QString&)> report;
    std::optional<QString> text;
    bool told = false;
};

SettingsLoss& settingsLoss() {
    static SettingsLoss loss;
    return loss;
}

void noteSettingsLoss(const QString& path) {
    SettingsLoss& loss = settingsLoss();
    if (loss.text)
        return;
    loss.text = QCoreApplication::translate(
                    "scope::ProgramSettings",
                    "Настройки не сохраняются: в файл %1 нельзя записать (он только для чтения, или на "
                    "его месте папка). Изменения настроек в этом запуске будут потеряны.")
                    .arg(QDir::toNativeSeparators(path));
    if (loss.report) {
        loss.told = true;
        loss.report(*loss.text);
    }
}

// A number as the settings file holds it: its text, read with a point.
std::optional<double> realOf(const QVariant& value) {
    if (!value.isValid() || value.typeId() == QMetaType::QVariantList ||
        value.typeId() == QMetaType::QStringList)
        return std::nullopt;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<double> realIn(const QVariant& value, double lowest, double highest) {
    const auto number = realOf(value);
    if (!number || *number < lowest || *number > highest)
        return std::nullopt;
    return number;
}

} // namespace

QString settingsFilePath() {
    // A QSettings of the program's own names would read the file as it is made; one of another
    // application name in the same organisation has its file in the same folder and reads none
    // of the program's.
    const QSettings probe(QSettings::defaultFormat(), QSettings::UserScope,
                          QCoreApplication::organizationName(), QStringLiteral("settings-probe"));
    const QFileInfo probed(probe.fileName());
    return probed.dir().filePath(QCoreApplication::applicationName() + QLatin1Char('.') + probed.suffix());
}

std::optional<QString> setAsideOversizedSettings() {
    const QString path = settingsFilePath();
    const QFileInfo file(path);
    if (!file.isFile() || file.size() <= LargestSettingsFile)
        return std::nullopt;
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    if (QFile::rename(path, aside)) {
        return QCoreApplication::translate(
                   "scope::ProgramSettings",
                   "Файл настроек %1 больше 1 МБ: программа его не читала и отложила как %2. Настройки "
                   "взяты по умолчанию.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside));
    }
    // The file stays where it is, unread: this run's settings live in a folder of their own.
    static std::unique_ptr<QTemporaryDir> runFolder;
    runFolder = std::make_unique<QTemporaryDir>();
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, runFolder->path());
    return QCoreApplication::translate(
               "scope::ProgramSettings",
               "Файл настроек %1 больше 1 МБ, и его нельзя отложить: программа его не читала. "
               "Настройки взяты по умолчанию, и изменения в этом запуске не сохранятся.")
        .arg(QDir::toNativeSeparators(path));
}

ProgramSettings::ProgramSettings(const QString& group) {
    if (!group.isEmpty())
        m_settings.beginGroup(group);
}

ProgramSettings::~ProgramSettings() {
    if (!m_written)
        return;
    m_settings.sync();
    // A file that cannot be parsed is written afresh; only a file that cannot be written loses
    // the changes.
    if (m_settings.status() == QSettings::AccessError)
        noteSettingsLoss(m_settings.fileName());
}

bool ProgramSettings::flag(const QString& key, bool fallback) const {
    const QVariant value = m_settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString written = value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
    if (written == QLatin1String("true"))
        return true;
    if (written == QLatin1String("false"))
        return false;
    return fallback;
}

int ProgramSettings::integer(const QString& key, int fallback, int lowest, int highest) const {
    const auto number = realIn(m_settings.value(key), lowest, highest);
    if (!number || *number != std::trunc(*number))
        return fallback;
    return static_cast<int>(*number);
}

double ProgramSettings::real(const QString& key, double fallback, double lowest, double highest) const {
    return realIn(m_settings.value(key), lowest, highest).value_or(fallback);
}

std::optional<double> ProgramSettings::optionalReal(const QString& key, double lowest, double highest) const {
    return realIn(m_settings.value(key), lowest, highest);
}

std::optional<std::vector<double>> ProgramSettings::reals(const QString& key, int count, double lowest,
                                                          double highest) const {
    const QVariantList list = m_settings.value(key).toList();
    if (list.size() != count)
        return std::nullopt;
    std::vector<double> numbers;
    for (const QVariant& value : list) {
        const auto number = realIn(value, lowest, highest);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

QString ProgramSettings::text(const QString& key, const QString& fallback, qsizetype longest) const {
    const QVariant value = m_settings.value(key);
    if (value.typeId() != QMetaType::QString)
        return fallback;
    QString written = value.toString();
    return written.size() > longest ? fallback : written;
}

QString ProgramSettings::choice(const QString& key, const QStringList& choices,
                                const QString& fallback) const {
    const QString chosen = text(key);
    return choices.contains(chosen) ? chosen : fallback;
}

bool ProgramSettings::restoreWindowPlace(const QString& key, QWidget& window) const {
    const QVariant value = m_settings.value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return false;
    const QByteArray place = value.toByteArray();
    if (place.isEmpty() || place.size() > LongestWindowPlace)
        return false;
    const QRect before = window.geometry();
    const Qt::WindowStates stateBefore = window.windowState();
    if (window.restoreGeometry(place)) {
        // The window as it would open must lie on the screen it opens on: a place made on a larger
        // screen, or written by something else, would open a window that covers the desktop.
        const QRect placed = window.geometry();
        const QRect area = availableAreaAt(placed);
        if (!placed.isEmpty() && (area.isEmpty() || area.contains(placed)))
            return true;
    }
    window.setWindowState(stateBefore);
    window.setGeometry(before);
    return false;
}

void ProgramSettings::setValue(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
    m_written = true;
}

void ProgramSettings::remove(const QString& key) {
    m_settings.remove(key);
    m_written = true;
}

void setSettingsLossReport(std::function<void(const QString& text)> report) {
    SettingsLoss& loss = settingsLoss();
    loss.report = std::move(report);
    // Each report tells the loss once: a new window that sets its own tells it again.
    if (loss.report) {
        loss.text.reset();
        loss.told = false;
    }
}

std::optional<QString> untoldSettingsLoss() {
    SettingsLoss& loss = settingsLoss();
    if (!loss.text || loss.told)
        return std::nullopt;
    loss.told = true;
    return loss.text;
}

} // namespace scope
