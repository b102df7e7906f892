/*
 * Keeps the grid, cursors, readout and level marker in a transparent image and lays it over the
 * screen's picture. A setter that alters something visible calls changed(), which drops the cached
 * image and asks the screen to repaint; paint() then gets the image from picture(), which runs
 * render() when the cache is stale or the screen's size differs. Cursor places are stored as
 * fractions and turned into pixels against the current size, so they keep their relative place
 * when the screen is resized. Drags and keyboard steps both go through setPixel() to
 * setPosition(), which clamps the place and emits cursorsMoved().
 */
#include "screen/screen_overlay.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "screen/scope_screen.h"

namespace scope {

namespace {

constexpr QRgb TimeCursorColour = 0xFFFFDC00u;  // yellow
constexpr QRgb LevelCursorColour = 0xFF00FFFFu; // cyan
constexpr QRgb LevelMarkerColour = 0xFFFF9C1Au; // orange
// The marker's triangles: their depth into the screen and half their width, in pixels.
constexpr int MarkerDepth = 8;
constexpr int MarkerHalfWidth = 5;
constexpr QRgb TextColour = 0xFFE6FFE6u;
// The boxes under the texts darken the screen enough for the text to be read over any trace.
constexpr QRgb TextBoxColour = 0x8C000000u;
constexpr int TextPixelSize = 11;
constexpr int TextMargin = 3;

QFont overlayFont() {
    QFont font;
    font.setPixelSize(TextPixelSize);
    return font;
}

// The column or row of division line `line` of `count` across `extent` pixels; the last line
// lies on the last pixel, so that the frame is seen whole.
int divisionLine(int line, int count, int extent) {
    return std::min(line * extent / count, extent - 1);
}

} // namespace

ScreenOverlay::ScreenOverlay(ScopeScreen& screen)
    : QObject(&screen)
    , m_screen(screen) {}

ScreenOverlay::~ScreenOverlay() {
    // The screen may hold another overlay by now, and that one must stay.
    if (m_screen.overlay() == this)
        m_screen.setOverlay(nullptr);
}

void ScreenOverlay::setGridShown(bool shown) {
    if (shown == m_gridShown)
        return;
    m_gridShown = shown;
    changed();
}

void ScreenOverlay::setCursorsShown(bool shown) {
    if (shown == m_cursorsShown)
        return;
    m_cursorsShown = shown;
    // Hiding the cursors ends a drag in progress; showing them never starts one.
    m_dragging = m_dragging && shown;
    changed();
}

void ScreenOverlay::setGridTexts(const QString& time, const QString& level, const QString& span) {
    if (time == m_timeText && level == m_levelText && span == m_spanText)
        return;
    m_timeText = time;
    m_levelText = level;
    m_spanText = span;
    // Texts set while the grid is hidden need no repaint: setGridShown() drops the picture when
    // the grid appears.
    if (m_gridShown)
        changed();
}

void ScreenOverlay::setReadout(const QStringList& lines) {
    if (lines == m_readout)
        return;
    m_readout = lines;
    if (m_cursorsShown)
        changed();
}

void ScreenOverlay::setLevelMarker(const std::optional<LevelMarker>& marker) {
    if (marker == m_marker)
        return;
    m_marker = marker;
    changed();
}

int ScreenOverlay::levelMarkerRow() const {
    const int height = m_screen.pictureHeight();
    if (!m_marker || height <= 0)
        return 0;
    // The row a live sample of the level is drawn on, kept on the screen.
    const double row = (32767.0 - m_marker->level) * height / 65536.0;
    // At height 480, level 0 gives 239.996 and so row 240; level -32768 rounds to 480, one past
    // the end, and is cut to 479.
    return std::clamp(static_cast<int>(std::lround(row)), 0, height - 1);
}

void ScreenOverlay::setPosition(Cursor cursor, double fraction) {
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    if (clamped == m_positions[index(cursor)])
        return;
    m_positions[index(cursor)] = clamped;
    // Hidden cursors need no repaint, but listeners are still told of the move.
    if (m_cursorsShown)
        changed();
    emit cursorsMoved();
}

int ScreenOverlay::extent(Cursor cursor) const {
    return isTime(cursor) ? m_screen.pictureWidth() : m_screen.pictureHeight();
}

int ScreenOverlay::pixel(Cursor cursor) const {
    const int size = extent(cursor);
    if (size <= 0)
        return 0;
    const auto at = static_cast<int>(std::lround(position(cursor) * size));
    // Fraction 1.0 of 640 pixels rounds to 640, which is cut to the last pixel, 639.
    return std::clamp(at, 0, size - 1);
}

void ScreenOverlay::setPixel(Cursor cursor, int pixel) {
    const int size = extent(cursor);
    // Dividing by the size, as pixel() multiplies by it, brings the same pixel back: 639 / 640
    // gives 639 again. On a screen without extent the stored fraction is left alone.
    if (size > 0)
        setPosition(cursor, static_cast<double>(std::clamp(pixel, 0, size - 1)) / size);
}

void ScreenOverlay::moveActiveTime(int columns) {
    // The step starts from the pixel the cursor is drawn on, and setPixel() stops it at the edges.
    setPixel(m_activeTime, pixel(m_activeTime) + columns);
}

void ScreenOverlay::moveActiveLevel(int rows) {
    setPixel(m_activeLevel, pixel(m_activeLevel) + rows);
}

bool ScreenOverlay::pressAt(QPoint at) {
    if (!m_cursorsShown)
        return false;
    // Time cursors first: they are what is measured most.
    for (const Cursor cursor : {Cursor::Time1, Cursor::Time2, Cursor::Level1, Cursor::Level2}) {
        const int along = isTime(cursor) ? at.x() : at.y();
        // Both ends count: a cursor on column 192 is taken from 189 to 195. The first match in the
        // list wins, not the nearest, so of two time cursors on one column Time1 is taken.
        if (std::abs(along - pixel(cursor)) <= CursorReach) {
            m_dragging = true;
            // The press moves nothing yet; the cursor goes to the pointer at the first dragTo().
            // The active cursor of its kind outlasts release(), for the keyboard to move.
            m_dragged = cursor;
            (isTime(cursor) ? m_activeTime : m_activeLevel) = cursor;
            return true;
        }
    }
    return false;
}

void ScreenOverlay::dragTo(QPoint at) {
    if (m_dragging)
        setPixel(m_dragged, isTime(m_dragged) ? at.x() : at.y());
}

void ScreenOverlay::release() {
    m_dragging = false;
}

void ScreenOverlay::changed() {
    m_pictureValid = false;
    m_screen.update();
}

const QImage& ScreenOverlay::picture() {
    const QSize size(m_screen.pictureWidth(), m_screen.pictureHeight());
    // A resize does not pass through changed(), so the size is compared here as well.
    if (!m_pictureValid || m_picture.size() != size)
        render();
    return m_picture;
}

void ScreenOverlay::paint(QPainter& painter, const QRect& area) {
    if (!shown())
        return;
    const QImage& overlay = picture();
    // The same rectangle is target and source, so overlay pixels map one to one onto the screen
    // without scaling.
    painter.drawImage(area, overlay, area);
}

void ScreenOverlay::render() {
    const QSize size(m_screen.pictureWidth(), m_screen.pictureHeight());
    m_pictureValid = true;
    if (m_picture.size() != size)
        m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // A screen without width or height gives a null image, which cannot be painted on.
    if (m_picture.isNull())
        return;
    // The image is reused while its size stays the same, so the last drawing must be wiped first.
    m_picture.fill(Qt::transparent);
    // The grid writes raw pixels and so comes before a painter is opened on the image; the text
    // boxes then darken it.
    if (m_gridShown)
        drawGrid(m_picture.width(), m_picture.height());
    QPainter painter(&m_picture);
    painter.setFont(overlayFont());
    if (m_gridShown) {
        drawTextBox(painter, {m_timeText}, Qt::AlignLeft | Qt::AlignBottom);
        drawTextBox(painter, {m_levelText}, Qt::AlignRight | Qt::AlignBottom);
        // A list holding one empty text would still draw a box, two margins wide and one line
        // high.
        if (!m_spanText.isEmpty())
            drawTextBox(painter, {m_spanText}, Qt::AlignLeft | Qt::AlignTop);
    }
    if (m_cursorsShown) {
        drawCursors(painter);
        drawTextBox(painter, m_readout, Qt::AlignRight | Qt::AlignTop);
    }
    if (m_marker)
        drawLevelMarker(painter);
}

void ScreenOverlay::drawLevelMarker(QPainter& painter) const {
    const int width = m_picture.width();
    const int row = levelMarkerRow();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(LevelMarkerColour));
    // A triangle at the left edge whose tip points along the level's row.
    const QPoint levelTip(MarkerDepth, row);
    painter.drawPolygon(
        QPolygon({QPoint(0, row - MarkerHalfWidth), levelTip, QPoint(0, row + MarkerHalfWidth)}));
    if (m_marker->startFraction > 0) {
        // A fraction of 0.25 on 640 columns marks column 160; 1.0 is cut to 639.
        const int column =
            std::clamp(static_cast<int>(std::lround(m_marker->startFraction * width)), 0, width - 1);
        painter.drawPolygon(QPolygon({QPoint(column - MarkerHalfWidth, 0), QPoint(column, MarkerDepth),
                                      QPoint(column + MarkerHalfWidth, 0)}));
    }
    painter.setBrush(Qt::NoBrush);
    if (m_marker->text.isEmpty())
        return;
    const QFontMetrics metrics(painter.font());
    // The text beside the tip, above the row where it fits, else below it.
    const int above = row - 2;
    // With an ascent of 10, row 12 puts the baseline at 10, just fitting; row 11 would cut the
    // text's top, so the baseline goes below, to 23.
    const int baseline = above - metrics.ascent() >= 0 ? above : row + metrics.ascent() + 2;
    const QRect box(MarkerDepth + 2, baseline - metrics.ascent() - 1,
                    metrics.horizontalAdvance(m_marker->text) + 2 * TextMargin, metrics.height() + 2);
    painter.fillRect(box, QColor::fromRgba(TextBoxColour));
    painter.setPen(QColor::fromRgba(LevelMarkerColour));
    painter.drawText(QPoint(box.left() + TextMargin, baseline), m_marker->text);
}

