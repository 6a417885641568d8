#pragma once

#include "store/LayoutMode.h"

// What the issues screen shows in its content area.
enum class ContentCase
{
    loading,
    error,
    list,
    board,
    empty,
};

// The first case that holds: the skeleton while a load runs with nothing loaded, the error while nothing is
// loaded, the issues in the chosen layout, else an empty state. Issues already loaded stay on screen through
// a reload and through its failure.
ContentCase contentCase(bool issuesEmpty, bool loading, bool hasError, bool visibleEmpty, LayoutMode layout);
