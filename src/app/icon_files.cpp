// Writes the program's icon as the files a desktop looks for: PNG pictures in the usual sizes
// and one scalable SVG picture, in the folder layout of the hicolor icon theme. The build runs
// it so that the installed icons are drawn by the same code as the window icon.
//
// Usage: oscilloscope_icon_files <folder> <name>
// writes <folder>/hicolor/<N>x<N>/apps/<name>.png and <folder>/hicolor/scalable/apps/<name>.svg.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>

#include <cstdio>

#include "app/program_icon.h"

namespace {

constexpr int PngSizes[] = {16, 32, 48, 64, 128, 256};
// The scalable picture is drawn at the largest size: its line widths and margins grow with it.
constexpr int SvgSize = 256;

bool writePng(const QString& root, const QString& name, int size) {
    const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
    return QDir().mkpath(folder) &&
           scope::programIconImage(size).save(folder + u'/' + name + QStringLiteral(".png"), "PNG");
}

bool writeSvg(const QString& root, const QString& name) {
    const QString folder = root + QStringLiteral("/hicolor/scalable/apps");
    if (!QDir().mkpath(folder))
        return false;
    QSvgGenerator svg;
    svg.setFileName(folder + u'/' + name + QStringLiteral(".svg"));
    svg.setSize(QSize(SvgSize, SvgSize));
    svg.setViewBox(QRect(0, 0, SvgSize, SvgSize));
    svg.setTitle(QStringLiteral("Осцилограф"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    scope::drawProgramIcon(painter, SvgSize);
    return painter.end();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: oscilloscope_icon_files <folder> <name>\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (const int size : PngSizes) {
        if (!writePng(root, name, size)) {
            std::fprintf(stderr, "cannot write the %d-pixel icon under %s\n", size, argv[1]);
            return 1;
        }
    }
    if (!writeSvg(root, name)) {
        std::fprintf(stderr, "cannot write the scalable icon under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
