#include "views/onboarding/MeshBackground.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// One frame of the sign-in screen's background as a window of the given size paints it: the mesh drawn at
// low resolution, then stretched smoothly over the whole window.
void backgroundFrame(benchmark::State &state)
{
    const QSize window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage target(window, QImage::Format_RGB32);
    QImage picture(MeshBackground::renderSize(window), QImage::Format_RGB32);
    double t = 787'000'000.0;
    for (auto _ : state) {
        MeshBackground::render(MeshBackground::meshAt(t), picture);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), window), picture);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
        t += 1.0 / 30;
    }
}

// The mesh alone, without the stretch.
void meshPicture(benchmark::State &state)
{
    QImage picture(MeshBackground::renderSize(QSize(1280, 800)), QImage::Format_RGB32);
    double t = 787'000'000.0;
    for (auto _ : state) {
        MeshBackground::render(MeshBackground::meshAt(t), picture);
        benchmark::DoNotOptimize(picture.constBits());
        t += 1.0 / 30;
    }
}

} // namespace

BENCHMARK(backgroundFrame)->Args({1280, 800})->Args({2560, 1600})->Unit(benchmark::kMillisecond);
BENCHMARK(meshPicture)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
