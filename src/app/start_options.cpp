#include "app/start_options.h"

#include <QAction>
#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

#include "app/generator_extras.h"
#include "app/main_window.h"
#include "app/oscilloscope.h"
#include "app/screen_extras.h"
#include "app/trigger_extras.h"
#include "panel/control_panel.h"

namespace scope {

QString unknownInputMessage(const QString& choice) {
    return QStringLiteral("--input: no input \"%1\"; --list-inputs shows them").arg(choice);
}

namespace {

void applyScreenOptions(ScreenExtras& extras, const StartOptions& options) {
    if (options.grid)
        extras.gridAction()->setChecked(true);
    if (options.cursors)
        extras.cursorsAction()->setChecked(true);
    if (options.leftVolts)
        extras.setVoltsPerFullScale(ScreenExtras::Channel::Left, options.leftVolts);
    if (options.rightVolts)
        extras.setVoltsPerFullScale(ScreenExtras::Channel::Right, options.rightVolts);
    if (options.hold) {
        // Queued after the start, so that the first complete sweep of the capture is held.
        QMetaObject::invokeMethod(
            extras.holdAction(), [action = extras.holdAction()] { action->setChecked(true); },
            Qt::QueuedConnection);
    }
}

void applyTriggerOptions(TriggerExtras& extras, const StartOptions& options) {
    TriggerOptions trigger = extras.options();
    trigger.source = options.triggerSource.value_or(trigger.source);
    trigger.mode = options.triggerMode.value_or(trigger.mode);
    trigger.positionPercent = options.triggerPosition.value_or(trigger.positionPercent);
    if (trigger != extras.options())
        extras.setOptions(trigger);
    if (options.levelMarker)
        extras.setMarkerShown(true);
}

} // namespace

std::optional<QString> applyStartOptions(Oscilloscope& window, const StartOptions& options) {
    ControlPanel& panel = *window.controlPanel();
    if (options.input) {
        if (panel.inputsListed() && !findInput(*options.input, panel.inputNames()))
            return unknownInputMessage(*options.input);
        // A list that comes later without the input ends the program as a refused command line
        // does; nothing has been started then.
        QObject::connect(&panel, &ControlPanel::inputRefused, &panel, [](const QString& choice) {
            std::fputs(QStringLiteral("oscilloscope: %1\n")
                           .arg(unknownInputMessage(choice))
                           .toLocal8Bit()
                           .constData(),
                       stderr);
            QCoreApplication::exit(BadCommandLineExitCode);
        });
        panel.chooseInput(*options.input);
    }
    if (options.rate)
        panel.typeRate(*options.rate);
    if (options.sweep)
        panel.enterSweepLength(*options.sweep);
    if (options.analysis)
        window.analysisAction()->setChecked(true);
    if (options.response)
        window.responseAction()->trigger();
    applyScreenOptions(*window.screenExtras(), options);
    applyTriggerOptions(*window.triggerExtras(), options);
    if (options.open) {
        // Queued, so that a box about the file comes from the running event loop, before a start.
        QMetaObject::invokeMethod(
            window.window(), [&window, path = *options.open] { window.openRecording(path); },
            Qt::QueuedConnection);
    }
    if (options.start) {
        // Queued, so that the press comes from the running event loop with the window shown,
        // as a click would.
        QMetaObject::invokeMethod(&panel, &ControlPanel::pressStart, Qt::QueuedConnection);
    }
    // After the start, so that a generator that plays at the capture's rate finds it.
    QMetaObject::invokeMethod(
        window.window(),
        [extras = window.generatorExtras(), options] {
            extras->applyStartOptions(options.generator, options.output, options.generate);
        },
        Qt::QueuedConnection);
    return std::nullopt;
}

} // namespace scope
