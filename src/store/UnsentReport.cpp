/*
 * Turns the list of unsent works into the French text of one message: a fixed title, a heading
 * that counts the works, and a body that groups them by issue. The body first collects the
 * distinct keys, then walks all the works again for each key. One counter runs across the groups,
 * so the limit applies to the whole message and the remainder can be counted at the end.
 */
#include "store/UnsentReport.h"

#include "models/Text.h"

#include <QStringList>

#include <algorithm>

namespace {

// Where the text of the work waits now, as a sentence; none when it had no text.
QString whereTheTextWaits(const UnsentWork &work)
{
    // The first text found decides, so a work carrying several gets one sentence only, the
    // comment's before the others.
    if (work.comment)
        return QStringLiteral(u"Ton texte t'attend dans le champ de commentaire du ticket.");
    if (work.creation)
        return QStringLiteral(u"Ton texte t'attend dans ") + Text::quoted(u"Nouveau ticket") +
               QStringLiteral(u".");
    if (work.title)
        return QStringLiteral(u"Ton titre t'attend dans le ticket, prêt à être enregistré.");
    if (work.description)
        return QStringLiteral(u"Ta description t'attend dans le ticket, prête à être enregistrée.");
    return QString();
}

} // namespace

QString UnsentReport::title()
{
    return QStringLiteral(u"Modifications non transmises");
}

QString UnsentReport::heading() const
{
    if (works.size() == 1)
        return QStringLiteral(u"Une modification n'a pas atteint le site");
    return QString::number(works.size()) + QStringLiteral(u" modifications n'ont pas atteint le site");
}

QString UnsentReport::details() const
{
    // A list rather than a set, because the groups must follow the order in which the keys first
    // appear.
    QStringList keys;
    for (const UnsentWork &work : works) {
        if (!keys.contains(work.key))
            keys.append(work.key);
    }
    QStringList lines{QStringLiteral(u"Kestrelux ou ta session a pris fin avant que le site ne les accepte. "
                                     u"Rien n'est renvoyé sans toi.")};
    // Counts works, not issues. With 10 works on one issue and 5 on the next, the second group
    // shows 2 and the closing line reports 3.
    qsizetype told = 0;
    for (const QString &key : std::as_const(keys)) {
        // A message taller than the screen could be neither read nor closed: past that, works are counted.
        if (told >= mostWorksNamed)
            break;
        lines.append(QString());
        // A creation names its project, which has no issue of that key.
        const bool project = std::any_of(works.cbegin(), works.cend(), [&key](const UnsentWork &work) {
            // One creation under this key is enough to head the whole group as a project.
            return work.key == key && work.creation;
        });
        lines.append(project ? QStringLiteral(u"Projet ") + key : key);
        for (const UnsentWork &work : works) {
            if (work.key != key)
                continue;
            // Checked here as well because the limit can fall in the middle of a group.
            if (told >= mostWorksNamed)
                break;
            // The no-break space keeps the French colon on the same line as the word before it.
            QStringList sentences{QStringLiteral(u"• ") + work.what + QStringLiteral(u"\u00A0: ") +
                                  work.reason};
            if (work.mayHaveReached)
                sentences.append(QStringLiteral(u"Le site a peut-être reçu la demande\u00A0: la prochaine "
                                                u"lecture montrera la valeur du site."));
            if (const QString waits = whereTheTextWaits(work); !waits.isEmpty())
                sentences.append(waits);
            lines.append(sentences.join(u' '));
            ++told;
        }
    }
    // With 13 works one is left over and takes the singular; with 12 or fewer there is no closing
    // line.
    if (const qsizetype others = works.size() - told; others > 0) {
        lines.append(QString());
        lines.append(others == 1 ? QStringLiteral(u"Et une autre modification.")
                                 : QStringLiteral(u"Et ") + QString::number(others) +
                                       QStringLiteral(u" autres modifications."));
    }
    return lines.join(u'\n');
}
