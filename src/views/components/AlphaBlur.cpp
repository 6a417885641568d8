#include "views/components/AlphaBlur.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One box blur along `count` lines of `length` values, `step` apart in `values`, each line `stride` after
// the one before. The running sum reads a copy of the line with `radius + 1` zeros on each side, so the
// window needs no test at the ends; the division by the window's width is a multiplication by a rounded-up
// reciprocal, exact for any sum of 255s over a window of up to 255 values.
void boxPass(std::vector<std::uint8_t> &values, int count, int length, std::ptrdiff_t stride,
             std::ptrdiff_t step, int radius, std::vector<std::uint32_t> &line)
{
    const int width = 2 * radius + 1;
    constexpr int shift = 24;
    const std::uint64_t reciprocal =
        ((std::uint64_t(1) << shift) + std::uint64_t(width) - 1) / std::uint64_t(width);
    const int pad = radius + 1;
    for (int index = 0; index < count; ++index) {
        std::uint8_t *const first = values.data() + index * stride;
        for (int i = 0; i < length; ++i)
            line[std::size_t(pad + i)] = first[i * step];
        // A longer line read before may have left its values where this one's zeros go.
        std::fill_n(line.begin() + pad + length, pad, 0u);
        std::uint32_t sum = 0;
        for (int i = pad - radius; i <= pad + radius; ++i)
            sum += line[std::size_t(i)];
        for (int i = 0; i < length; ++i) {
            first[i * step] = std::uint8_t((sum * reciprocal) >> shift);
            sum += line[std::size_t(pad + i + radius + 1)] - line[std::size_t(pad + i - radius)];
        }
    }
}

} // namespace

void AlphaBlur::blur(QImage &mask, int radius)
{
    if (radius < 1 || mask.isNull())
        return;
    // The reciprocal is exact for windows of up to 255 values; no shadow of the interface blurs wider.
    radius = std::min(radius, 127);
    const int width = mask.width();
    const int height = mask.height();

    // The alpha channel alone, packed: both passes then walk plain bytes.
    std::vector<std::uint8_t> alpha(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t(qAlpha(row[x]));
    }
    std::vector<std::uint32_t> line(std::size_t(std::max(width, height) + 2 * (radius + 1)), 0);
    for (int round = 0; round < 3; ++round) {
        boxPass(alpha, height, width, width, 1, radius, line);
        boxPass(alpha, width, height, 1, width, radius, line);
    }
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(0, 0, 0, alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
    }
}
