/*
 * Paints the program icon as shapes worked out from the requested size, so one drawing routine
 * serves each size. The pixmap and image helpers supply a transparent square and hand a painter on
 * it to that routine, which lays down the framed screen first and the two traces over it.
 */
#include "app/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace scope {

namespace {

QPixmap iconPicture(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawProgramIcon(painter, size);
    return picture;
}

} // namespace

void drawProgramIcon(QPainter& painter, int size) {
    // At 16 pixels and below the edges stay hard; smoothing starts above that size.
    painter.setRenderHint(QPainter::Antialiasing, size > 16);

    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the frame on whole
    // pixels inside the square: at size 16 it runs from 0.5 to 15.5.
    const QRectF frame(0.5, 0.5, size - 1.0, size - 1.0);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(QColor(0, 128, 0));
    painter.drawRect(frame);

    // At size 32 the margin is 4, the traces are 24 wide and their middle line is at 16.
    const double margin = size / 8.0;
    const double width = size - 2 * margin;
    const double middle = size / 2.0;
    auto trace = [&](double amplitude, double cycles, double phase) {
        QPainterPath path;
        for (int i = 0; i <= 32; ++i) {
            const double t = i / 32.0;
            // The sine is subtracted because y grows downwards, so a positive value goes up.
            const QPointF point(margin + t * width,
                                middle - amplitude * std::sin(2 * std::numbers::pi * cycles * t + phase));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        return path;
    };
    // Without this the frame's green brush would fill the trace paths too.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 255), size / 16.0));
    painter.drawPath(trace(size * 0.28, 1.0, 0.0));
    painter.setPen(QPen(QColor(255, 0, 0), size / 16.0));
    painter.drawPath(trace(size * 0.18, 2.0, std::numbers::pi / 3));
}

QImage programIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawProgramIcon(painter, size);
    return image;
}

QIcon programIcon() {
    QIcon icon;
    icon.addPixmap(iconPicture(16));
    icon.addPixmap(iconPicture(32));
    return icon;
}

} // namespace scope
