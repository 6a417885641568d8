/*
 * Paints an animated colour gradient by computing a small picture on the CPU and stretching it
 * over the widget. A timer that runs between the show and hide events requests repaints; each
 * paint turns the current or frozen time into a mesh and renders it into a picture kept between
 * frames. For each picture pixel, the renderer finds the mesh patch that contains it, inverts that
 * patch's bilinear map to get grid coordinates, then blends the nine colours with smooth weights.
 * The picture must be sized before rendering, since the renderer fills whatever size it is given.
 */
#include "views/onboarding/MeshBackground.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// At most 30 redraws a second.
constexpr int frameInterval = 34;
// One picture pixel for this many view pixels along each side.
constexpr int renderDivisor = 12;

struct Rgb
{
    float r;
    float g;
    float b;
};

// Row by row from the top left, in the same order as the points in meshAt(): index 4 is the moving
// centre, index 7 the moving bottom middle.
constexpr std::array<Rgb, 9> meshColours{{
    {0.11f, 0.10f, 0.26f},
    {0.20f, 0.18f, 0.52f},
    {0.10f, 0.12f, 0.30f},
    {0.30f, 0.22f, 0.70f},
    {0.42f, 0.45f, 0.95f},
    {0.18f, 0.30f, 0.65f},
    {0.12f, 0.10f, 0.28f},
    {0.38f, 0.20f, 0.62f},
    {0.08f, 0.10f, 0.22f},
}};

double cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// Where p lies in the quad a, b, c, d (clockwise from the top left) as the parameters (u, v) of its bilinear
// map; none when p lies outside.
std::optional<QPointF> quadParameters(const QPointF &p, const QPointF &a, const QPointF &b, const QPointF &c,
                                      const QPointF &d)
{
    // Tolerance for rounding, so that a pixel on the line between two patches is not refused by
    // both; render() clamps the small excess away.
    constexpr double slack = 1e-6;
    const QPointF e = b - a;
    const QPointF f = d - a;
    const QPointF g = a - b + c - d;
    const QPointF h = p - a;
    // With p = a + e*u + f*v + g*u*v, eliminating u leaves k2*v² + k1*v + k0 = 0. For the square
    // from (0, 0) to (0.5, 0.5) and p = (0.25, 0.125), k2 = 0, k1 = 0.25 and k0 = -0.0625, so v =
    // 0.25 and u = 0.5.
    const double k2 = cross(g, f);
    const double k1 = cross(e, f) + cross(h, g);
    const double k0 = cross(h, e);
    const auto uFor = [&](double v) {
        const double dx = e.x() + g.x() * v;
        const double dy = e.y() + g.y() * v;
        // Both coordinates give the same u; dividing by the larger component avoids a divisor near
        // zero when the edge is almost vertical or horizontal.
        return std::abs(dx) > std::abs(dy) ? (h.x() - f.x() * v) / dx : (h.y() - f.y() * v) / dy;
    };
    const auto inside = [](double u, double v) {
        return u >= -slack && u <= 1 + slack && v >= -slack && v <= 1 + slack;
    };
    // When the left and right sides are parallel, the square term vanishes and dividing by k2
    // would fail, so the linear equation is solved instead.
    if (std::abs(k2) < 1e-9) {
        if (std::abs(k1) < 1e-12)
            return std::nullopt;
        const double v = -k0 / k1;
        const double u = uFor(v);
        if (inside(u, v))
            return QPointF(u, v);
        return std::nullopt;
    }
    const double discriminant = k1 * k1 - 4 * k0 * k2;
    if (discriminant < 0)
        return std::nullopt;
    const double root = std::sqrt(discriminant);
    // Both roots solve the equation, but one may lie outside the quad: the first whose u and v are
    // both in range is taken.
    for (const double v : {(-k1 - root) / (2 * k2), (-k1 + root) / (2 * k2)}) {
        const double u = uFor(v);
        if (inside(u, v))
            return QPointF(u, v);
    }
    return std::nullopt;
}

// The weights of the three grid values at 0, 1 and 2 in a Catmull-Rom curve through them, the end values
// repeated beyond: colours change smoothly across the grid's inner lines instead of bending there.
std::array<float, 3> smoothWeights(float x)
{
    // x runs from 0 to 2, and x = 2 falls in the second segment with u = 1, giving weights 0, 0,
    // 1. At x = 0.5 they are 0.5, 0.5625 and -0.0625: they sum to 1, but one can be negative.
    const int segment = x >= 1 ? 1 : 0;
    const float u = x - segment;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float before = 0.5f * (-u + 2 * u2 - u3);
    const float from = 0.5f * (2 - 5 * u2 + 3 * u3);
    const float to = 0.5f * (u + 4 * u2 - 3 * u3);
    const float after = 0.5f * (u3 - u2);
    if (segment == 0)
        return {before + from, to, after};
    return {before, from, to + after};
}

int channel(float value)
{
    // The clamp is needed because negative weights can push a blended value below 0 or above 1.
    return std::clamp(static_cast<int>(std::lround(value * 255.0f)), 0, 255);
}

} // namespace

