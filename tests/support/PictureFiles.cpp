#include "support/PictureFiles.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <array>

namespace {

// Bits of a deflate stream, least significant first; Huffman codes go most significant bit first.
class DeflateBits
{
public:
    explicit DeflateBits(QByteArray &out)
        : m_out(out)
    {
    }
    void put(quint32 value, int count)
    {
        for (int bit = 0; bit < count; ++bit)
            push((value >> bit) & 1u);
    }
    void code(quint32 code, int length)
    {
        for (int bit = length - 1; bit >= 0; --bit)
            push((code >> bit) & 1u);
    }
    void flush()
    {
        if (m_count > 0)
            m_out.append(char(m_pending));
        m_pending = 0;
        m_count = 0;
    }

private:
    void push(quint32 bit)
    {
        m_pending |= bit << m_count;
        if (++m_count == 8) {
            m_out.append(char(m_pending));
            m_pending = 0;
            m_count = 0;
        }
    }

    QByteArray &m_out;
    quint32 m_pending = 0;
    int m_count = 0;
};

quint32 pngCrc(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> made{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xffu] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

void appendBigEndian(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    appendBigEndian(chunk, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    chunk.append(typed);
    appendBigEndian(chunk, pngCrc(typed));
    return chunk;
}

} // namespace

namespace PictureFiles {

QByteArray png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray blankGreyPng(quint32 width, quint32 height)
{
    // Every row is a filter byte and its pixels, all zero: the whole stream is zeros.
    const quint64 zeros = quint64(height) * (quint64(width) + 1);
    QByteArray stream;
    stream.append(char(0x78));
    stream.append(char(0x01));
    DeflateBits bits(stream);
    // One final block with the fixed Huffman codes.
    bits.put(1, 1);
    bits.put(1, 2);
    // A literal zero, then copies of the 258 bytes before at a distance of one, then literals for the rest.
    const quint32 literalZero = 0x30;
    bits.code(literalZero, 8);
    quint64 left = zeros - 1;
    for (; left >= 258; left -= 258) {
        bits.code(0xc5, 8);
        bits.code(0, 5);
    }
    for (; left > 0; --left)
        bits.code(literalZero, 8);
    bits.code(0, 7);
    bits.flush();
    // Adler-32 of zeros: the first sum stays 1, the second adds 1 per byte.
    appendBigEndian(stream, quint32(zeros % 65521) << 16 | 1u);

    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8;
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    file += pngChunk("IHDR", header);
    file += pngChunk("IDAT", stream);
    file += pngChunk("IEND", QByteArray());
    return file;
}

QByteArray lyingGif(QSize screen)
{
    const auto little = [](QByteArray &out, int value) {
        out.append(char(value & 0xff));
        out.append(char((value >> 8) & 0xff));
    };
    QByteArray gif("GIF89a");
    // The logical screen, without a colour table of its own.
    little(gif, screen.width());
    little(gif, screen.height());
    gif.append("\x00\x00\x00", 3);
    // One frame of one pixel at the top left, with a local table of two colours (red and blue).
    gif.append(',');
    little(gif, 0);
    little(gif, 0);
    little(gif, 1);
    little(gif, 1);
    gif.append("\x80\xff\x00\x00\x00\x00\xff", 7);
    // LZW with codes of 3 bits: clear, colour 0, end; then the empty block and the trailer.
    gif.append("\x02\x02\x44\x01\x00\x3b", 6);
    return gif;
}

} // namespace PictureFiles
