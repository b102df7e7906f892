#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/status_dispatch.h"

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

// A dispatch whose program folder is a fresh temporary directory, with every output recorded as
// one text event in firing order.
class DispatchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_documents.isValid());
        makeDispatch(m_dir.path());
    }

    // The user's documents folder is a fresh temporary directory too, unless one is given, so
    // that no test writes to the documents folder of whoever runs the tests.
    void makeDispatch(const QString& folder, const QString& documents = {}) {
        dispatch =
            std::make_unique<StatusDispatch>(folder, documents.isEmpty() ? m_documents.path() : documents);
        dispatch->stopRequest.connect([this] { events.push_back("stop"); });
        dispatch->bufferFullMessage.connect([this] { events.push_back("message"); });
        dispatch->rateLabel.connect(
            [this](std::int32_t v) { events.push_back("rate " + std::to_string(v)); });
        dispatch->rateCount.connect(
            [this](std::int32_t v) { events.push_back("count " + std::to_string(v)); });
        dispatch->fileWriteFailed.connect([this](QString path, QString reason) {
            failures.emplace_back(std::move(path), std::move(reason));
            events.push_back("failed");
        });
        dispatch->userFolderNotice.connect([this](const QString& folder) {
            notices.push_back(folder);
            events.push_back("notice");
        });
    }

    QString folder() const { return m_dir.path(); }
    QString documents() const { return m_documents.path(); }
    QString pathOf(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    void exportValues(const std::vector<std::int32_t>& values) {
        for (std::int32_t v : values)
            dispatch->exportValue(v);
    }

    void code(std::int32_t value) { dispatch->statusDispatch(EngineStatus::code(value)); }

    std::unique_ptr<StatusDispatch> dispatch;
    std::vector<std::string> events;
    std::vector<std::pair<QString, QString>> failures;
    std::vector<QString> notices;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_documents;
};

} // namespace scope::test
