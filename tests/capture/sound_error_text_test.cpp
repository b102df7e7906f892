/*
 * Checks the words shown for a sound error at three levels: the box of lines from
 * describeSoundError, the sentence plainSoundError gives for a kind, and the sentence
 * explainSoundError gives for a library's name and code. The box tests set the kind, words and
 * name on a FakeSoundLibrary, so a case can pair any code with any kind. The parameterised test
 * instead walks code lists built from the PulseAudio and PortAudio headers. The real library
 * classes are constructed just to ask for their names.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <portaudio.h>
#include <pulse/def.h>

#include "capture/portaudio_sound_library.h"
#include "capture/pulse_sound_library.h"
#include "capture/sound_error_text.h"
#include "fake_sound_library.h"

namespace scope {
namespace {

// One box to build and check. With empty words the box has no third line, so expected then holds
// two entries instead of three.
struct ErrorTextCase {
    const char* name;
    SoundErrorKind kind;
    int code;
    const char* words;
    // In Hz. The rate case uses 96000 where the others use 44100, so its sentence must carry the
    // rate passed in.
    int rate;
    // The box's lines: the code, the plain explanation (a part of it here), the library's words.
    std::vector<std::u16string> expected;
};

// The fake goes by the name Fake, whose codes have no sentences of their own, so the plain line
// here follows from the kind. For Other it falls back to the name and the code.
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
        {"unknown trouble names the library and the code before the library's words",
         SoundErrorKind::Other,
         -9999,
         "Unanticipated host error",
         44100,
         {u"-9999", u"Библиотека Fake сообщила об ошибке с кодом -9999", u"Unanticipated host error"}},
        {"a library without words", SoundErrorKind::NoInput, 3, "", 44100, {u"3", u"Не найден вход"}},
        {"nothing known but the code", SoundErrorKind::Other, 3, "", 44100, {u"3", u"с кодом 3"}},
    };
    for (const ErrorTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSoundLibrary library;
        library.kind = c.kind;
        library.errorWords = c.words;
        // split keeps empty parts, so a stray newline at the end of the box would fail the count
        // below.
        const QStringList lines = describeSoundError(library, c.code, c.rate).split(QLatin1Char('\n'));
        // An ASSERT, because the loop below indexes lines by the size of expected.
        ASSERT_EQ(static_cast<std::size_t>(lines.size()), c.expected.size())
            << lines.join(u'|').toStdString();
        // With three entries, 0 and 2 must match whole and 1 must be contained. In "a library
        // without words" entry 1 is the last, but the empty words keep it a partial match.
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
    // Written out by hand: a new kind with a sentence of its own must be added here to be checked.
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
    // Other has no sentence, and the empty text says so.
    EXPECT_TRUE(plainSoundError(SoundErrorKind::Other, 48000).isEmpty());
}

// Every code each library's header defines, so that a code the library gained is not missed.
std::vector<int> pulseCodes() {
    std::vector<int> codes;
    // PA_ERR_MAX is one past the last code, hence the strict bound; the test below uses it as an
    // unknown code.
    for (int code = PA_OK; code < PA_ERR_MAX; ++code)
        codes.push_back(code);
    return codes;
}

// PortAudio's errors are a run of negative numbers apart from paNoError, which is 0 and so is put
// in by hand. paBadBufferPtr is a real code, hence the inclusive bound.
std::vector<int> portAudioCodes() {
    std::vector<int> codes{paNoError};
    for (int code = paNotInitialized; code <= paBadBufferPtr; ++code)
        codes.push_back(code);
    return codes;
}

struct LibraryCodes {
    // Both the name explainSoundError looks up and the suffix of the test's name, so it must be
    // made of letters and digits.
    std::string name;
    std::vector<int> known;
    // Codes the library never gives.
    std::vector<int> unknown;
};

class LibraryErrorText : public ::testing::TestWithParam<LibraryCodes> {};

// The known codes include 0, so success needs a distinct sentence too.
TEST_P(LibraryErrorText, EveryCodeOfTheLibraryHasItsOwnExplanation) {
    const LibraryCodes& library = GetParam();
    QStringList seen;
    for (const int code : library.known) {
        SCOPED_TRACE(code);
        const QString text = explainSoundError(library.name, code, 96000);
        EXPECT_FALSE(text.isEmpty());
        // This phrase belongs to the fallback sentence for unknown codes.
        EXPECT_FALSE(text.contains(QStringLiteral("которого программа не знает"))) << text.toStdString();
        // A leftover %1 would mean the rate or code was never filled in.
        EXPECT_FALSE(text.contains(QStringLiteral("%1"))) << text.toStdString();
        EXPECT_FALSE(seen.contains(text)) << text.toStdString();
        seen << text;
    }
    for (const int code : library.unknown) {
        SCOPED_TRACE(code);
        const QString text = explainSoundError(library.name, code, 96000);
        EXPECT_TRUE(text.contains(QString::fromStdString(library.name))) << text.toStdString();
        // The comma ends the number, so code 1 cannot pass on a text that says 19.
        EXPECT_TRUE(text.contains(QStringLiteral("с кодом %1,").arg(code))) << text.toStdString();
        // Unknown codes are not added to seen, so they are compared with the known sentences and
        // not with each other.
        EXPECT_FALSE(seen.contains(text));
    }
}

// The unknown codes lie just outside each range or belong to the other library:
// paInvalidSampleRate for PulseAudio, and 19, which is PA_ERR_NOTSUPPORTED, for PortAudio.
INSTANTIATE_TEST_SUITE_P(
    Libraries, LibraryErrorText,
    ::testing::Values(LibraryCodes{"PulseAudio", pulseCodes(), {PA_ERR_MAX, 12345, -1, paInvalidSampleRate}},
                      LibraryCodes{
                          "PortAudio", portAudioCodes(), {paBadBufferPtr + 1, paNotInitialized - 1, 1, 19}}),
    [](const auto& info) { return info.param.name; });

TEST(SoundErrorText, AnotherLibraryKnowsNoCodeOfTheseTwo) {
    // int{} brings constants of two enum types to one type, which the braced list needs.
    for (const int code : {int{PA_ERR_NOTSUPPORTED}, int{paInvalidSampleRate}, 0})
        EXPECT_EQ(
            explainSoundError("Fake", code, 44100),
            QStringLiteral("Библиотека Fake сообщила об ошибке с кодом %1, которого программа не знает.")
                .arg(code));
}

// Ties name() of the real classes to the names explainSoundError matches; if the two drifted
// apart, users would get the fallback sentence.
TEST(SoundErrorText, TheRealLibrariesAreKnownByTheirNames) {
    const PulseSoundLibrary pulse;
    const PortAudioSoundLibrary portAudio;
    EXPECT_TRUE(explainSoundError(pulse.name(), PA_ERR_BUSY, 44100).contains(QStringLiteral("занят")));
    EXPECT_TRUE(
        explainSoundError(portAudio.name(), paInvalidSampleRate, 44100).contains(QStringLiteral("44100 Гц")));
}

TEST(SoundErrorText, ABoxOfARealLibraryExplainsTheCodeItself) {
    // The box the user saw read only "19" and "Not supported".
    FakeSoundLibrary library;
    library.libraryName = "PulseAudio";
    library.kind = SoundErrorKind::Other;
    library.errorWords = "Not supported";
    const QStringList lines =
        describeSoundError(library, PA_ERR_NOTSUPPORTED, 192000).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("19"));
    EXPECT_EQ(lines[1], explainSoundError("PulseAudio", PA_ERR_NOTSUPPORTED, 192000));
    // The comparison above would also hold if both texts lacked the rate, so it is checked by
    // itself.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("192000 Гц"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Not supported"));
}

} // namespace
} // namespace scope
