/*
 * Builds a zip archive in memory. zipArchive() goes once through the entries, appending each one's
 * local header, name and data to the output while collecting its central directory record in a
 * second buffer; that buffer then follows the last entry, and the end record closes the archive.
 * The makers of ZipEntry only fill in fields, so names, link targets and announced sizes reach the
 * bytes as the test gave them.
 */
#include "support/TestZip.h"

#include <QtEndian>

#include <array>

namespace {

quint32 zipCrc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> made{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    // The register starts with all bits set and is inverted at the end, as zip's CRC-32 asks;
    // empty data, such as a folder's, gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

ZipEntry ZipEntry::file(QByteArray name, QByteArray data, quint32 permissions)
{
    return {std::move(name), std::move(data), 0100000 | permissions, false, std::nullopt};
}

ZipEntry ZipEntry::compressed(QByteArray name, QByteArray data, std::optional<quint32> announcedSize)
{
    ZipEntry entry = file(std::move(name), std::move(data));
    entry.deflated = true;
    entry.announcedSize = announcedSize;
    return entry;
}

ZipEntry ZipEntry::folder(QByteArray name)
{
    return {std::move(name), QByteArray(), 040755, false, std::nullopt};
}

ZipEntry ZipEntry::link(QByteArray name, QByteArray target)
{
    return {std::move(name), std::move(target), 0120777, false, std::nullopt};
}

QByteArray zipArchive(const QList<ZipEntry> &entries)
{
    constexpr quint16 utf8Names = 0x0800;
    // Year since 1980, month and day are packed in 7, 4 and 5 bits: 1 January 1980 is (0 << 9) |
    // (1 << 5) | 1 = 0x21.
    constexpr quint16 dosDate1980 = 0x21;
    QByteArray out;
    QByteArray central;
    for (const ZipEntry &entry : entries) {
        // Taken before the local header is appended, because the central record has to point at
        // that header's first byte.
        const quint32 offset = quint32(out.size());
        const quint32 crc = zipCrc32(entry.data);
        // qCompress gives a zlib stream after the length: its two bytes of header and four of checksum go.
        const QByteArray written = entry.deflated ? qCompress(entry.data, 9).mid(6).chopped(4) : entry.data;
        // Both headers of an entry hold these fields in this same order, so writing them in one
        // place keeps the two in agreement, an announced size included.
        const auto common = [&](QByteArray &to) {
            put16(to, 20);                     // version needed to extract
            put16(to, utf8Names);              // flags
            put16(to, entry.deflated ? 8 : 0); // deflated or stored
            put16(to, 0);                      // time
            put16(to, dosDate1980);            // date
            put32(to, crc);
            put32(to, quint32(written.size()));
            put32(to, entry.announcedSize.value_or(quint32(entry.data.size())));
            put16(to, quint16(entry.name.size()));
            put16(to, 0); // extra field
        };
        put32(out, 0x04034b50);
        common(out);
        out += entry.name;
        out += written;

        put32(central, 0x02014b50);
        put16(central, (3 << 8) | 30); // made by Unix, so that the mode is read
        common(central);
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        // The Unix mode is the upper half of the external attributes: 0100644 is 0x81A4 and
        // becomes 0x81A40000.
        put32(central, entry.mode << 16);
        put32(central, offset);
        central += entry.name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count is written twice, for this disk and for the whole archive, which are the same
    // here.
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}
