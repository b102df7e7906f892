#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <csignal>
#include <sys/types.h>

// Where the fixture's start and stop scripts are; the test target defines it.
#ifndef SCOPE_PULSE_FIXTURE_SCRIPTS
#error "SCOPE_PULSE_FIXTURE_SCRIPTS must name the folder of pulse_fixture_start.sh"
#endif

namespace scope::test {

// A PulseAudio daemon of the test's own, with the same null sinks as the shared fixture's,
// started and stopped with the fixture's scripts, so that a test can kill or stop it without
// disturbing any other test. While it runs, PULSE_SERVER points at it; the variable is restored
// when the server object goes.
class PrivateSoundServer {
public:
    PrivateSoundServer()
        : m_dir(m_root.path() + QStringLiteral("/pulse"))
        , m_oldServer(qgetenv("PULSE_SERVER")) {}
    ~PrivateSoundServer() {
        signal(SIGCONT);
        run(QStringLiteral("pulse_fixture_stop.sh"));
        qputenv("PULSE_SERVER", m_oldServer);
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the daemon (again, after a kill) and points PULSE_SERVER at it.
    bool start() {
        if (!m_root.isValid() || !run(QStringLiteral("pulse_fixture_start.sh")))
            return false;
        qputenv("PULSE_SERVER", server());
        return true;
    }
    QByteArray server() const { return "unix:" + m_dir.toUtf8() + "/native"; }
    pid_t pid() const {
        QFile file(m_dir + QStringLiteral("/pid"));
        return file.open(QIODevice::ReadOnly) ? static_cast<pid_t>(file.readAll().trimmed().toLong()) : 0;
    }
    // Sends the daemon a signal: SIGKILL, SIGSTOP, SIGCONT.
    bool signal(int number) const {
        const pid_t daemon = pid();
        return daemon > 0 && ::kill(daemon, number) == 0;
    }

private:
    bool run(const QString& script) const {
        return QProcess::execute(QStringLiteral("sh"),
                                 {QStringLiteral(SCOPE_PULSE_FIXTURE_SCRIPTS "/") + script, m_dir}) == 0;
    }

    QTemporaryDir m_root;
    QString m_dir;
    QByteArray m_oldServer;
};

} // namespace scope::test