void ScreenOverlay::drawGrid(int width, int height) {
    // Raw writes must match the image's premultiplied format: white at alpha 72 is stored as 72 in
    // all four channels.
    const QRgb dot = qPremultiply(qRgba(255, 255, 255, GridAlpha));
    for (int column = 0; column <= Columns; ++column) {
        const int x = divisionLine(column, Columns, width);
        for (int y = 0; y < height; y += 2)
            reinterpret_cast<QRgb*>(m_picture.scanLine(y))[x] = dot;
    }
    for (int row = 0; row <= Rows; ++row) {
        const int y = divisionLine(row, Rows, height);
        auto* line = reinterpret_cast<QRgb*>(m_picture.scanLine(y));
        // Dots are assigned, not blended, so crossings of grid lines are no brighter than the
        // rest.
        for (int x = 0; x < width; x += 2)
            line[x] = dot;
    }
}

void ScreenOverlay::drawCursors(QPainter& painter) const {
    const int width = m_picture.width();
    const int height = m_picture.height();
    const QFontMetrics metrics(painter.font());
    const auto label = [&](const QString& text, QPoint at, QRgb colour) {
        painter.setPen(QColor::fromRgba(colour));
        painter.drawText(at, text);
    };
    const std::pair<Cursor, QString> times[] = {{Cursor::Time1, QStringLiteral("t1")},
                                                {Cursor::Time2, QStringLiteral("t2")}};
    for (const auto& [cursor, name] : times) {
        const int x = pixel(cursor);
        painter.fillRect(QRect(x, 0, 1, height), QColor::fromRgba(TimeCursorColour));
        // Near the right edge the label is pushed back to stay whole, even over its own line.
        label(name, QPoint(std::min(x + 2, width - metrics.horizontalAdvance(name)), height / 2),
              TimeCursorColour);
    }
    const std::pair<Cursor, QString> levels[] = {{Cursor::Level1, QStringLiteral("v1")},
                                                 {Cursor::Level2, QStringLiteral("v2")}};
    for (const auto& [cursor, name] : levels) {
        const int y = pixel(cursor);
        painter.fillRect(QRect(0, y, width, 1), QColor::fromRgba(LevelCursorColour));
        // The baseline is at least one ascent down, so a cursor on row 0 keeps its label visible.
        label(name, QPoint(width / 2, std::max(y - 2, metrics.ascent())), LevelCursorColour);
    }
}

void ScreenOverlay::drawTextBox(QPainter& painter, const QStringList& lines, Qt::Alignment corner) const {
    if (lines.isEmpty())
        return;
    const QFontMetrics metrics(painter.font());
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const QSize box(textWidth + 2 * TextMargin,
                    static_cast<int>(lines.size()) * metrics.height() + 2 * TextMargin);
    // Only the right and bottom flags are tested; without them the box starts at 0.
    const int x = corner.testFlag(Qt::AlignRight) ? m_picture.width() - box.width() : 0;
    const int y = corner.testFlag(Qt::AlignBottom) ? m_picture.height() - box.height() : 0;
    painter.fillRect(QRect(QPoint(x, y), box), QColor::fromRgba(TextBoxColour));
    painter.setPen(QColor::fromRgba(TextColour));
    int baseline = y + TextMargin + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPoint(x + TextMargin, baseline), line);
        baseline += metrics.height();
    }
}

} // namespace scope
