#include "capture/sound_system.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "capture/portaudio_sound_library.h"
#include "capture/pulse_sound_library.h"

namespace scope {

namespace {

// A library that is PulseAudio when a server answers the first time it is used, and PortAudio
// otherwise, so that the choice waits on the server where the library is first used (the
// capture recorder's or the playback player's control thread), never where it is made. Every
// call goes to the chosen library. name(), the error codes and their texts, which the GUI thread
// reads, look at the choice through an atomic pointer and never make it.
class ChoosingSoundLibrary : public SoundLibrary {
public:
    std::string name() const override {
        const SoundLibrary* library = m_chosen.load(std::memory_order_acquire);
        return library != nullptr ? library->name() : std::string("PulseAudio");
    }
    bool open() override { return chosen().open(); }
    std::vector<std::string> inputs() override { return chosen().inputs(); }
    void selectInput(int index) override { chosen().selectInput(index); }
    bool start(int rate, CaptureSink& sink) override { return chosen().start(rate, sink); }
    bool isCapturing() override { return chosen().isCapturing(); }
    void stop() override {
        if (SoundLibrary* library = m_chosen.load(std::memory_order_acquire))
            library->stop();
    }
    std::vector<std::string> outputs() override { return chosen().outputs(); }
    void selectOutput(int index) override { chosen().selectOutput(index); }
    bool startPlayback(int rate, PlaybackSource& source) override {
        return chosen().startPlayback(rate, source);
    }
    bool isPlaying() override { return chosen().isPlaying(); }
    void stopPlayback() override {
        if (SoundLibrary* library = m_chosen.load(std::memory_order_acquire))
            library->stopPlayback();
    }
    void cutPlayback() override {
        if (SoundLibrary* library = m_chosen.load(std::memory_order_acquire))
            library->cutPlayback();
    }
    int lastPlaybackErrorCode() const override {
        const SoundLibrary* library = m_chosen.load(std::memory_order_acquire);
        return library != nullptr ? library->lastPlaybackErrorCode() : 0;
    }
    int lastErrorCode() const override {
        const SoundLibrary* library = m_chosen.load(std::memory_order_acquire);
        return library != nullptr ? library->lastErrorCode() : 0;
    }
    std::string errorText(int code) const override {
        const SoundLibrary* library = m_chosen.load(std::memory_order_acquire);
        return library != nullptr ? library->errorText(code) : std::string();
    }
    SoundErrorKind errorKind(int code) const override {
        const SoundLibrary* library = m_chosen.load(std::memory_order_acquire);
        return library != nullptr ? library->errorKind(code) : SoundErrorKind::Other;
    }

private:
    // The library chosen, chosen now if it is not yet. The capture's and the playback's threads
    // may both ask first; the lock makes one choice.
    SoundLibrary& chosen() {
        if (SoundLibrary* library = m_chosen.load(std::memory_order_acquire))
            return *library;
        const std::lock_guard lock(m_choosing);
        if (!m_library) {
            if (PulseSoundLibrary::serverAnswers(PulseProbeDeadline))
                m_library = std::make_unique<PulseSoundLibrary>();
            else
                m_library = std::make_unique<PortAudioSoundLibrary>();
            m_chosen.store(m_library.get(), std::memory_order_release);
        }
        return *m_library;
    }

    std::mutex m_choosing;
    std::unique_ptr<SoundLibrary> m_library;
    std::atomic<SoundLibrary*> m_chosen{nullptr};
};

} // namespace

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
        return std::make_unique<ChoosingSoundLibrary>();
    if (preference == SoundSystem::Pulse)
        return std::make_unique<PulseSoundLibrary>();
    return std::make_unique<PortAudioSoundLibrary>();
}

} // namespace scope
