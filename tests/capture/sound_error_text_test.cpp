#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/sound_error_text.h"
#include "fake_sound_library.h"

namespace scope {
namespace {

struct ErrorTextCase {
    const char* name;
    SoundErrorKind kind;
    int code;
    const char* words;
    int rate;
    // The box's lines: the code, the plain explanation (a part of it here), the library's words.
    std::vector<std::u16string> expected;
};

TEST(SoundErrorText, TheBoxGivesTheCodeThenPlainWordsThenTheLibrarysOwn) {
    const ErrorTextCase cases[] = {
        {"server not running",
         SoundErrorKind::ServerNotRunning,
         6,
         "Connection refused",
         44100,
         {u"6", u"Звуковой сервер", u"Connection refused"}},
        {"device busy",
         SoundErrorKind::DeviceBusy,
         -9985,
         "Device unavailable",
         44100,
         {u"-9985", u"занят другой программой", u"Device unavailable"}},
        {"rate not supported names the rate",
         SoundErrorKind::RateNotSupported,
         -9997,
         "Invalid sample rate",
         96000,
         {u"-9997", u"частоту дискретизации 96000 Гц", u"Invalid sample rate"}},
        {"no input",
         SoundErrorKind::NoInput,
         5,
         "No such entity",
         44100,
         {u"5", u"Не найден вход", u"No such entity"}},
        {"stream lost",
         SoundErrorKind::StreamLost,
         7,
         "Connection terminated",
         44100,
         {u"7", u"Запись звука прервалась", u"Connection terminated"}},
        {"unknown trouble keeps the library's words alone",
         SoundErrorKind::Other,
         -9999,
         "Unanticipated host error",
         44100,
         {u"-9999", u"Unanticipated host error"}},
        {"a library without words", SoundErrorKind::NoInput, 3, "", 44100, {u"3", u"Не найден вход"}},
        {"nothing known but the code", SoundErrorKind::Other, 3, "", 44100, {u"3"}},
    };
    for (const ErrorTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSoundLibrary library;
        library.kind = c.kind;
        library.errorWords = c.words;
        const QStringList lines = describeSoundError(library, c.code, c.rate).split(QLatin1Char('\n'));
        ASSERT_EQ(static_cast<std::size_t>(lines.size()), c.expected.size())
            << lines.join(u'|').toStdString();
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const QString expected = QString::fromStdU16String(c.expected[i]);
            const QString& line = lines[static_cast<qsizetype>(i)];
            // The code and the library's words are whole lines; the plain words are checked by
            // what they must say.
            if (i == 0 || (i + 1 == c.expected.size() && c.words[0] != '\0'))
                EXPECT_EQ(line, expected);
            else
                EXPECT_TRUE(line.contains(expected)) << line.toStdString();
        }
    }
}

TEST(SoundErrorText, EveryKnownKindHasItsOwnExplanation) {
    const SoundErrorKind kinds[] = {SoundErrorKind::ServerNotRunning, SoundErrorKind::DeviceBusy,
                                    SoundErrorKind::RateNotSupported, SoundErrorKind::NoInput,
                                    SoundErrorKind::StreamLost};
    QStringList seen;
    for (SoundErrorKind kind : kinds) {
        const QString text = plainSoundError(kind, 48000);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(seen.contains(text));
        seen << text;
    }
    EXPECT_TRUE(plainSoundError(SoundErrorKind::Other, 48000).isEmpty());
}

} // namespace
} // namespace scope
