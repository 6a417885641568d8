/*
 * Replaces characters one by one, so "\r\n" gives two spaces, then doubles ampersands: "R&D"
 * becomes "R&&D".
 */
#include "views/components/MenuText.h"

namespace MenuText {

QString plain(QString text)
{
    for (QChar &character : text) {
        if (character == u'\t' || character == u'\n' || character == u'\r' ||
            character == QChar::LineSeparator || character == QChar::ParagraphSeparator)
            character = u' ';
    }
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace MenuText
