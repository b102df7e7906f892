#pragma once

#include <QWidget>

namespace scope {

// The top-level window of the oscilloscope. It lays its three docked children out itself (the
// control panel along the top, the sync level bar down the left, the screen filling the rest)
// and reports resizes and the close box to Oscilloscope. It cannot be maximized: it is built
// without a maximize box, and a maximize request from the window system is turned back into the
// normal state. It can still be resized by its frame and minimized. Call from the GUI thread
// only.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int PanelHeight = 101; // pixels
    static constexpr int BarWidth = 30;     // pixels

    explicit MainWindow(QWidget* parent = nullptr);

    // The docked children; any of them may be null while the main window is being built.
    void setDockedChildren(QWidget* top, QWidget* left, QWidget* fill);
    // Lays the docked children out for the current client size. No child takes a negative size.
    void layOut();

signals:
    // On every size change, after the children have been laid out again.
    void resized();
    // When the user closes the window (close box, system menu, Alt+F4).
    void closing();
    // A local file was dropped on the window.
    void fileDropped(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* m_top = nullptr;
    QWidget* m_left = nullptr;
    QWidget* m_fill = nullptr;
};

} // namespace scope
