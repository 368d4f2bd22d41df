// How many pixels of a screenshot have each of the given colours:
//   fence-colours FILE RRGGBB... prints "RRGGBB count" for each.
#include <QCoreApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fence-colours FILE RRGGBB...\n");
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "fence-colours: cannot read %s\n", argv[1]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const QRgb wanted = 0xff000000u | QString::fromLatin1(argv[i]).toUInt(&ok, 16);
        long count = 0;
        for (int y = 0; ok && y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                count += line[x] == wanted;
        }
        std::printf("%s %ld\n", argv[i], count);
    }
    return 0;
}
