#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include <sys/stat.h>

#include "../response/biquad.h"
#include "support/small_mount.h"

namespace scope {
namespace {

struct Row {
    double hz = 0;
    double db = 0;
    double degrees = 0;
};

struct ProgramRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs the program with `arguments`, waiting at most a minute for it to end.
ProgramRun runProgram(const QStringList& arguments) {
    QProcess program;
    program.start(QStringLiteral(SCOPE_PROGRAM), arguments);
    ProgramRun run;
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.output = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

std::vector<Row> readCsv(const QString& path, QString& header) {
    QFile file(path);
    std::vector<Row> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    header = QString::fromUtf8(file.readLine()).trimmed();
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(u',');
        if (fields.size() != 3)
            return {};
        rows.push_back({fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble()});
    }
    return rows;
}

// The test server's filter chain (PipeWire only) through the command line: the CSV holds the
// lowpass's formula from 20 Hz to where it falls below -40 dB, within 0.1 dB and 1 degree. A
// sweep that a dropped server cycle spoiled leaves points out of the file or reads a delay the
// chain does not have; such a run is made again, three times at most, and every run is printed.
TEST(ResponseCommandTest, TheCsvOfTheChainsLowpassFollowsItsFormula) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("response.csv"));
    const QStringList arguments = {QStringLiteral("--measure-response"),
                                   csv,
                                   QStringLiteral("--input"),
                                   QStringLiteral("Scope-chain-48000"),
                                   QStringLiteral("--output"),
                                   QStringLiteral("Scope-lowpass-48000"),
                                   QStringLiteral("--rate"),
                                   QStringLiteral("48000"),
                                   QStringLiteral("--from"),
                                   QStringLiteral("20"),
                                   QStringLiteral("--to"),
                                   QStringLiteral("20000"),
                                   QStringLiteral("--level"),
                                   QStringLiteral("-6"),
                                   QStringLiteral("--seconds"),
                                   QStringLiteral("3")};
    const test::Biquad lowpass = test::resonanceLowpass(1000, 3, 48000);
    auto expectedDb = [&](double hz) { return 20 * std::log10(std::abs(lowpass.response(hz, 48000))); };
    std::vector<Row> rows;
    QString header;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const ProgramRun run = runProgram(arguments);
        // A server without the chain has neither its sink nor its monitor; either may be told first.
        if (run.exitCode == 2 && (run.errors.contains(QStringLiteral("no output")) ||
                                  run.errors.contains(QStringLiteral("no input"))))
            GTEST_SKIP() << "this server has no filter chain";
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        rows = readCsv(csv, header);
        // Every point of the axis down to -40 dB is there: 48 a octave from 20 Hz.
        std::size_t whole = 0;
        while (whole < rows.size() &&
               std::abs(rows[whole].hz - 20 * std::exp2(static_cast<double>(whole) / 48)) < 0.01)
            ++whole;
        // The chain delays neither channel; a delay read is a dropped cycle's doing.
        const bool undelayed = run.output.startsWith(QStringLiteral("delay 0 pairs"));
        const bool complete =
            undelayed && whole > 0 &&
            (whole == rows.size() || expectedDb(rows[whole - 1].hz * std::exp2(1.0 / 48)) < -40);
        std::printf("run %d: %s, %zu points, the first %zu in a row\n", attempt,
                    run.output.trimmed().toUtf8().constData(), rows.size(), whole);
        if (complete)
            break;
    }
    EXPECT_EQ(header, QStringLiteral("frequency_hz,magnitude_db,phase_deg"));
    int compared = 0;
    for (const Row& row : rows) {
        if (expectedDb(row.hz) < -40)
            continue;
        ++compared;
        const std::complex<double> expected = lowpass.response(row.hz, 48000);
        EXPECT_NEAR(row.db, expectedDb(row.hz), 0.1) << row.hz;
        EXPECT_NEAR(std::remainder(row.degrees - std::arg(expected) * 180 / std::numbers::pi, 360.0), 0.0,
                    1.0)
            << row.hz;
    }
    // From 20 Hz up to about 10 kHz, where the lowpass passes -40 dB.
    EXPECT_GT(compared, 300);
}

TEST(ResponseCommandTest, BadOptionsAndFailedMeasurementsEndWithTheirCodes) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("response.csv"));
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    const QString measure = QStringLiteral("--measure-response");
    for (const Case& c : {
             Case{{measure, csv, QStringLiteral("--rate"), QStringLiteral("fast")},
                  2,
                  "--rate takes a number"},
             Case{{measure, csv, QStringLiteral("--rate"), QStringLiteral("48000.5")}, 2, "whole number"},
             Case{{measure, csv, QStringLiteral("--to"), QStringLiteral("30000")}, 2, "below half the rate"},
             Case{{measure, csv, QStringLiteral("--from"), QStringLiteral("500"), QStringLiteral("--to"),
                   QStringLiteral("400")},
                  2,
                  "rise"},
             Case{{measure, csv, QStringLiteral("--level"), QStringLiteral("3")}, 2, "--level"},
             Case{{measure, csv, QStringLiteral("--seconds"), QStringLiteral("0")}, 2, "--seconds"},
             Case{{measure, csv, QStringLiteral("--colour"), QStringLiteral("red")}, 2, "colour"},
             Case{{measure, csv, QStringLiteral("--input"), QStringLiteral("No-such-input")}, 2, "no input"},
             Case{{measure, csv, QStringLiteral("--input"), QStringLiteral("Scope-48000"),
                   QStringLiteral("--output"), QStringLiteral("No-such-output")},
                  2,
                  "no output"},
             // A destination that cannot take the file is told before anything is measured: the
             // unknown input behind it is never reached.
             Case{{measure, dir.filePath(QStringLiteral("no-folder/response.csv")), QStringLiteral("--input"),
                   QStringLiteral("No-such-input")},
                  1,
                  "no-folder"},
         }) {
        const ProgramRun run = runProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(csv)) << c.arguments.join(u' ').toStdString();
    }
}

// The CSV goes where it was asked, or nowhere: a named pipe stays a pipe and a device is not
// written (both refused before the sweep), and a full disk leaves the old file byte for byte as
// it was; each ends with 1 and the reason.
TEST(ResponseCommandTest, ADestinationThatCannotTakeTheFileFailsAndKeepsWhatWasThere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QStringList sweep{QStringLiteral("--input"),   QStringLiteral("Scope-48000"),
                            QStringLiteral("--output"),  QStringLiteral("Scope-48000"),
                            QStringLiteral("--seconds"), QStringLiteral("0.5")};
    for (const QString& target : {pipe, QStringLiteral("/dev/full")}) {
        const ProgramRun run = runProgram(QStringList{QStringLiteral("--measure-response"), target} + sweep);
        EXPECT_EQ(run.exitCode, 1) << target.toStdString();
        EXPECT_TRUE(run.errors.contains(target)) << run.errors.toStdString();
    }
    EXPECT_FALSE(QFileInfo(pipe).isFile());

    test::SmallMount disk(false, "256k");
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QString old = disk.path() + QStringLiteral("/response.csv");
    const QByteArray oldBytes = "frequency_hz,magnitude_db,phase_deg\n1000.000,0.0000,0.000\n";
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(oldBytes), oldBytes.size());
    }
    ASSERT_TRUE(test::fillDisk(disk.path()));
    const ProgramRun run = runProgram(QStringList{QStringLiteral("--measure-response"), old} + sweep);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(old)) << run.errors.toStdString();
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), oldBytes);
}

} // namespace
} // namespace scope
