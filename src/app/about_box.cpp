/*
 * Supplies the title and the text of the program's information box, and the version that the
 * command line prints too.
 */
#include "app/about_box.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <boost/version.hpp>
#include <portaudio.h>
#include <pulse/version.h>
#include <sndfile.h>

namespace scope {

QString programVersion() {
    return QStringLiteral(SCOPE_VERSION);
}

QString aboutTitle() {
    return QCoreApplication::translate("scope::AboutBox", "О программе");
}

QString aboutText() {
    // Every library the program is built on, with its version where the library tells it, and
    // the licence under which the program uses it.
    const QString boost = QStringLiteral("%1.%2").arg(BOOST_VERSION / 100000).arg(BOOST_VERSION / 100 % 1000);
    // One arg() call fills all six places, so a percent sign inside a version text is not taken
    // for a place; a translation has to keep %1 to %6. PortAudio and libsndfile name themselves in
    // their version texts, so those lines start with the place itself. Boost's figure comes from
    // its header at build time, 108300 giving 1.83, while the others are asked of the loaded
    // libraries.
    return QCoreApplication::translate("scope::AboutBox", "Осцилограф %1\n"
                                                          "Двухканальный осциллограф для звуковой карты.\n"
                                                          "Лицензия MIT.\n\n"
                                                          "Построен на библиотеках:\n"
                                                          "Qt %2 — LGPL 3.0\n"
                                                          "%3 — MIT\n"
                                                          "libpulse %4 — LGPL 2.1 или более поздняя\n"
                                                          "%5 — LGPL 2.1 или более поздняя\n"
                                                          "kissfft — BSD (3 пункта)\n"
                                                          "Boost.Lockfree %6 — Boost Software License 1.0")
        .arg(programVersion(), QString::fromLatin1(qVersion()), QString::fromLatin1(Pa_GetVersionText()),
             QString::fromLatin1(pa_get_library_version()), QString::fromLatin1(sf_version_string()), boost);
}

} // namespace scope
