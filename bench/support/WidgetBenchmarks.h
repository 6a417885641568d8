#pragma once

#include <QApplication>
#include <QStyle>

#include <benchmark/benchmark.h>

// Runs the benchmarks of a program that measures widgets: offscreen unless another platform is asked for,
// drawn in the style makeStyle() gives once the application exists.
template<typename MakeStyle>
int runWidgetBenchmarks(int argc, char **argv, MakeStyle makeStyle)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(makeStyle());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
