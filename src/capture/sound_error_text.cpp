#include "capture/sound_error_text.h"

#include <QStringList>

namespace scope {

QString plainSoundError(SoundErrorKind kind, int rate) {
    switch (kind) {
    case SoundErrorKind::ServerNotRunning:
        return QStringLiteral(u"Звуковой сервер (PulseAudio или PipeWire) не отвечает: он не запущен "
                              u"или не принимает подключения.");
    case SoundErrorKind::DeviceBusy:
        return QStringLiteral(u"Вход занят другой программой. Закройте программу, которая записывает "
                              u"звук, и запустите запись снова.");
    case SoundErrorKind::RateNotSupported:
        return QStringLiteral(u"Вход не поддерживает частоту дискретизации %1 Гц. Задайте другую "
                              u"частоту.")
            .arg(rate);
    case SoundErrorKind::NoInput:
        return QStringLiteral(u"Не найден вход для записи звука: звуковая карта не подключена или "
                              u"выбранный вход пропал.");
    case SoundErrorKind::StreamLost:
        return QStringLiteral(u"Запись звука прервалась: звуковой сервер остановился или вход "
                              u"был отключён.");
    case SoundErrorKind::Other:
        break;
    }
    return {};
}

QString describeSoundError(const SoundLibrary& library, int code, int rate) {
    QStringList lines{QString::number(code)};
    const QString plain = plainSoundError(library.errorKind(code), rate);
    if (!plain.isEmpty())
        lines << plain;
    const QString own = QString::fromStdString(library.errorText(code));
    if (!own.isEmpty())
        lines << own;
    return lines.join(QLatin1Char('\n'));
}

} // namespace scope
