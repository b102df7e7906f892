/*
 * Turns a sound library's error number into text for the user, built as a chain of fallbacks in
 * which an empty QString means that nothing is known here and the next source is to be tried. The
 * library's name picks a constant table, the code picks a row, and the row's Russian text is
 * translated and given the sampling rate when it is asked for. A code without a row falls back to
 * a sentence that names the library and the number. The report box tries the library's own sorting
 * of the code into a SoundErrorKind before that last step. No state is kept between calls.
 */
#include "capture/sound_error_text.h"

#include <QCoreApplication>
#include <QStringList>

#include <portaudio.h>
#include <pulse/def.h>

#include <algorithm>
#include <span>

namespace scope {

namespace {

// One row of a lookup table. The text pointer refers to a string literal, so rows and spans over
// them stay valid for the whole run and own nothing.
struct CodeText {
    // Unique only within one table: PA_OK and paNoError are both 0, so a code means nothing until
    // the library is known, and the two tables can't be merged into one.
    int code;
    // "%1" stands for the sampling rate asked for, in Hz.
    // Russian; translated where it is shown.
    const char* text;
};

// Every code of libpulse's pa_error_code_t, in its order.
constexpr CodeText PulseCodes[] = {
    {PA_OK, QT_TRANSLATE_NOOP("scope::SoundErrorText", "Библиотека PulseAudio не назвала причину ошибки.")},
    {PA_ERR_ACCESS,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой сервер отказал в доступе: программе не разрешено записывать звук с этого "
                       "входа (права доступа или настройки сервера).")},
    {PA_ERR_COMMAND,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой сервер не знает команды, которую ему послала программа: версии сервера и "
                       "библиотеки libpulse не подходят друг к другу.")},
    {PA_ERR_INVALID,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой сервер отверг запрос как недопустимый: проверьте частоту дискретизации "
                       "(%1 Гц) и выбранный вход.")},
    {PA_ERR_EXIST, QT_TRANSLATE_NOOP("scope::SoundErrorText",
                                     "Звуковой сервер сообщил, что такой объект у него уже есть.")},
    {PA_ERR_NOENTITY,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Выбранного входа нет на звуковом сервере: звуковая карта отключена или вход "
                       "пропал. Выберите вход заново.")},
    {PA_ERR_CONNECTIONREFUSED,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой сервер (PulseAudio или PipeWire) отказал в подключении: он не "
                       "запущен или не принимает подключения.")},
    {PA_ERR_PROTOCOL,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Обмен данными со звуковым сервером нарушен (ошибка протокола). Перезапустите "
                       "звуковой сервер.")},
    {PA_ERR_TIMEOUT,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой сервер не ответил вовремя: он завис или сильно перегружен.")},
    {PA_ERR_AUTHKEY,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Нет ключа доступа к звуковому серверу (файла cookie PulseAudio), и сервер не "
                       "пускает программу.")},
    {PA_ERR_INTERNAL, QT_TRANSLATE_NOOP("scope::SoundErrorText",
                                        "Внутренняя ошибка звукового сервера или библиотеки libpulse.")},
    {PA_ERR_CONNECTIONTERMINATED,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Соединение со звуковым сервером оборвалось: сервер остановился или "
                       "был перезапущен.")},
    {PA_ERR_KILLED, QT_TRANSLATE_NOOP("scope::SoundErrorText",
                                      "Звуковой сервер закрыл поток записи: вход был удалён или отключён.")},
    {PA_ERR_INVALIDSERVER,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Адрес звукового сервера неверен: проверьте переменную окружения PULSE_SERVER "
                       "и настройки клиента PulseAudio.")},
    {PA_ERR_MODINITFAILED,
     QT_TRANSLATE_NOOP("scope::SoundErrorText", "Модуль звукового сервера не удалось запустить.")},
    {PA_ERR_BADSTATE,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой сервер или поток записи не в том состоянии, которое нужно для этой "
                       "операции. Остановите захват и запустите его снова.")},
    {PA_ERR_NODATA, QT_TRANSLATE_NOOP("scope::SoundErrorText", "Звуковой сервер не дал данных.")},
    {PA_ERR_VERSION,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Версия протокола звукового сервера несовместима с библиотекой libpulse программы.")},
    {PA_ERR_TOOLARGE,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Запрос слишком велик для звукового сервера (например, размер буфера).")},
    {PA_ERR_NOTSUPPORTED,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой сервер не поддерживает запрошенное: чаще всего это частота "
                       "дискретизации %1 Гц или формат записи у выбранного входа. Задайте другую "
                       "частоту или выберите другой вход.")},
    {PA_ERR_UNKNOWN,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой сервер сообщил об ошибке, которой не знает библиотека libpulse.")},
    {PA_ERR_NOEXTENSION,
     QT_TRANSLATE_NOOP("scope::SoundErrorText", "На звуковом сервере нет нужного расширения.")},
    {PA_ERR_OBSOLETE,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Запрошенная возможность звукового сервера устарела и больше не поддерживается.")},
    {PA_ERR_NOTIMPLEMENTED,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Запрошенная возможность не реализована в этом звуковом сервере.")},
    {PA_ERR_FORKED,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Соединение со звуковым сервером нельзя использовать в порождённом процессе.")},
    {PA_ERR_IO,
     QT_TRANSLATE_NOOP("scope::SoundErrorText", "Ошибка ввода-вывода при обмене со звуковым сервером.")},
    {PA_ERR_BUSY,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Вход занят другой программой. Закройте программу, которая записывает звук, и "
                       "запустите запись снова.")},
};

// Every code of PortAudio's PaErrorCode, in its order.
constexpr CodeText PortAudioCodes[] = {
    {paNoError,
     QT_TRANSLATE_NOOP("scope::SoundErrorText", "Библиотека PortAudio не назвала причину ошибки.")},
    {paNotInitialized,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Библиотека PortAudio не была подготовлена к работе (внутренняя ошибка программы).")},
    {paUnanticipatedHostError,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковая подсистема (ALSA, JACK или другая) сообщила об ошибке, которой "
                       "PortAudio не ожидала; её слова приведены ниже.")},
    {paInvalidChannelCount,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Вход не умеет записывать два канала (стерео). Выберите другой вход.")},
    {paInvalidSampleRate,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Вход не поддерживает частоту дискретизации %1 Гц. Задайте другую частоту.")},
    {paInvalidDevice,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Выбранного устройства ввода нет: звуковая карта отключена или список входов "
                       "устарел. Перезапустите программу.")},
    {paInvalidFlag,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой подсистеме переданы недопустимые флаги потока (внутренняя ошибка "
                       "программы).")},
    {paSampleFormatNotSupported,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Вход не умеет записывать 16-битные отсчёты. Выберите другой вход.")},
    {paBadIODeviceCombination,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Устройство ввода нельзя открыть так, как запрошено; для входа «pulse» это "
                       "значит, что звуковой сервер PulseAudio или PipeWire не отвечает.")},
    {paInsufficientMemory,
     QT_TRANSLATE_NOOP("scope::SoundErrorText", "Не хватило памяти для звукового потока.")},
    {paBufferTooBig,
     QT_TRANSLATE_NOOP("scope::SoundErrorText", "Запрошенный звуковой буфер слишком велик для устройства.")},
    {paBufferTooSmall,
     QT_TRANSLATE_NOOP("scope::SoundErrorText", "Запрошенный звуковой буфер слишком мал для устройства.")},
    {paNullCallback,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой поток открыт без функции приёма данных (внутренняя ошибка программы).")},
    {paBadStreamPtr, QT_TRANSLATE_NOOP("scope::SoundErrorText",
                                       "Звуковой поток недействителен (внутренняя ошибка программы).")},
    {paTimedOut, QT_TRANSLATE_NOOP("scope::SoundErrorText",
                                   "Устройство ввода не ответило вовремя: оно зависло или занято.")},
    {paInternalError, QT_TRANSLATE_NOOP("scope::SoundErrorText", "Внутренняя ошибка библиотеки PortAudio.")},
    {paDeviceUnavailable,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Устройство ввода недоступно: его занимает другая программа, или оно "
                       "отключено. Закройте программу, которая записывает звук, и запустите запись "
                       "снова.")},
    {paIncompatibleHostApiSpecificStreamInfo,
     QT_TRANSLATE_NOOP("scope::SoundErrorText", "Особые настройки потока не подходят к звуковой подсистеме "
                                                "устройства (внутренняя ошибка программы).")},
    {paStreamIsStopped, QT_TRANSLATE_NOOP("scope::SoundErrorText", "Звуковой поток уже остановлен.")},
    {paStreamIsNotStopped,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Звуковой поток ещё работает, а операция требует его остановки.")},
    {paInputOverflowed,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Входной буфер переполнился: часть сигнала потеряна, потому что он не был "
                       "прочитан вовремя.")},
    {paOutputUnderflowed,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Выходной буфер опустел: воспроизведению не хватило данных, и в звуке "
                       "появились пропуски.")},
    {paHostApiNotFound,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Нужная звуковая подсистема (ALSA, JACK и т. п.) не найдена в этой системе.")},
    {paInvalidHostApi,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Указана недопустимая звуковая подсистема (внутренняя ошибка программы).")},
    {paCanNotReadFromACallbackStream,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Из потока, который сам отдаёт данные, нельзя читать напрямую "
                       "(внутренняя ошибка программы).")},
    {paCanNotWriteToACallbackStream,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "В поток, который сам забирает данные, нельзя писать напрямую "
                       "(внутренняя ошибка программы).")},
    {paCanNotReadFromAnOutputOnlyStream,
     QT_TRANSLATE_NOOP("scope::SoundErrorText", "Из потока воспроизведения нельзя читать (внутренняя ошибка "
                                                "программы).")},
    {paCanNotWriteToAnInputOnlyStream,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "В поток записи нельзя писать (внутренняя ошибка программы).")},
    {paIncompatibleStreamHostApi,
     QT_TRANSLATE_NOOP("scope::SoundErrorText",
                       "Поток принадлежит другой звуковой подсистеме (внутренняя ошибка "
                       "программы).")},
    {paBadBufferPtr, QT_TRANSLATE_NOOP("scope::SoundErrorText",
                                       "Передан недопустимый буфер данных (внутренняя ошибка программы).")},
};

// The codes of the library of that name, as its name() gives it; none for any other library.
std::span<const CodeText> codesOf(std::string_view libraryName) {
    // The comparison is exact, case included. A library whose name() returns anything else,
    // "pulseaudio" for example, loses its table and gets only the explanations by kind or the
    // general one.
    if (libraryName == "PulseAudio")
        return PulseCodes;
    if (libraryName == "PortAudio")
        return PortAudioCodes;
    // An empty span rather than an error: the search over it ends at once without a match, so an
    // unknown library takes the same path as an unknown code.
    return {};
}

// The code's own explanation, or an empty text when the library's codes do not include it.
QString ownExplanation(std::string_view libraryName, int code, int rate) {
    // The span only views the constant table, so nothing is copied and the iterator found below
    // can be used freely.
    const std::span<const CodeText> codes = codesOf(libraryName);
    // A linear search that compares just the code member of each row. The order of the rows
    // doesn't matter to it, but if a code were listed twice the first row would win.
    const auto found = std::ranges::find(codes, code, &CodeText::code);
    // Must come before found is read, since end() points at no row. The empty result is what makes
    // the callers go on to their next source.
    if (found == codes.end())
        return {};
    // Translation happens at each call, so the text follows the translators installed at that
    // moment. The context must match the one in the tables' QT_TRANSLATE_NOOP marks exactly. Those
    // marks are needed because the text arrives here as a pointer, which the tool that gathers
    // strings can't read. Without a matching translation the Russian source text comes back.
    const QString text = QCoreApplication::translate("scope::SoundErrorText", found->text);
    // Few rows mention the rate, and arg() on a text without a place marker prints a warning at
    // run time, hence the test. It looks at the translated text, so a translation that leaves the
    // marker out works as well. With rate 96000, paInvalidSampleRate yields a text saying "96000
    // Гц", while paTimedOut is returned untouched.
    return text.contains(QLatin1String("%1")) ? text.arg(rate) : text;
}

// The last resort, which needs nothing but the name and the number. For library "Fake" and code 7
// it says that library Fake reported an error with code 7 that the program does not know.
QString generalExplanation(std::string_view libraryName, int code) {
    // The order of the two arg() calls matters: each fills the lowest marker still present, so the
    // name must go first for %1 and the code second for %2. The name's length is passed along
    // because a string_view need not end in a zero byte.
    return QCoreApplication::translate(
               "scope::SoundErrorText",
               "Библиотека %1 сообщила об ошибке с кодом %2, которого программа не знает.")
        .arg(QString::fromUtf8(libraryName.data(), static_cast<qsizetype>(libraryName.size())))
        .arg(code);
}

} // namespace

// Works from the kind alone, so it serves libraries whose codes have no table here. The rate is
// used by RateNotSupported only.
QString plainSoundError(SoundErrorKind kind, int rate) {
    // There is no default label, so a compiler that checks switches over enums can point out a
    // newly added kind that has no text yet.
    switch (kind) {
    case SoundErrorKind::ServerNotRunning:
        return QCoreApplication::translate(
            "scope::SoundErrorText", "Звуковой сервер (PulseAudio или PipeWire) не отвечает: он не запущен "
                                     "или не принимает подключения.");
    // Word for word the text of PA_ERR_BUSY. With the same context and source text, both share one
    // translation entry, so rewording one of them alone would call for a second translation.
    case SoundErrorKind::DeviceBusy:
        return QCoreApplication::translate(
            "scope::SoundErrorText", "Вход занят другой программой. Закройте программу, которая записывает "
                                     "звук, и запустите запись снова.");
    // The same sentence as for paInvalidSampleRate. The marker is known to be there, so arg() is
    // called without the test that ownExplanation() makes.
    case SoundErrorKind::RateNotSupported:
        return QCoreApplication::translate("scope::SoundErrorText",
                                           "Вход не поддерживает частоту дискретизации %1 Гц. Задайте другую "
                                           "частоту.")
            .arg(rate);
    // The kind doesn't tell a missing sound card from a chosen input that is gone, so the text
    // names both possibilities.
    case SoundErrorKind::NoInput:
        return QCoreApplication::translate(
            "scope::SoundErrorText", "Не найден вход для записи звука: звуковая карта не подключена или "
                                     "выбранный вход пропал.");
    // Covers in one text what the PulseAudio table tells apart as PA_ERR_CONNECTIONTERMINATED and
    // PA_ERR_KILLED.
    case SoundErrorKind::StreamLost:
        return QCoreApplication::translate("scope::SoundErrorText",
                                           "Запись звука прервалась: звуковой сервер остановился или вход "
                                           "был отключён.");
    // Leaves the switch for the empty return below, which tells describeSoundError() to fall back
    // to the general explanation.
    case SoundErrorKind::Other:
        break;
    }
    return {};
}

// Has only the library's name, not the library itself, so it can't ask for the error's kind: a
// code outside the tables goes straight to the general text.
QString explainSoundError(std::string_view libraryName, int code, int rate) {
    const QString own = ownExplanation(libraryName, code, rate);
    return own.isEmpty() ? generalExplanation(libraryName, code) : own;
}

QString describeSoundError(const SoundLibrary& library, int code, int rate) {
    // Read once, so that the table lookup and the general text speak of the same library.
    // ChoosingSoundLibrary, for one, answers "PulseAudio" until its choice is made and the chosen
    // library's name afterwards.
    const std::string name = library.name();
    // The most exact source comes first. Code 0 has a row in both tables, so for PulseAudio and
    // PortAudio it ends here too, with the text that the library gave no reason.
    QString plain = ownExplanation(name, code, rate);
    // Reached for a library without a table or a code its table lacks. A library named "Fake" that
    // sorts code 7 under DeviceBusy gets the text about the input being held by another program.
    if (plain.isEmpty())
        plain = plainSoundError(library.errorKind(code), rate);
    // Still empty only when the kind gave no text, as with SoundErrorKind::Other. After this step
    // the explanation line is filled.
    if (plain.isEmpty())
        plain = generalExplanation(name, code);
    // The number is written as plain digits with its sign and no grouping, for example -9997, so
    // it can be searched for as it stands.
    QStringList lines{QString::number(code), plain};
    const QString own = QString::fromStdString(library.errorText(code));
    // Skipping an empty text keeps the box from ending in a blank line: the result then has two
    // lines instead of three.
    if (!own.isEmpty())
        lines << own;
    return lines.join(QLatin1Char('\n'));
}

} // namespace scope
