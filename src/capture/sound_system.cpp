#include "capture/sound_system.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

#include "capture/portaudio_sound_library.h"
#include "capture/pulse_sound_library.h"

namespace scope {

std::optional<SoundSystem> soundSystemFromName(std::string_view name) {
    const QString word =
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed().toLower();
    if (word == u"pulse" || word == u"pulseaudio")
        return SoundSystem::Pulse;
    if (word == u"portaudio")
        return SoundSystem::PortAudio;
    if (word == u"auto")
        return SoundSystem::Auto;
    return std::nullopt;
}

std::unique_ptr<SoundLibrary> makeSoundLibrary(SoundSystem preference) {
    if (preference == SoundSystem::Auto) {
        const QByteArray variable = qgetenv(SoundSystemVariable);
        preference = soundSystemFromName(
                         std::string_view(variable.constData(), static_cast<std::size_t>(variable.size())))
                         .value_or(SoundSystem::Auto);
    }
    if (preference == SoundSystem::Auto)
        preference = PulseSoundLibrary::serverAnswers(PulseProbeDeadline) ? SoundSystem::Pulse
                                                                          : SoundSystem::PortAudio;
    if (preference == SoundSystem::Pulse)
        return std::make_unique<PulseSoundLibrary>();
    return std::make_unique<PortAudioSoundLibrary>();
}

} // namespace scope
