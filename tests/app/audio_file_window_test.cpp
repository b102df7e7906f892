#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/oscilloscope.h"
#include "engine/signal_engine.h"
#include "export/audio_file.h"
#include "export/audio_file_reader.h"
#include "fake_sound_library.h"
#include "panel/control_panel.h"
#include "support/pipe_release.h"
#include "support/wait_until.h"

// Audio files through the main window: what the window does while a file is read, the files it
// does not take, its questions before files are replaced, and the file dialogs that remember
// where the user was.
namespace {

using scope::Oscilloscope;
using scope::SignalEngine;

struct Message {
    QString title;
    QString text;
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::vector<std::int16_t> randomValues(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<std::int16_t> values(count);
    for (auto& v : values)
        v = static_cast<std::int16_t>(value(random));
    return values;
}

class AudioFileWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        makeWindow();
    }
    void TearDown() override { oscilloscope.reset(); }

    void makeWindow() {
        oscilloscope.reset();
        oscilloscope = std::make_unique<Oscilloscope>(library, folder.path() + QLatin1Char('/'));
        oscilloscope->showMessage = [this](const QString& title, const QString& text) {
            messages.push_back({title, text});
        };
        oscilloscope->confirmReplace = [this](const QStringList& existing) {
            questions.push_back(existing);
            return replaceAnswer;
        };
        oscilloscope->startUp();
        QCoreApplication::processEvents();
    }
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    QAbstractButton* control(const char* name) const {
        return oscilloscope->controlPanel()->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // Asks for the file through "Открыть звуковой файл…", as the user does.
    void askToOpen(const QString& file) {
        oscilloscope->chooseAudioFile = [file](const QString&) { return file; };
        oscilloscope->openAction()->trigger();
    }
    // Waits until the file being read has been taken or refused, and its review drawn.
    void waitForFile() {
        ASSERT_TRUE(scope::test::waitUntil([this] { return !oscilloscope->fileBeingRead(); }));
        ASSERT_TRUE(scope::test::waitUntil([this] { return !oscilloscope->reviewTimer()->isActive(); }));
    }
    // A WAV of `pairs` known pairs, opened as the held recording; returns its left channel.
    std::vector<std::int16_t> openRecordingOf(std::size_t pairs, const char* name = "held.wav") {
        const auto left = randomValues(pairs, 3);
        const auto right = randomValues(pairs, 4);
        EXPECT_EQ(scope::writeWavFile(path(name), left, right, 44100), std::nullopt);
        askToOpen(path(name));
        waitForFile();
        EXPECT_EQ(oscilloscope->engine()->heldCount(), static_cast<std::int32_t>(pairs));
        return left;
    }
    bool holds(const std::vector<std::int16_t>& left) const {
        const auto held = oscilloscope->engine()->heldLeftSamples();
        return std::equal(held.begin(), held.end(), left.begin(), left.end());
    }

    scope::FakeSoundLibrary library;
    QTemporaryDir folder;
    std::unique_ptr<Oscilloscope> oscilloscope;
    std::vector<Message> messages;
    std::vector<QStringList> questions;
    bool replaceAnswer = false;
};

// A WAV whose data chunk is empty holds no pair: it is refused, and the held recording, and so
// what "Сохранить" writes, stay as they were.
TEST_F(AudioFileWindow, AFileWithNoPairsLeavesTheRecordingAndTheEarlierExports) {
    const auto left = openRecordingOf(44100);
    control("saveButton")->click();
    const QByteArray savedLeft = fileBytes(path("SoundL.txt"));
    const QByteArray savedRight = fileBytes(path("SoundR.txt"));
    ASSERT_FALSE(savedLeft.isEmpty());
    ASSERT_EQ(scope::writeWavFile(path("nothing.wav"), {}, {}, 44100), std::nullopt);

    askToOpen(path("nothing.wav"));
    waitForFile();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Ошибка чтения"));
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("нет ни одной пары значений")))
        << messages[0].text.toStdString();
    EXPECT_EQ(oscilloscope->engine()->heldCount(), 44100);
    EXPECT_TRUE(holds(left));
    control("saveButton")->click();
    EXPECT_EQ(fileBytes(path("SoundL.txt")), savedLeft);
    EXPECT_EQ(fileBytes(path("SoundR.txt")), savedRight);
}

struct NotAFile {
    const char* name;
    const char* path; // empty: a named pipe made by the test
    const char* reasonMentions;
};

void PrintTo(const NotAFile& c, std::ostream* out) {
    *out << c.name;
}

