#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

#include "help/help_guide_text.h"

class QPlainTextEdit;
class QWidget;

namespace scope {

class HelpWindow;

// The help window: a second top-level window, owned by the main window, that shows the user
// guide read-only and is shown and hidden by the "?" button. It cannot be closed, only hidden
// with "?" again, so that the button's count of clicks always matches what the user sees.
// Call every function from the GUI thread only.
class HelpGuide {
public:
    // Builds the hidden help window as an owned, transient window of `mainWindow`; the guide
    // names `soundLibraryName` as the library the program captures sound through.
    explicit HelpGuide(QWidget* mainWindow,
                       const QString& soundLibraryName = QString::fromLatin1(kDefaultSoundLibraryName));
    ~HelpGuide();

    HelpGuide(const HelpGuide&) = delete;
    HelpGuide& operator=(const HelpGuide&) = delete;

    // Called once when the program starts: puts the window's left edge 410 pixels left of the
    // primary screen's right edge, moved in where that would leave part of the window off the
    // screen's available area, and takes away its close box.
    void startUp();

    // Names `soundLibraryName` in the guide's first line instead, once the program knows which
    // library it captures through.
    void nameSoundLibrary(const QString& soundLibraryName);

    // A click on "?": the first click shows the window and brings it to the front, the next
    // hides it, and so on.
    void toggle();

    QWidget* helpWindow() const;
    QPlainTextEdit* helpText() const;
    bool isShownByToggle() const;

private:
    // The window is owned by the main window as its Qt parent; the guard lets this object
    // release it when it goes first, and not twice when the main window goes first.
    QPointer<HelpWindow> m_helpWindow;
    QPlainTextEdit* m_helpText = nullptr;
    // The library the guide names.
    QString m_soundLibraryName;
    // Counts 0, 1, 0, 1, ...: one step per click on "?".
    int helpToggle = 0;
    // Where start-up placed the window, applied again when it is first shown: on X11 a hidden
    // window's native position can be reset to where it was created before it is mapped.
    std::optional<QPoint> m_startPlace;
};

} // namespace scope
