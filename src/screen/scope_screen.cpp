#include "screen/scope_screen.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

#include "screen/screen_overlay.h"
#include "screen/segment_plotter.h"

namespace scope {

ScopeScreen::ScopeScreen(QWidget* parent)
    : QWidget(parent) {
    // Every paint covers its whole rectangle with the surface, so Qt need not erase first; that
    // erase would only make the traces flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // The last mouse x must follow the mouse even while no button is held.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    m_pending.reserve(PendingLimit);
    m_lastPending.reserve(PendingLimit);
    takeSize(size());
}

ScopeScreen::~ScopeScreen() {
    // An overlay is the screen's child and tells the screen when it goes, so it goes here, while
    // the screen is still whole, rather than with the children of the widget it leaves behind.
    qDeleteAll(findChildren<ScreenOverlay*>(Qt::FindDirectChildrenOnly));
}

void ScopeScreen::drawSegment(QPoint from, QPoint to, QColor colour) {
    drawSegmentRgb(from, to, colour.rgb());
}

void ScopeScreen::drawSegmentRgb(QPoint from, QPoint to, QRgb colour) {
    if (m_pending.size() >= PendingLimit)
        writePending(m_surface, m_pending);
    m_pending.push_back({from, to, colour | 0xFF000000u});
    // Every pixel of the segment lies within its ends' rectangle.
    const QRect bounds = QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                               QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y()))) &
                         m_surface.rect();
    if (!bounds.isEmpty())
        markDirty(bounds);
}

void ScopeScreen::writePending(QImage& image, std::vector<PendingSegment>& pending) {
    for (const PendingSegment& segment : pending)
        SegmentPlotter::plot(image, segment.from, segment.to, segment.pixel);
    pending.clear();
}

const QImage& ScopeScreen::surface() const {
    writePending(m_surface, m_pending);
    return m_surface;
}

const QImage& ScopeScreen::lastPicture() const {
    writePending(m_lastPicture, m_lastPending);
    return m_lastPicture;
}

void ScopeScreen::clear() {
    m_pending.clear();
    m_surface.fill(BackgroundColour);
    ++m_clearCount;
    markDirty(rect());
}

void ScopeScreen::keepPicture() {
    // The two images change places, at no cost; the surface that comes back holds an older
    // picture until the clear that must follow.
    std::swap(m_surface, m_lastPicture);
    std::swap(m_pending, m_lastPending);
    if (m_surface.size() != m_pictureSize)
        m_surface = QImage(m_pictureSize, QImage::Format_RGB32);
}

void ScopeScreen::paintEvent(QPaintEvent* event) {
    writePending(m_surface, m_pending);
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area, held() ? m_heldPicture : m_surface, area);
    // A paint can ask for more than the surface covers while a resize is on its way.
    const QRegion outside = QRegion(area) - QRegion(m_surface.rect());
    for (const QRect& margin : outside)
        painter.fillRect(margin, QColor::fromRgb(BackgroundColour));
    if (m_overlay != nullptr)
        m_overlay->paint(painter, area);
}

void ScopeScreen::setOverlay(ScreenOverlay* overlay) {
    m_overlay = overlay;
    m_overlayDrag = false;
    update();
}

void ScopeScreen::hold(const QImage& picture) {
    m_heldPicture = picture;
    update();
}

void ScopeScreen::release() {
    if (!held())
        return;
    m_heldPicture = QImage();
    update();
}

void ScopeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    takeSize(event->size());
}

void ScopeScreen::mousePressEvent(QMouseEvent* event) {
    noteMouseX(event);
    if (m_overlay != nullptr && m_overlay->pressAt(event->position().toPoint())) {
        m_overlayDrag = true;
        return;
    }
    emit mouseButton(MouseButtonAction::Pressed);
}

void ScopeScreen::mouseReleaseEvent(QMouseEvent* event) {
    // A cursor's drag ends wherever the mouse is released.
    if (m_overlayDrag) {
        m_overlayDrag = false;
        if (m_overlay != nullptr)
            m_overlay->release();
        return;
    }
    // Qt keeps sending a pressed mouse's events to the widget it was pressed on; the screen does
    // not hold the mouse, so a release away from it is not its release.
    if (!rect().contains(event->position().toPoint()))
        return;
    noteMouseX(event);
    emit mouseButton(MouseButtonAction::Released);
}

void ScopeScreen::mouseMoveEvent(QMouseEvent* event) {
    if (m_overlayDrag && m_overlay != nullptr)
        m_overlay->dragTo(event->position().toPoint());
    if (rect().contains(event->position().toPoint()))
        noteMouseX(event);
}

void ScopeScreen::takeSize(QSize size) {
    const QSize pictureSize = size.expandedTo(QSize(0, 0));
    m_pictureSize = pictureSize;
    m_surface = QImage(pictureSize, QImage::Format_RGB32);
    m_heldPicture = QImage();
    m_lastPicture = QImage();
    m_lastPending.clear();
    // A resize clears the screen: the traces drawn at the old size no longer fit it.
    clear();
}

void ScopeScreen::markDirty(const QRect& rect) {
    m_dirty |= rect;
    if (m_flushPending)
        return;
    m_flushPending = true;
    QMetaObject::invokeMethod(this, &ScopeScreen::flushDirty, Qt::QueuedConnection);
}

void ScopeScreen::flushDirty() {
    m_flushPending = false;
    // A held picture does not change with what is drawn meanwhile.
    if (!m_dirty.isEmpty() && !held())
        update(m_dirty);
    m_dirty = QRect();
}

void ScopeScreen::noteMouseX(const QMouseEvent* event) {
    // The x is kept as a signed 16-bit value: a span is never wider than a screen, and a drag
    // that leaves the window far to either side still gives a difference that fits.
    m_lastMouseX = static_cast<std::int16_t>(event->position().toPoint().x());
}

} // namespace scope
