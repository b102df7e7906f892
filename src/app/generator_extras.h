#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "generator/generator_settings.h"
#include "generator_view/generator_window.h"

class QAction;
class QMenu;
class QWidget;

namespace scope {

class CaptureSession;
class SoundLibrary;

// The extras menu's "Генератор" (Ctrl+T): shows and hides the generator window, which plays on
// the sound system's outputs through the same library the capture uses, at the capture's rate or
// its own. Its boxes go through the program's box queue; its choices are remembered.
//
// GUI thread only.
class GeneratorExtras : public QObject {
    Q_OBJECT
public:
    GeneratorExtras(QWidget& window, std::shared_ptr<SoundLibrary> library, const CaptureSession& session,
                    QMenu& menu, std::function<void(const QString&, const QString&)> showMessage);
    // Stops a playback and closes the window.
    ~GeneratorExtras() override;
    GeneratorExtras(const GeneratorExtras&) = delete;
    GeneratorExtras& operator=(const GeneratorExtras&) = delete;

    // Takes up the remembered choices.
    void startUp();
    // The command line's wishes: show the window, pick the output by name, play the settings.
    void applyStartOptions(bool show, const std::optional<QString>& output,
                           const std::optional<GeneratorSettings>& generate);

    QAction* generatorAction() const { return m_action; }
    GeneratorWindow* generatorWindow() const { return m_window; }

private:
    // A child of the main window, deleted here first: the extras go before the main window.
    GeneratorWindow* m_window = nullptr;
    QAction* m_action = nullptr;
};

} // namespace scope
