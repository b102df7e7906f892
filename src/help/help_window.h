#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

#include "help/help_guide_text.h"

class QPlainTextEdit;
class QWidget;

namespace scope {

class HelpWindowFrame;

// The help window scheme: a second top-level window, owned by the main window,
// that shows the user guide and is shown and hidden by the "?" button.
// Call every function from the GUI thread only.
class HelpWindow {
public:
    // Builds the hidden help window as an owned, transient window of `mainWindow`; the guide
    // names `soundLibraryName` as the library the program captures sound through.
    explicit HelpWindow(QWidget* mainWindow,
                        const QString& soundLibraryName = QString::fromLatin1(kDefaultSoundLibraryName));
    ~HelpWindow();

    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;

    // The scheme's start-up steps: puts the window's left edge 410 pixels
    // left of the primary screen's right edge and takes away its close box.
    void startUp();

    // Input 0: steps `helpToggle`; a count of 1 shows the window and brings
    // it to the front, a count of 0 hides it.
    void toggle();

    QWidget* helpWindow() const;
    QPlainTextEdit* helpText() const;
    bool isShownByToggle() const;

private:
    // The window is owned by the main window as its Qt parent; the guard lets
    // the scheme release it when the scheme goes first, and not twice when
    // the main window goes first.
    QPointer<HelpWindowFrame> m_helpWindow;
    QPlainTextEdit* m_helpText = nullptr;
    // Counts 0, 1, 0, 1, ...: one step per click on "?".
    int helpToggle = 0;
    // Where start-up placed the window, applied again when it is first shown: on X11 a hidden
    // window's native position can be reset to where it was created before it is mapped.
    std::optional<QPoint> m_startPlace;
};

} // namespace scope
