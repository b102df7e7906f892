#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class QPainter;

namespace scope {

class ScopeScreen;

// What the screen shows over the traces when the user asks for it: the divisions (10 × 8, with
// the time and level per division and, in a review, where the screen lies in the recording),
// two time cursors and two level cursors with their readout, and the sync level's marker at the
// screen's left edge with the level's text (and, where the sweep starts further in, a mark of that
// column at the top edge). It is painted over the surface at
// paint time and never drawn into it, so the traces' pixels are what they are without it.
//
// The picture is kept in an image of the screen's size with transparency, made again only when
// something on it changes, so that a paint only lays the part it repaints over the traces.
//
// A press on a cursor (within a few pixels of its line) takes that cursor and the drag that
// follows; any other press is the screen's as ever.
//
// GUI thread only.
class ScreenOverlay : public QObject {
    Q_OBJECT
public:
    enum class Cursor : std::uint8_t { Time1, Time2, Level1, Level2 };

    // The divisions' lines: white at this opacity (0..255) on every second pixel, so that a trace
    // under them keeps its colour on the pixels between.
    static constexpr int GridAlpha = 72;
    static constexpr int Columns = 10;
    static constexpr int Rows = 8;
    // How near a press must come to a cursor's line to take it, in pixels.
    static constexpr int CursorReach = 3;

    explicit ScreenOverlay(ScopeScreen& screen);
    ~ScreenOverlay() override;

    void setGridShown(bool shown);
    bool gridShown() const { return m_gridShown; }
    void setCursorsShown(bool shown);
    bool cursorsShown() const { return m_cursorsShown; }
    // The sync level's marker: where the level lies, in sample units (a live sample of that
    // value is drawn on the marker's row), its text, and the column of a sweep's start as a
    // fraction of the width (0: the left edge, which is not marked).
    struct LevelMarker {
        std::int32_t level = 0;
        QString text;
        double startFraction = 0.0;
        friend bool operator==(const LevelMarker&, const LevelMarker&) = default;
    };
    void setLevelMarker(const std::optional<LevelMarker>& marker);
    const std::optional<LevelMarker>& levelMarker() const { return m_marker; }
    // The row of the marker's tip on the screen as it is now.
    int levelMarkerRow() const;

    // Whether anything is shown at all.
    bool shown() const { return m_gridShown || m_cursorsShown || m_marker.has_value(); }

    // The divisions' texts: the time per division (bottom left), the level per division (bottom
    // right) and, in a review, the span of the recording on the screen (top left; empty live).
    void setGridTexts(const QString& time, const QString& level, const QString& span);
    QString timeText() const { return m_timeText; }
    QString levelText() const { return m_levelText; }
    QString spanText() const { return m_spanText; }
    // The cursors' readout, one line each, shown at the top right.
    void setReadout(const QStringList& lines);
    QStringList readout() const { return m_readout; }

    // A cursor's place as a fraction of the screen's width (time) or height (level), 0 to 1.
    double position(Cursor cursor) const { return m_positions[index(cursor)]; }
    void setPosition(Cursor cursor, double fraction);
    // A cursor's column (time) or row (level) on the screen as it is now.
    int pixel(Cursor cursor) const;
    // Puts a cursor on a column (time) or row (level).
    void setPixel(Cursor cursor, int pixel);
    // The time and the level cursor that the keyboard moves: the last taken of each kind.
    Cursor activeTimeCursor() const { return m_activeTime; }
    Cursor activeLevelCursor() const { return m_activeLevel; }
    // Moves the active time cursor `columns` to the right or the active level cursor `rows` down.
    void moveActiveTime(int columns);
    void moveActiveLevel(int rows);

    // Lays the overlay's pixels of `area` over what the painter has painted.
    void paint(QPainter& painter, const QRect& area);
    // A press at `at`: true when it takes a cursor, whose drag then follows.
    bool pressAt(QPoint at);
    void dragTo(QPoint at);
    void release();
    // The overlay as an image of the screen's size, transparent where it shows nothing.
    const QImage& picture();

signals:
    // A cursor moved (dragged, moved by the keyboard or set).
    void cursorsMoved();

private:
    static std::size_t index(Cursor cursor) { return static_cast<std::size_t>(cursor); }
    static bool isTime(Cursor cursor) { return cursor == Cursor::Time1 || cursor == Cursor::Time2; }
    int extent(Cursor cursor) const;
    void changed();
    void render();
    void drawGrid(int width, int height);
    void drawCursors(QPainter& painter) const;
    void drawLevelMarker(QPainter& painter) const;
    void drawTextBox(QPainter& painter, const QStringList& lines, Qt::Alignment corner) const;

    ScopeScreen& m_screen;
    bool m_gridShown = false;
    bool m_cursorsShown = false;
    QString m_timeText;
    QString m_levelText;
    QString m_spanText;
    QStringList m_readout;
    std::optional<LevelMarker> m_marker;
    // Time 1 and 2 at 3/10 and 7/10 of the width, level 1 and 2 at 3/8 and 5/8 of the height.
    std::array<double, 4> m_positions{0.3, 0.7, 0.375, 0.625};
    Cursor m_activeTime = Cursor::Time1;
    Cursor m_activeLevel = Cursor::Level1;
    bool m_dragging = false;
    Cursor m_dragged = Cursor::Time1;
    QImage m_picture;
    bool m_pictureValid = false;
};

} // namespace scope
