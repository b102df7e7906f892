#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/recording_export.h"
#include "support/small_mount.h"

namespace scope::test {

// Reads a whole file as bytes; nothing when it cannot be opened as a file.
inline std::optional<std::string> readFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline bool writeFileBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// An export whose program folder is a fresh temporary directory, with every signal recorded as
// one text event in firing order.
class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_documents.isValid());
        makeExport(m_dir.path());
    }

    // The user's documents folder is a fresh temporary directory too, unless one is given, so
    // that no test writes to the documents folder of whoever runs the tests.
    void makeExport(const QString& folder, const QString& documents = {}) {
        recordingExport =
            std::make_unique<RecordingExport>(folder, documents.isEmpty() ? m_documents.path() : documents);
        QObject::connect(recordingExport.get(), &RecordingExport::fileWriteFailed,
                         [this](const QString& path, const QString& reason) {
                             failures.emplace_back(path, reason);
                             events.push_back("failed");
                         });
        QObject::connect(recordingExport.get(), &RecordingExport::userFolderUsed,
                         [this](const QString& folder) {
                             notices.push_back(folder);
                             events.push_back("notice");
                         });
    }

    QString folder() const { return m_dir.path(); }
    QString documents() const { return m_documents.path(); }
    QString pathOf(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    void writeLeft(const std::vector<std::int16_t>& samples) { recordingExport->writeLeft(samples); }
    void writeRight(const std::vector<std::int16_t>& samples) { recordingExport->writeRight(samples); }
    // One whole export, as "Сохранить" makes it: the left file, then the right.
    void saveBoth(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right) {
        writeLeft(left);
        writeRight(right);
    }

    std::unique_ptr<RecordingExport> recordingExport;
    std::vector<std::string> events;
    std::vector<std::pair<QString, QString>> failures;
    std::vector<QString> notices;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_documents;
};

} // namespace scope::test
