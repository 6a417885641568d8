#include "views/theme/AppStyle.h"

#include "views/components/FocusRing.h"
#include "views/theme/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

class ApplicationStyle final : public QProxyStyle
{
public:
    ApplicationStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_EtchDisabledText)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // A tool button the keyboard reached wears the ring every control of ours wears: Fusion only tints it,
    // too faintly to be seen on glass.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ToolButton || !option->state.testFlag(State_HasFocus) ||
            !option->state.testFlag(State_KeyboardFocusChange))
            return;
        QPainterPath edge;
        edge.addRoundedRect(QRectF(option->rect), 5, 5);
        FocusRing::paint(*painter, edge, option->state.testFlag(State_On));
    }

    // The search field's clear button and the menu bar's overflow button show the application's own symbols,
    // like every other control. Fusion looks these up in the icon theme and decodes pictures for them, work
    // that would otherwise delay the first window: every menu bar and search field asks for them when made.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (icon) {
        case SP_LineEditClearButton:
            return Symbols::icon(QStringLiteral("xmark.circle.fill"), TextStyle::tertiary);
        case SP_ToolBarHorizontalExtensionButton:
            return Symbols::icon(QStringLiteral("chevron.right.2"), TextStyle::secondary);
        case SP_ToolBarVerticalExtensionButton:
            return Symbols::icon(QStringLiteral("chevron.down.2"), TextStyle::secondary);
        default:
            return QProxyStyle::standardIcon(icon, option, widget);
        }
    }
};

} // namespace

QStyle *AppStyle::create()
{
    return new ApplicationStyle;
}
