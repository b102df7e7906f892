#pragma once

#include <QSize>
#include <QWidget>

namespace scope {

// The top-level window that shows the help text: a window the user can move, resize and
// minimise but never close; only the program's teardown destroys it.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    // The window belongs to `owner` (its Qt parent), which also makes it a
    // transient window of the owner for the window system.
    explicit HelpWindow(QWidget* owner);

    // Sizes the window so that its outer size, frame included, is `outerSize`.
    // The frame is known only once the window system has decorated the window;
    // until then a typical frame is assumed, and the size is fitted again the
    // first time the window is shown.
    void setOuterSize(QSize outerSize);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSize frameExtent() const;

    QSize m_outerSize;
    bool m_fittedOnShow = false;
};

} // namespace scope
