#include "views/components/SettingsPage.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// At least a few rows high; as wide as the content's least width beside the scroll bar.
constexpr int leastHeight = 240;

class PageScrollArea : public QScrollArea
{
public:
    explicit PageScrollArea(QWidget *parent)
        : QScrollArea(parent)
    {
    }

    QSize minimumSizeHint() const override
    {
        QSize least = QScrollArea::minimumSizeHint();
        least.setHeight(std::max(least.height(), leastHeight));
        if (widget())
            least.setWidth(std::max(least.width(), widget()->minimumSizeHint().width() +
                                                       verticalScrollBar()->sizeHint().width() +
                                                       2 * frameWidth()));
        return least;
    }
};

} // namespace

QVBoxLayout *SettingsPage::scrollingColumn(QWidget *tab)
{
    auto *scroll = new PageScrollArea(tab);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab goes from control to control and the area brings each into view; the area itself is no stop, as
    // it draws no focus and does nothing the controls don't.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(18);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return column;
}
