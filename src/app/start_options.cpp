#include "app/start_options.h"

#include <QAction>
#include <QMetaObject>

#include "app/main_window.h"
#include "app/oscilloscope.h"
#include "app/screen_extras.h"
#include "panel/control_panel.h"

namespace scope {

std::optional<int> findInput(const QString& choice, const QStringList& names) {
    bool isIndex = !choice.isEmpty();
    for (const QChar c : choice)
        isIndex = isIndex && c >= u'0' && c <= u'9';
    if (isIndex) {
        bool ok = false;
        const int index = choice.toInt(&ok);
        if (ok && index < names.size())
            return index;
        return std::nullopt;
    }
    const qsizetype found = names.indexOf(choice);
    if (found < 0)
        return std::nullopt;
    return static_cast<int>(found);
}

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

} // namespace

std::optional<QString> applyStartOptions(Oscilloscope& window, const StartOptions& options) {
    ControlPanel& panel = *window.controlPanel();
    if (options.input) {
        const std::optional<int> index = findInput(*options.input, panel.inputNames());
        if (!index)
            return unknownInputMessage(*options.input);
        panel.chooseInput(*index);
    }
    if (options.rate)
        panel.typeRate(*options.rate);
    if (options.sweep)
        panel.enterSweepLength(*options.sweep);
    if (options.analysis)
        window.analysisAction()->setChecked(true);
    applyScreenOptions(*window.screenExtras(), options);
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
    return std::nullopt;
}

} // namespace scope
