#include "views/theme/AppStyle.h"

#include <QProxyStyle>
#include <QStyleFactory>

namespace {

class FlatDisabledTextStyle final : public QProxyStyle
{
public:
    FlatDisabledTextStyle()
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
};

} // namespace

QStyle *AppStyle::create()
{
    return new FlatDisabledTextStyle;
}
