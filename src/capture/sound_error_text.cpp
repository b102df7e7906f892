#include "capture/sound_error_text.h"

#include <QStringList>

#include <portaudio.h>
#include <pulse/def.h>

#include <algorithm>
#include <span>

namespace scope {

namespace {

struct CodeText {
    int code;
    // "%1" stands for the sampling rate asked for, in Hz.
    const char16_t* text;
};

// Every code of libpulse's pa_error_code_t, in its order.
constexpr CodeText PulseCodes[] = {
    {PA_OK, u"Библиотека PulseAudio не назвала причину ошибки."},
    {PA_ERR_ACCESS, u"Звуковой сервер отказал в доступе: программе не разрешено записывать звук с этого "
                    u"входа (права доступа или настройки сервера)."},
    {PA_ERR_COMMAND, u"Звуковой сервер не знает команды, которую ему послала программа: версии сервера и "
                     u"библиотеки libpulse не подходят друг к другу."},
    {PA_ERR_INVALID, u"Звуковой сервер отверг запрос как недопустимый: проверьте частоту дискретизации "
                     u"(%1 Гц) и выбранный вход."},
    {PA_ERR_EXIST, u"Звуковой сервер сообщил, что такой объект у него уже есть."},
    {PA_ERR_NOENTITY, u"Выбранного входа нет на звуковом сервере: звуковая карта отключена или вход "
                      u"пропал. Выберите вход заново."},
    {PA_ERR_CONNECTIONREFUSED, u"Звуковой сервер (PulseAudio или PipeWire) отказал в подключении: он не "
                               u"запущен или не принимает подключения."},
    {PA_ERR_PROTOCOL, u"Обмен данными со звуковым сервером нарушен (ошибка протокола). Перезапустите "
                      u"звуковой сервер."},
    {PA_ERR_TIMEOUT, u"Звуковой сервер не ответил вовремя: он завис или сильно перегружен."},
    {PA_ERR_AUTHKEY, u"Нет ключа доступа к звуковому серверу (файла cookie PulseAudio), и сервер не "
                     u"пускает программу."},
    {PA_ERR_INTERNAL, u"Внутренняя ошибка звукового сервера или библиотеки libpulse."},
    {PA_ERR_CONNECTIONTERMINATED, u"Соединение со звуковым сервером оборвалось: сервер остановился или "
                                  u"был перезапущен."},
    {PA_ERR_KILLED, u"Звуковой сервер закрыл поток записи: вход был удалён или отключён."},
    {PA_ERR_INVALIDSERVER, u"Адрес звукового сервера неверен: проверьте переменную окружения PULSE_SERVER "
                           u"и настройки клиента PulseAudio."},
    {PA_ERR_MODINITFAILED, u"Модуль звукового сервера не удалось запустить."},
    {PA_ERR_BADSTATE, u"Звуковой сервер или поток записи не в том состоянии, которое нужно для этой "
                      u"операции. Остановите захват и запустите его снова."},
    {PA_ERR_NODATA, u"Звуковой сервер не дал данных."},
    {PA_ERR_VERSION, u"Версия протокола звукового сервера несовместима с библиотекой libpulse программы."},
    {PA_ERR_TOOLARGE, u"Запрос слишком велик для звукового сервера (например, размер буфера)."},
    {PA_ERR_NOTSUPPORTED, u"Звуковой сервер не поддерживает запрошенное: чаще всего это частота "
                          u"дискретизации %1 Гц или формат записи у выбранного входа. Задайте другую "
                          u"частоту или выберите другой вход."},
    {PA_ERR_UNKNOWN, u"Звуковой сервер сообщил об ошибке, которой не знает библиотека libpulse."},
    {PA_ERR_NOEXTENSION, u"На звуковом сервере нет нужного расширения."},
    {PA_ERR_OBSOLETE, u"Запрошенная возможность звукового сервера устарела и больше не поддерживается."},
    {PA_ERR_NOTIMPLEMENTED, u"Запрошенная возможность не реализована в этом звуковом сервере."},
    {PA_ERR_FORKED, u"Соединение со звуковым сервером нельзя использовать в порождённом процессе."},
    {PA_ERR_IO, u"Ошибка ввода-вывода при обмене со звуковым сервером."},
    {PA_ERR_BUSY, u"Вход занят другой программой. Закройте программу, которая записывает звук, и "
                  u"запустите запись снова."},
};

// Every code of PortAudio's PaErrorCode, in its order.
constexpr CodeText PortAudioCodes[] = {
    {paNoError, u"Библиотека PortAudio не назвала причину ошибки."},
    {paNotInitialized, u"Библиотека PortAudio не была подготовлена к работе (внутренняя ошибка программы)."},
    {paUnanticipatedHostError, u"Звуковая подсистема (ALSA, JACK или другая) сообщила об ошибке, которой "
                               u"PortAudio не ожидала; её слова приведены ниже."},
    {paInvalidChannelCount, u"Вход не умеет записывать два канала (стерео). Выберите другой вход."},
    {paInvalidSampleRate, u"Вход не поддерживает частоту дискретизации %1 Гц. Задайте другую частоту."},
    {paInvalidDevice, u"Выбранного устройства ввода нет: звуковая карта отключена или список входов "
                      u"устарел. Перезапустите программу."},
    {paInvalidFlag, u"Звуковой подсистеме переданы недопустимые флаги потока (внутренняя ошибка "
                    u"программы)."},
    {paSampleFormatNotSupported, u"Вход не умеет записывать 16-битные отсчёты. Выберите другой вход."},
    {paBadIODeviceCombination, u"Устройство ввода нельзя открыть так, как запрошено; для входа «pulse» это "
                               u"значит, что звуковой сервер PulseAudio или PipeWire не отвечает."},
    {paInsufficientMemory, u"Не хватило памяти для звукового потока."},
    {paBufferTooBig, u"Запрошенный звуковой буфер слишком велик для устройства."},
    {paBufferTooSmall, u"Запрошенный звуковой буфер слишком мал для устройства."},
    {paNullCallback, u"Звуковой поток открыт без функции приёма данных (внутренняя ошибка программы)."},
    {paBadStreamPtr, u"Звуковой поток недействителен (внутренняя ошибка программы)."},
    {paTimedOut, u"Устройство ввода не ответило вовремя: оно зависло или занято."},
    {paInternalError, u"Внутренняя ошибка библиотеки PortAudio."},
    {paDeviceUnavailable, u"Устройство ввода недоступно: его занимает другая программа, или оно "
                          u"отключено. Закройте программу, которая записывает звук, и запустите запись "
                          u"снова."},
    {paIncompatibleHostApiSpecificStreamInfo, u"Особые настройки потока не подходят к звуковой подсистеме "
                                              u"устройства (внутренняя ошибка программы)."},
    {paStreamIsStopped, u"Звуковой поток уже остановлен."},
    {paStreamIsNotStopped, u"Звуковой поток ещё работает, а операция требует его остановки."},
    {paInputOverflowed, u"Входной буфер переполнился: часть сигнала потеряна, потому что он не был "
                        u"прочитан вовремя."},
    {paOutputUnderflowed, u"Выходной буфер опустел: воспроизведению не хватило данных, и в звуке "
                          u"появились пропуски."},
    {paHostApiNotFound, u"Нужная звуковая подсистема (ALSA, JACK и т. п.) не найдена в этой системе."},
    {paInvalidHostApi, u"Указана недопустимая звуковая подсистема (внутренняя ошибка программы)."},
    {paCanNotReadFromACallbackStream, u"Из потока, который сам отдаёт данные, нельзя читать напрямую "
                                      u"(внутренняя ошибка программы)."},
    {paCanNotWriteToACallbackStream, u"В поток, который сам забирает данные, нельзя писать напрямую "
                                     u"(внутренняя ошибка программы)."},
    {paCanNotReadFromAnOutputOnlyStream, u"Из потока воспроизведения нельзя читать (внутренняя ошибка "
                                         u"программы)."},
    {paCanNotWriteToAnInputOnlyStream, u"В поток записи нельзя писать (внутренняя ошибка программы)."},
    {paIncompatibleStreamHostApi, u"Поток принадлежит другой звуковой подсистеме (внутренняя ошибка "
                                  u"программы)."},
    {paBadBufferPtr, u"Передан недопустимый буфер данных (внутренняя ошибка программы)."},
};

// The codes of the library of that name, as its name() gives it; none for any other library.
std::span<const CodeText> codesOf(std::string_view libraryName) {
    if (libraryName == "PulseAudio")
        return PulseCodes;
    if (libraryName == "PortAudio")
        return PortAudioCodes;
    return {};
}

// The code's own explanation, or an empty text when the library's codes do not include it.
QString ownExplanation(std::string_view libraryName, int code, int rate) {
    const std::span<const CodeText> codes = codesOf(libraryName);
    const auto found = std::ranges::find(codes, code, &CodeText::code);
    if (found == codes.end())
        return {};
    const QString text = QString::fromUtf16(found->text);
    return text.contains(QLatin1String("%1")) ? text.arg(rate) : text;
}

QString generalExplanation(std::string_view libraryName, int code) {
    return QStringLiteral(u"Библиотека %1 сообщила об ошибке с кодом %2, которого программа не знает.")
        .arg(QString::fromUtf8(libraryName.data(), static_cast<qsizetype>(libraryName.size())))
        .arg(code);
}

} // namespace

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

QString explainSoundError(std::string_view libraryName, int code, int rate) {
    const QString own = ownExplanation(libraryName, code, rate);
    return own.isEmpty() ? generalExplanation(libraryName, code) : own;
}

QString describeSoundError(const SoundLibrary& library, int code, int rate) {
    const std::string name = library.name();
    QString plain = ownExplanation(name, code, rate);
    if (plain.isEmpty())
        plain = plainSoundError(library.errorKind(code), rate);
    if (plain.isEmpty())
        plain = generalExplanation(name, code);
    QStringList lines{QString::number(code), plain};
    const QString own = QString::fromStdString(library.errorText(code));
    if (!own.isEmpty())
        lines << own;
    return lines.join(QLatin1Char('\n'));
}

} // namespace scope
