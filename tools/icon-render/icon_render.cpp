// Renders torvalin.svg into the PNGs the window and the desktop use
// (16, 24, 32, 48 and 256 pixels square) and into the Windows icon file:
// 16 to 48 as 32-bit images, 256 as an embedded PNG.
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <vector>

namespace {

// The order here is the order of the entries in the icon file, since main renders in this sequence
// and Ico keeps it. Width and height in an icon entry are one byte each, so 256 is the largest
// size that format can name.
constexpr int kSizes[] = {16, 24, 32, 48, 256};

QImage Render(QSvgRenderer& renderer, int size) {
  // A new QImage holds uninitialised pixels, so it is filled before painting. Pixels the drawing
  // leaves untouched must end with alpha 0, because Dib derives the mask from exactly that.
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  renderer.render(&painter, QRectF(0, 0, size, size));
  return image;
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A 32-bit device-independent bitmap as icon files hold it: the header
// with the doubled height, the BGRA rows bottom-up, then the AND mask.
QByteArray Dib(const QImage& image) {
  const int size = image.width();
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  // The doubled height counts the colour rows and the mask rows together: a 16-pixel image
  // declares 32. Width is used for both sides, so the image must be square.
  out << quint32(40) << qint32(size) << qint32(size * 2) << quint16(1)
      << quint16(32) << quint32(0) << quint32(0) << qint32(0) << qint32(0)
      << quint32(0) << quint32(0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const QRgb pixel = image.pixel(x, y);
      out << quint8(qBlue(pixel)) << quint8(qGreen(pixel))
          << quint8(qRed(pixel)) << quint8(qAlpha(pixel));
    }
  }
  // Mask rows hold one bit per pixel and are padded to whole 32-bit words: 16 and 24 pixels take 4
  // bytes, 48 pixels take (79 / 32) * 4 = 8. The colour rows need no padding at 4 bytes a pixel.
  const int mask_row = ((size + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::vector<quint8> row(mask_row, 0);
    for (int x = 0; x < size; ++x) {
      // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
      if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] |= 0x80 >> (x % 8);
    }
    for (quint8 b : row) out << b;
  }
  return bytes;
}

QByteArray Ico(const std::vector<QImage>& images) {
  // The images are encoded before anything is written, because the directory in front of them
  // states the length and offset of each.
  std::vector<QByteArray> entries;
  for (const QImage& image : images) {
    entries.push_back(image.width() >= 256 ? Png(image) : Dib(image));
  }
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out << quint16(0) << quint16(1) << quint16(images.size());
  // The first image follows the 6-byte header and one 16-byte entry per image: with five images it
  // starts at 6 + 80 = 86.
  quint32 offset = 6 + 16 * images.size();
  for (size_t i = 0; i < images.size(); ++i) {
    const int size = images[i].width();
    // A byte cannot hold 256; the format reads 0 as that size.
    out << quint8(size >= 256 ? 0 : size) << quint8(size >= 256 ? 0 : size)
        << quint8(0) << quint8(0) << quint16(1) << quint16(32)
        << quint32(entries[i].size()) << quint32(offset);
    offset += entries[i].size();
  }
  for (const QByteArray& entry : entries) {
    // Raw, because the stream's << for a QByteArray would put a length in front of the data and
    // shift the offsets.
    out.writeRawData(entry.constData(), entry.size());
  }
  return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  // Checked after the application object exists, as Qt removes the options it recognises itself
  // from argc and argv.
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon-render ICON_FOLDER ICO_FILE\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QSvgRenderer renderer(folder + "/torvalin.svg");
  if (!renderer.isValid()) {
    std::fprintf(stderr, "icon-render: cannot read %s/torvalin.svg\n", argv[1]);
    return 1;
  }
  std::vector<QImage> images;
  for (int size : kSizes) {
    images.push_back(Render(renderer, size));
    const QString png = folder + QStringLiteral("/torvalin-%1.png").arg(size);
    if (!images.back().save(png, "PNG")) {
      std::fprintf(stderr, "icon-render: cannot write %s\n", qPrintable(png));
      return 1;
    }
  }
  QFile ico(QString::fromLocal8Bit(argv[2]));
  if (!ico.open(QIODevice::WriteOnly) || ico.write(Ico(images)) < 0) {
    std::fprintf(stderr, "icon-render: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
