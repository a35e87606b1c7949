// Writes the program icon for the desktop's icon theme:
//
//   tarvok_icons FOLDER
//
// makes FOLDER/hicolor/scalable/apps/tarvok.svg, the 32 x 32 picture as
// squares, and FOLDER/hicolor/NxN/apps/tarvok.png for each size below, as
// the window's icon draws them.

#include <QDir>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTextStream>
#include <cstdio>
#include <map>

#include "platform/win/Icons.h"
#include "classic/Resources.h"
#include "res/Resource.h"

namespace {

// The icon's own pictures serve 16 and 32 unchanged. The other sizes come from the 32-pixel one:
// 64, 128 and 256 by whole factors, while 48 is enlarged threefold to 96 and then halved with
// smoothing.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// One path per colour, each row's runs of that colour as rectangles.
QString svgOf(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Being sorted by colour, the map gives the same file for the same picture on each run.
    std::map<QRgb, QString> paths;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width();) {
            const QRgb colour = image.pixel(x, y);
            int end = x + 1;
            while (end < image.width() && image.pixel(end, y) == colour) ++end;
            // Three pixels from x = 4 in row 2 become "M4 2h3v1h-3z". Fully transparent runs add
            // nothing, so the background stays clear.
            if (qAlpha(colour) != 0) paths[colour] += QStringLiteral("M%1 %2h%3v1h-%3z").arg(x).arg(y).arg(end - x);
            x = end;
        }
    }
    QString svg;
    QTextStream out(&svg);
    // The viewBox is in picture pixels, so the path coordinates need no scaling.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 " << image.width()
        << ' ' << image.height() << "\" shape-rendering=\"crispEdges\">\n"
        << "<title>Tarvok</title>\n";
    for (const auto& [colour, path] : paths) {
        // name() gives #rrggbb without alpha, which suits an XPM picture, whose pixels are either
        // opaque or fully transparent.
        out << "<path fill=\"" << QColor(colour).name() << "\" d=\"" << path << "\"/>\n";
    }
    out << "</svg>\n";
    return svg;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The order matters: open() doesn't create missing folders.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvok_icons FOLDER\n");
        return 2;
    }
    // AfxFindIcon looks in the table set here, so this comes first. No application object is
    // needed, because RenderIcon works on QImage alone.
    AfxSetResourceTable(&TarvokResources());
    const HICON icon = AfxFindIcon(IDR_MAINFRAME);
    if (!icon) return 1;
    const QString root = QFile::decodeName(argv[1]) + QStringLiteral("/hicolor/");
    if (!write(root + QStringLiteral("scalable/apps/tarvok.svg"), svgOf(RenderIcon(icon, 32)).toUtf8())) {
        std::fprintf(stderr, "tarvok_icons: can't write the scalable icon\n");
        return 1;
    }
    for (const int size : kSizes) {
        const QString path = root + QStringLiteral("%1x%1/apps/tarvok.png").arg(size);
        // QImage::save makes no folders either. The first failure ends the run with 1, leaving the
        // files already written in place.
        if (!QDir().mkpath(QFileInfo(path).path()) || !RenderIcon(icon, size).save(path, "PNG")) {
            std::fprintf(stderr, "tarvok_icons: can't write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