class AudioFileWindowNotRegular : public AudioFileWindow, public ::testing::WithParamInterface<NotAFile> {};

// A pipe, standard input or a device would hold the window until another program writes to it
// (or for ever): each is refused at once, the window answering all the while.
TEST_P(AudioFileWindowNotRegular, IsRefusedAtOnceWhileTheWindowAnswers) {
    const auto left = openRecordingOf(3000);
    scope::test::PipeRelease pipe(path("pipe.wav"));
    ASSERT_TRUE(pipe.made());
    const NotAFile& c = GetParam();
    const QString file = *c.path == '\0' ? path("pipe.wav") : QString::fromLatin1(c.path);
    askToOpen(file);
    ASSERT_TRUE(scope::test::waitUntil([this] { return !messages.empty(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(pipe.letGo()) << "the window waited on the pipe";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(c.reasonMentions)))
        << messages[0].text.toStdString();
    EXPECT_TRUE(holds(left));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AudioFileWindowNotRegular,
                         ::testing::Values(NotAFile{"NamedPipe", "", "именованный канал"},
                                           NotAFile{"StandardInput", "-", "стандартный ввод"},
                                           NotAFile{"DevZero", "/dev/zero", "устройство"},
                                           NotAFile{"DevNull", "/dev/null", "устройство"}),
                         [](const ::testing::TestParamInfo<NotAFile>& info) {
                             return std::string(info.param.name);
                         });

// The read of a full recording runs off the window's thread: the window takes the file only once
// it has been read, shows the read's progress meanwhile, and turns away a second file.
TEST_F(AudioFileWindow, ALongFileIsReadWhileTheEventLoopRuns) {
    const auto small = openRecordingOf(1000, "small.wav");
    const auto left = randomValues(SignalEngine::HeldCapacity, 5);
    const std::vector<std::int16_t> right(SignalEngine::HeldCapacity, -9);
    ASSERT_EQ(scope::writeWavFile(path("long.wav"), left, right, 48000), std::nullopt);

    askToOpen(path("long.wav"));
    EXPECT_TRUE(oscilloscope->fileBeingRead());
    EXPECT_TRUE(holds(small));
    ASSERT_NE(oscilloscope->readProgress(), nullptr);
    EXPECT_TRUE(oscilloscope->readProgress()->labelText().contains(QStringLiteral("long.wav")));
    EXPECT_FALSE(oscilloscope->openRecording(path("small.wav")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("ещё читается файл %1").arg(path("long.wav"))))
        << messages[0].text.toStdString();

    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(0);
    waitForFile();
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(oscilloscope->readProgress(), nullptr);
    EXPECT_EQ(oscilloscope->engine()->heldCount(), SignalEngine::HeldCapacity);
    EXPECT_TRUE(holds(left));
    EXPECT_EQ(messages.size(), 1u);
}

// The ids of this process's threads.
QStringList threadIds() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The end of a read may arrive while its progress is being shown: here the reader has read the
// whole file, and posted every progress report and its result, before the window takes the first
// report, with the progress already on the screen. The result is taken after the progress has
// been shown, never inside it (the progress runs no event loop of its own), and the progress
// goes only once the event that ends the read has been delivered.
TEST_F(AudioFileWindow, AReadThatEndsWhileItsProgressIsShownIsTakenAfterTheProgress) {
    // Several chunks of the read, so several reports of its progress.
    const auto left = randomValues(300'000, 7);
    const auto right = randomValues(300'000, 8);
    ASSERT_EQ(scope::writeWavFile(path("shown.wav"), left, right, 44100), std::nullopt);
    auto* reader = oscilloscope->window()->findChild<scope::AudioFileReader*>();
    ASSERT_NE(reader, nullptr);
    // How deep in the delivery of progress reports the window is: connected before the window's
    // own receiver of the reports, and after it.
    int inProgress = 0;
    QObject::connect(reader, &scope::AudioFileReader::progressed, [&inProgress] { ++inProgress; });
    const QStringList threadsBefore = threadIds();
    askToOpen(path("shown.wav"));
    int shownReports = 0;
    QObject::connect(reader, &scope::AudioFileReader::progressed, [this, &inProgress, &shownReports] {
        --inProgress;
        const QProgressDialog* shown = oscilloscope->readProgress();
        shownReports += shown != nullptr && shown->isVisible() ? 1 : 0;
    });
    int endedInProgress = -1;
    QObject::connect(reader, &scope::AudioFileReader::finished,
                     [&inProgress, &endedInProgress] { endedInProgress = inProgress; });
    const QPointer<QProgressDialog> progress = oscilloscope->readProgress();
    ASSERT_FALSE(progress.isNull());
    int destroyedInProgress = -1;
    QObject::connect(progress, &QObject::destroyed,
                     [&inProgress, &destroyedInProgress] { destroyedInProgress = inProgress; });
    // The read has lasted long enough for its progress to show at its first report.
    progress->setMinimumDuration(0);

    // The reader's thread ends once it has posted its result; the window turns no event loop
    // meanwhile, so every report and the result wait for it together.
    const auto readerRuns = [&threadsBefore] {
        QStringList started = threadIds();
        for (const QString& id : threadsBefore)
            started.removeAll(id);
        return !started.isEmpty();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readerRuns() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(readerRuns()) << "the read never ended";

    waitForFile();
    EXPECT_GT(shownReports, 0) << "the progress was never shown";
    EXPECT_EQ(endedInProgress, 0) << "the read's end was taken inside the delivery of its progress";
    EXPECT_TRUE(scope::test::waitUntil([&progress] { return progress.isNull(); }))
        << "the progress stayed after the read";
    EXPECT_EQ(destroyedInProgress, 0) << "the progress went inside its own delivery";
    EXPECT_EQ(oscilloscope->readProgress(), nullptr);
    EXPECT_TRUE(holds(left));
    EXPECT_TRUE(messages.empty());
}

TEST_F(AudioFileWindow, AFileThatEndsEarlyOpensWhatItHoldsAndSaysWhatWasPromised) {
    const auto left = randomValues(2000, 6);
    ASSERT_EQ(scope::writeWavFile(path("cut.wav"), left, left, 44100), std::nullopt);
    QFile cut(path("cut.wav"));
    ASSERT_TRUE(cut.resize(44 + 4 * 1234));
    askToOpen(path("cut.wav"));
    waitForFile();
    EXPECT_EQ(oscilloscope->engine()->heldCount(), 1234);
    EXPECT_TRUE(holds(std::vector<std::int16_t>(left.begin(), left.begin() + 1234)));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Файл обрезан"));
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("1234 пары значений из 2000")))
        << messages[0].text.toStdString();
}

// A path too long for the system is told as such; the box leaves out the middle of the path and
// keeps the file's name and the whole reason.
TEST_F(AudioFileWindow, ALongPathIsShortenedInTheBoxAndItsReasonKeptWhole) {
    QString file = folder.path();
    while (file.size() < 5000)
        file += QStringLiteral("/folder");
    file += QStringLiteral("/the-file.wav");
    askToOpen(file);
    waitForFile();
    ASSERT_EQ(messages.size(), 1u);
    const QString& text = messages[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("путь к файлу или имя в нём длиннее, чем допускает система")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("…/folder/"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("/the-file.wav не открыт:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(folder.path()));
    EXPECT_LT(text.size(), 400);
}

// The span as two files asks once before it replaces them, naming those that exist; the CSV,
// and a WAV whose suffix the program added, ask the same way.
TEST_F(AudioFileWindow, AnExportAsksOnceBeforeItReplacesFilesThatExist) {
    openRecordingOf(20000);
    const QString left = path("partL.txt");
    const QString right = path("partR.txt");
    oscilloscope->chooseSpanExport = [this](const QString&) {
        return Oscilloscope::SpanExportChoice{path("part.txt"), false};
    };
    oscilloscope->exportSpanAction()->trigger();
    EXPECT_TRUE(questions.empty());
    const QByteArray written = fileBytes(left);
    ASSERT_FALSE(written.isEmpty());

    ASSERT_TRUE(writeBytes(left, "old\r\n") && writeBytes(right, "old\r\n"));
    replaceAnswer = false;
    oscilloscope->exportSpanAction()->trigger();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], (QStringList{left, right}));
    EXPECT_EQ(fileBytes(left), "old\r\n");
    EXPECT_EQ(fileBytes(right), "old\r\n");

    replaceAnswer = true;
    ASSERT_TRUE(QFile::remove(left));
    oscilloscope->exportSpanAction()->trigger();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1], QStringList{right});
    EXPECT_EQ(fileBytes(left), written);
    EXPECT_NE(fileBytes(right), "old\r\n");

    replaceAnswer = false;
    ASSERT_TRUE(writeBytes(path("part.csv"), "old\r\n"));
    oscilloscope->chooseSpanExport = [this](const QString&) {
        return Oscilloscope::SpanExportChoice{path("part.csv"), true};
    };
    oscilloscope->exportSpanAction()->trigger();
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[2], QStringList{path("part.csv")});
    EXPECT_EQ(fileBytes(path("part.csv")), "old\r\n");

    ASSERT_TRUE(writeBytes(path("rec.wav"), "old"));
    oscilloscope->chooseWavPath = [this](const QString&) { return path("rec"); };
    oscilloscope->saveWavAction()->trigger();
    ASSERT_EQ(questions.size(), 4u);
    EXPECT_EQ(questions[3], QStringList{path("rec.wav")});
    EXPECT_EQ(fileBytes(path("rec.wav")), "old");
    EXPECT_TRUE(messages.empty());
}

// Answers the next file dialog the window opens, as the user would: notes the folder and the
// file type it opened with, then chooses `file` with `type`.
class DialogAnswer {
public:
    DialogAnswer(QString file, QString type)
        : m_file(std::move(file))
        , m_type(std::move(type)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { answer(); });
        m_poll.start(10);
    }
    bool answered() const { return !m_poll.isActive(); }
    QString openedIn;
    QString openedWith;

private:
    void answer() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        m_poll.stop();
        openedIn = dialog->directory().absolutePath();
        openedWith = dialog->selectedNameFilter();
        dialog->selectNameFilter(m_type);
        // Typed, as the user types it: selectFile() leaves alone a name field that has the focus.
        const QFileInfo file(m_file);
        dialog->setDirectory(file.path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(file.fileName());
        // The dialog's own accept, through QDialog, where it is public.
        static_cast<QDialog*>(dialog)->accept();
    }
    QString m_file;
    QString m_type;
    QTimer m_poll;
};

