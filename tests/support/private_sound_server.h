#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <csignal>
#include <sys/types.h>

// Where the fixture's start and stop scripts are; scope_sound_test_support defines it.
#ifndef SCOPE_SOUND_FIXTURE_SCRIPTS
#error "SCOPE_SOUND_FIXTURE_SCRIPTS must name the folder of sound_server_start.sh"
#endif

namespace scope::test {

// The kind of server ("pulseaudio" or "pipewire") behind PULSE_SERVER when it names a fixture's
// socket; the fixture writes its kind beside the socket. PulseAudio otherwise.
inline QString fixtureServerKind() {
    QString socket = QString::fromLocal8Bit(qgetenv("PULSE_SERVER"));
    if (socket.startsWith(QStringLiteral("unix:")))
        socket.remove(0, 5);
    QFile kind(socket.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/kind"));
    if (kind.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(kind.readAll().trimmed());
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("pulseaudio");
}

// A sound server of the test's own, of the same kind and with the same null sinks as the shared
// fixture's that the test runs against, started and stopped with the fixture's scripts, so that a
// test can kill or stop it without disturbing any other test. While it runs, PULSE_SERVER points
// at it; the variable is restored when the server object goes.
class PrivateSoundServer {
public:
    PrivateSoundServer()
        : m_kind(fixtureServerKind())
        , m_dir(m_root.path() + QStringLiteral("/server"))
        , m_oldServer(qgetenv("PULSE_SERVER")) {}
    ~PrivateSoundServer() {
        run({QStringLiteral("sound_server_stop.sh"), m_dir});
        qputenv("PULSE_SERVER", m_oldServer);
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the server (again, after a kill) and points PULSE_SERVER at it.
    bool start() {
        if (!m_root.isValid() || !run({QStringLiteral("sound_server_start.sh"), m_kind, m_dir}))
            return false;
        qputenv("PULSE_SERVER", server());
        return true;
    }
    QString kind() const { return m_kind; }
    QByteArray server() const { return "unix:" + m_dir.toUtf8() + "/native"; }
    pid_t pid() const {
        QFile file(m_dir + QStringLiteral("/pid"));
        return file.open(QIODevice::ReadOnly) ? static_cast<pid_t>(file.readAll().trimmed().toLong()) : 0;
    }
    // Sends the server a signal: SIGKILL, SIGSTOP, SIGCONT.
    bool signal(int number) const {
        const pid_t daemon = pid();
        return daemon > 0 && ::kill(daemon, number) == 0;
    }

private:
    static bool run(QStringList arguments) {
        arguments[0] = QStringLiteral(SCOPE_SOUND_FIXTURE_SCRIPTS "/") + arguments[0];
        return QProcess::execute(QStringLiteral("sh"), arguments) == 0;
    }

    QString m_kind;
    QTemporaryDir m_root;
    QString m_dir;
    QByteArray m_oldServer;
};

} // namespace scope::test
