#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace scope::test {

// A small tmpfs mounted on a fresh temporary directory (or on the folder `onto`), read-only or
// writable, for a folder that refuses files even to root and for a disk that fills up. Mounting
// needs root (or the right to mount); where it is refused, mounted() is false and the test that
// needs it is skipped.
class SmallMount {
public:
    SmallMount(bool readOnly, const char* size, const QString& onto = {})
        : m_path(onto.isEmpty() ? m_dir.path() : onto) {
        if (!m_dir.isValid() || geteuid() != 0)
            return;
        const std::string options = std::string("size=") + size;
        const unsigned long flags = readOnly ? MS_RDONLY : 0;
        m_mounted = ::mount("tmpfs", m_path.toLocal8Bit().constData(), "tmpfs", flags, options.c_str()) == 0;
    }
    ~SmallMount() {
        if (m_mounted)
            ::umount2(m_path.toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
};

// Fills the file system that holds folder to its last byte with a file named filler; false when
// the file cannot be made or the disk never fills.
inline bool fillDisk(const QString& folder) {
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const std::string page(4096, 'f');
    for (int i = 0; i < 1'000'000; ++i) {
        if (filler.write(page.data(), static_cast<qint64>(page.size())) != static_cast<qint64>(page.size())) {
            // A page no longer fits: take what single bytes still do.
            for (int byte = 0; byte < 4096; ++byte)
                if (filler.write("f", 1) != 1)
                    return true;
            return false;
        }
    }
    return false;
}

} // namespace scope::test