MeshBackground::MeshBackground(QWidget *parent)
    : QWidget(parent)
{
    // Qt then skips erasing the background, which holds only as long as paintEvent() covers the
    // whole widget with opaque pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(frameInterval);
    QObject::connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

MeshFrame MeshBackground::meshAt(double t)
{
    MeshFrame mesh;
    const auto point = [](double x, double y) {
        // The sines are computed in double and only the result is narrowed: t is in the hundreds
        // of millions, where a float would advance in steps of many seconds.
        return QPointF(static_cast<float>(x), static_cast<float>(y));
    };
    // Points are in unit coordinates, row by row. The centre stays within 0.32 to 0.68 across and
    // 0.36 to 0.64 down; the border points never leave the border, so the four patches keep
    // covering the whole square.
    mesh.points = {
        point(0, 0),
        point(0.5, 0),
        point(1, 0),
        point(0, 0.5),
        point(0.5 + 0.18 * std::sin(0.45 * t), 0.5 + 0.14 * std::cos(0.38 * t)),
        point(1, 0.5),
        point(0, 1),
        point(0.5 + 0.12 * std::cos(0.3 * t), 1),
        point(1, 1),
    };
    for (std::size_t i = 0; i < meshColours.size(); ++i)
        mesh.colours[i] = QColor::fromRgbF(meshColours[i].r, meshColours[i].g, meshColours[i].b);
    return mesh;
}

double MeshBackground::secondsSinceReferenceDate(const QDateTime &time)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference.msecsTo(time) / 1000.0;
}

QSize MeshBackground::renderSize(const QSize &viewSize)
{
    // Rounds up, with at least 2 pixels a side: 1200 by 800 gives 100 by 67, and an empty view
    // still gets a valid picture.
    return QSize(std::max(2, (viewSize.width() + renderDivisor - 1) / renderDivisor),
                 std::max(2, (viewSize.height() + renderDivisor - 1) / renderDivisor));
}

void MeshBackground::render(const MeshFrame &mesh, QImage &image)
{
    std::array<std::array<float, 9>, 3> channels;
    for (std::size_t i = 0; i < 9; ++i) {
        channels[0][i] = static_cast<float>(mesh.colours[i].redF());
        channels[1][i] = static_cast<float>(mesh.colours[i].greenF());
        channels[2][i] = static_cast<float>(mesh.colours[i].blueF());
    }

    const auto &p = mesh.points;
    const int width = image.width();
    const int height = image.height();
    int lastPatch = 0;
    for (int y = 0; y < height; ++y) {
        // Writing whole QRgb values requires a 32-bit image format, such as the RGB32 that
        // paintEvent() allocates.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Sampled at the pixel's centre, so a picture 2 pixels wide reads the mesh at 0.25 and
            // 0.75.
            const QPointF here((x + 0.5) / width, (y + 0.5) / height);
            QPointF grid(0, 0);
            // Neighbouring pixels almost always share a patch: try the last one first.
            for (int attempt = 0; attempt < 4; ++attempt) {
                // Patches are numbered 0 and 1 on the top row, 2 and 3 below; the modulo tries
                // each of the four once, whichever comes first. If none matches, grid stays at (0,
                // 0), the top left colour.
                const int patch = (lastPatch + attempt) % 4;
                const int row = patch / 2;
                const int column = patch % 2;
                const int topLeft = row * 3 + column;
                const std::optional<QPointF> uv =
                    quadParameters(here, p[topLeft], p[topLeft + 1], p[topLeft + 4], p[topLeft + 3]);
                if (uv) {
                    grid =
                        QPointF(column + std::clamp(uv->x(), 0.0, 1.0), row + std::clamp(uv->y(), 0.0, 1.0));
                    lastPatch = patch;
                    break;
                }
            }
            // The weights use the position in the whole grid, not in the patch, so colours blend
            // across patch borders.
            const std::array<float, 3> across = smoothWeights(static_cast<float>(grid.x()));
            const std::array<float, 3> down = smoothWeights(static_cast<float>(grid.y()));
            int rgb[3];
            for (std::size_t c = 0; c < 3; ++c) {
                float value = 0;
                for (std::size_t row = 0; row < 3; ++row) {
                    const float *values = &channels[c][row * 3];
                    value +=
                        down[row] * (across[0] * values[0] + across[1] * values[1] + across[2] * values[2]);
                }
                rgb[c] = channel(value);
            }
            line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
}

void MeshBackground::freezeAt(std::optional<double> t)
{
    // An empty value returns the mesh to the clock.
    m_frozenAt = t;
    update();
}

double MeshBackground::currentTime() const
{
    if (m_frozenAt)
        return *m_frozenAt;
    return secondsSinceReferenceDate(QDateTime::currentDateTimeUtc());
}

void MeshBackground::paintEvent(QPaintEvent *)
{
    const QSize size = renderSize(this->size());
    // Reallocated only when the size changes; the new image starts uninitialised, and render()
    // then writes all its pixels.
    if (m_picture.size() != size)
        m_picture = QImage(size, QImage::Format_RGB32);
    render(meshAt(currentTime()), m_picture);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_picture);
}

void MeshBackground::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void MeshBackground::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stopping here spares a hidden widget the cost of the timer; the next show event starts it
    // again, and the mesh resumes from the clock rather than from where it stopped.
    m_timer.stop();
}
