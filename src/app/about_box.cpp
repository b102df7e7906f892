#include "app/about_box.h"

#include <QtGlobal>

#include <portaudio.h>
#include <pulse/version.h>

namespace scope {

QString programVersion() {
    return QStringLiteral(SCOPE_VERSION);
}

QString aboutTitle() {
    return QStringLiteral("О программе");
}

QString aboutText() {
    return QStringLiteral("Осцилограф %1\n"
                          "Двухканальный осциллограф для звуковой карты.\n\n"
                          "Построен на библиотеках:\n"
                          "Qt %2\n"
                          "%3\n"
                          "libpulse %4")
        .arg(programVersion(), QString::fromLatin1(qVersion()), QString::fromLatin1(Pa_GetVersionText()),
             QString::fromLatin1(pa_get_library_version()));
}

} // namespace scope