// The test program keeps its settings in a folder of its own; these tests start with the dialogs
// remembering nothing.
class AudioFileWindowDialogs : public AudioFileWindow {
protected:
    void SetUp() override {
        QSettings().remove(QStringLiteral("fileDialogs"));
        AudioFileWindow::SetUp();
    }
};

// The open and the export dialogs open where the user last chose a file in them, with the type
// chosen there, in the next run too.
TEST_F(AudioFileWindowDialogs, RememberTheirFolderAndTypeBetweenRuns) {
    const QString sounds = path("sounds");
    const QString exports = path("exports");
    ASSERT_TRUE(QDir().mkpath(sounds) && QDir().mkpath(exports));
    const std::vector<std::int16_t> pairs(3000, 8);
    ASSERT_EQ(scope::writeWavFile(sounds + QStringLiteral("/in.wav"), pairs, pairs, 44100), std::nullopt);
    const QString allFiles = QStringLiteral("Все файлы (*)");
    const QString twoFiles = QStringLiteral("Два файла, как \"Сохранить\": …L.txt и …R.txt (*.txt)");

    for (int run = 0; run < 2; ++run) {
        makeWindow();
        DialogAnswer open(sounds + QStringLiteral("/in.wav"), allFiles);
        oscilloscope->openAction()->trigger();
        ASSERT_TRUE(open.answered());
        waitForFile();
        ASSERT_EQ(oscilloscope->engine()->heldCount(), 3000);
        DialogAnswer span(exports + QStringLiteral("/span.txt"), twoFiles);
        oscilloscope->exportSpanAction()->trigger();
        ASSERT_TRUE(span.answered());
        ASSERT_TRUE(QFile::exists(exports + QStringLiteral("/spanL.txt")))
            << "run " << run << ": " << QDir(exports).entryList().join(u' ').toStdString() << " / "
            << QDir(folder.path()).entryList().join(u' ').toStdString() << " / "
            << span.openedWith.toStdString();
        if (run == 0) {
            // The first run opens where the program saves its files, with the first type.
            EXPECT_EQ(open.openedIn, QDir(folder.path()).absolutePath());
            EXPECT_NE(open.openedWith, allFiles);
            EXPECT_EQ(span.openedIn, QDir(folder.path()).absolutePath());
            EXPECT_NE(span.openedWith, twoFiles);
        } else {
            EXPECT_EQ(open.openedIn, sounds);
            EXPECT_EQ(open.openedWith, allFiles);
            EXPECT_EQ(span.openedIn, exports);
            EXPECT_EQ(span.openedWith, twoFiles);
        }
        ASSERT_TRUE(QFile::remove(exports + QStringLiteral("/spanL.txt")));
        ASSERT_TRUE(QFile::remove(exports + QStringLiteral("/spanR.txt")));
    }
    EXPECT_TRUE(messages.empty());
}

} // namespace
