#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/engine_types.h"

namespace scope {

class ScreenOverlay;

// The scope screen: the dark green area on which the traces are drawn.
//
// The screen's picture is uniformly the background colour and nothing ever draws on it, so the
// screen keeps only its size. What is on the window is the surface, an image of the client
// size: the line drawers draw into it, and a paint copies it to the window. Traces
// therefore survive the window being covered and uncovered, and go only with a clear (every new
// sweep, every review step) or a resize, which fill the surface with the background again.
//
// Drawing is cheap on purpose: a segment is written straight into the surface's scanlines, and
// the rectangles of the segments drawn during one turn of the event loop are merged into one
// update request, which is sent when the event loop comes back. The writing itself waits until
// the surface is looked at (a paint, surface()) or PendingLimit segments wait: a clear drops the
// segments still waiting, which it would have wiped anyway. At a high rate most sweeps begin and
// end between two paints, and none of their pixels is ever written. A picture kept at a sweep's
// end keeps its waiting segments with it, written only if it is looked at.
//
// Everything here runs on the GUI thread.
class ScopeScreen : public QWidget {
    Q_OBJECT

public:
    // The screen's background, dark green (red 0, green 128, blue 0).
    static constexpr QRgb BackgroundColour = 0xFF008000u;
    // The most segments that wait to be written: a bound on their memory, whatever the rate.
    static constexpr std::size_t PendingLimit = 16384;

    explicit ScopeScreen(QWidget* parent = nullptr);
    ~ScopeScreen() override;

    // Size of the screen's picture, in pixels: the client size. A picture with no pixels (one side 0)
    // still keeps the other side, which the engine is given.
    int pictureWidth() const { return m_pictureSize.width(); }
    int pictureHeight() const { return m_pictureSize.height(); }
    // x of the latest mouse press, move or release over the screen, in client pixels.
    std::int16_t lastMouseX() const { return m_lastMouseX; }

    // Draws a 1-pixel segment, both endpoints included, into the surface, clipped to it, and asks
    // for a repaint of the segment's pixels.
    void drawSegment(QPoint from, QPoint to, QColor colour);
    // As drawSegment, with the colour as an RGB value (alpha ignored); a separate name keeps a
    // Qt::GlobalColor from being taken for an RGB value.
    void drawSegmentRgb(QPoint from, QPoint to, QRgb colour);
    // Wipes the traces: fills the surface with the background (the picture always holds nothing
    // else) and asks for a repaint of the whole screen.
    void clear();

    // The surface with every segment drawn so far written into it.
    const QImage& surface() const;
    // Keeps the surface as it is, as the last picture, for a clear() that must follow at once:
    // the picture of a sweep that has ended, before anything of the next is drawn.
    void keepPicture();
    // The picture kept last (null before one was kept at this size), and how many clears there
    // have been.
    const QImage& lastPicture() const;
    std::uint64_t clearCount() const { return m_clearCount; }

    // What is painted over the surface (the divisions and the cursors), or nothing. A press on
    // one of its cursors goes to it, with the drag that follows, instead of out as mouseButton.
    void setOverlay(ScreenOverlay* overlay);
    ScreenOverlay* overlay() const { return m_overlay; }
    // Holds the picture: the window shows `picture` (of the surface's size) while the line
    // drawers go on drawing into the surface, until release(). A resize releases it.
    void hold(const QImage& picture);
    void release();
    bool held() const { return !m_heldPicture.isNull(); }

signals:
    // A mouse button (any button) was pressed over the screen, or released over it. A release
    // outside the screen sends nothing.
    void mouseButton(MouseButtonAction action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct PendingSegment {
        QPoint from;
        QPoint to;
        QRgb pixel;
    };
    // Writes `pending` into `image` in order and empties it.
    static void writePending(QImage& image, std::vector<PendingSegment>& pending);
    void takeSize(QSize size);
    void markDirty(const QRect& rect);
    void flushDirty();
    void noteMouseX(const QMouseEvent* event);

    QSize m_pictureSize;
    // Written lazily, also from the const accessor: the segments waiting are part of what the
    // surface holds.
    mutable QImage m_surface;
    mutable std::vector<PendingSegment> m_pending;
    mutable QImage m_lastPicture;
    mutable std::vector<PendingSegment> m_lastPending;
    std::uint64_t m_clearCount = 0;
    // Pixels drawn since the last update request, and whether a request is already on its way.
    QRect m_dirty;
    bool m_flushPending = false;
    std::int16_t m_lastMouseX = 0;
    ScreenOverlay* m_overlay = nullptr;
    // A press took one of the overlay's cursors: the moves and the release are its.
    bool m_overlayDrag = false;
    QImage m_heldPicture;
};

} // namespace scope
