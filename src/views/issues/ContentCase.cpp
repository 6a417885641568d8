/*
 * Tests the cases in order, so with nothing loaded a running load hides an error that is also set.
 */
#include "ContentCase.h"

ContentCase contentCase(bool issuesEmpty, bool loading, bool hasError, bool visibleEmpty, LayoutMode layout)
{
    if (issuesEmpty && loading)
        return ContentCase::loading;
    if (issuesEmpty && hasError)
        return ContentCase::error;
    if (!visibleEmpty)
        return layout == LayoutMode::board ? ContentCase::board : ContentCase::list;
    return ContentCase::empty;
}
