/*
 * Builds a table of shortcut texts once and shows it as one section per group in a scrolling
 * column. The helpers word a command, a bare key or a modified click through ShortcutText;
 * makeGroups() mixes their results with fixed words, groups() keeps the table until the program
 * ends, and the constructor only reads it. A later change of translation does not reach a table
 * already made.
 */
#include "views/settings/ShortcutsSettings.h"

#include "store/CommandTable.h"
#include "views/components/CommandShortcuts.h"
#include "views/components/SettingsPage.h"
#include "views/components/SettingsSection.h"
#include "views/components/ShortcutText.h"
#include "views/components/ToneLabel.h"
#include "views/theme/Theme.h"

#include <QVBoxLayout>

namespace {

// Hands over the whole command, where shortcutOf() passes only its shortcut field; the rows below
// choose between the two command by command.
QString keysOf(CommandId id)
{
    return ShortcutText::hint(CommandTable::of(id));
}

QString shortcutOf(CommandId id)
{
    return ShortcutText::of(CommandTable::of(id).shortcut);
}

// For rows that name a key themselves instead of a command: a change to what handles that key has
// to be repeated in makeGroups().
QString key(Qt::Key key)
{
    return ShortcutText::of(QKeySequence(key));
}

// A click with a modifier held ("Ctrl+clic").
QString clickWith(Qt::Modifier modifier)
{
    // The modifier is worded with a letter after it, and the letter is then cut: "Ctrl+A" loses
    // its last character and becomes "Ctrl+clic". This needs a key whose text is one character
    // long.
    return ShortcutText::of(QKeySequence(modifier | Qt::Key_A)).chopped(1) + QStringLiteral("clic");
}

QList<ShortcutsSettings::Group> makeGroups()
{
    const QString separator = QStringLiteral("  ·  ");
    return {
        {QStringLiteral("Général"),
         {
             {shortcutOf(CommandId::palette), QStringLiteral("Palette de commandes")},
             {keysOf(CommandId::newIssue), QStringLiteral("Nouveau ticket")},
             {shortcutOf(CommandId::reload), QStringLiteral("Actualiser")},
             {keysOf(CommandId::showList) + QStringLiteral(" / ") + keysOf(CommandId::showBoard),
              QStringLiteral("Vue liste / tableau")},
             {ShortcutText::of(CommandShortcuts::filter()), QStringLiteral("Filtrer")},
         }},
        {QStringLiteral("Navigation"),
         {
             {QStringLiteral("J / K  ou  ↓ / ↑"), QStringLiteral("Ticket suivant / précédent")},
             {key(Qt::Key_Return), QStringLiteral("Ouvrir le ticket")},
             {key(Qt::Key_Space), QStringLiteral("Afficher / masquer l'aperçu")},
             {shortcutOf(CommandId::openInWindow), QStringLiteral("Ouvrir dans une nouvelle fenêtre")},
             {key(Qt::Key_Escape), QStringLiteral("Fermer / désélectionner")},
         }},
        {QStringLiteral("Ticket"),
         {
             {keysOf(CommandId::changeStatus), QStringLiteral("Changer le statut")},
             {keysOf(CommandId::changePriority), QStringLiteral("Changer la priorité")},
             {keysOf(CommandId::assignTo), QStringLiteral("Assigner")},
             {keysOf(CommandId::assignToMe), QStringLiteral("M'assigner")},
             {keysOf(CommandId::labels), QStringLiteral("Étiquettes")},
             {keysOf(CommandId::toggleCheck) + separator + clickWith(Qt::CTRL) + separator +
                  clickWith(Qt::SHIFT),
              QStringLiteral("Sélection multiple")},
             {shortcutOf(CommandId::copyKeys), QStringLiteral("Copier la clé")},
             {shortcutOf(CommandId::copyBranch), QStringLiteral("Copier le nom de branche git")},
             {shortcutOf(CommandId::copyLink), QStringLiteral("Copier le lien")},
             {shortcutOf(CommandId::openInBrowser), QStringLiteral("Ouvrir dans Jira")},
             // The comment composer sends with the same keys as "open in a new window".
             {ShortcutText::of(QKeySequence(Qt::CTRL | Qt::Key_Return)) + QStringLiteral(" (commentaire)"),
              QStringLiteral("Envoyer le commentaire")},
         }},
    };
}

} // namespace

const QList<ShortcutsSettings::Group> &ShortcutsSettings::groups()
{
    // Made at first use: the words of the keys come from the translations installed at start-up.
    static const QList<Group> all = makeGroups();
    return all;
}

ShortcutsSettings::ShortcutsSettings(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shortcutsSettings"));
    QVBoxLayout *column = SettingsPage::scrollingColumn(this);
    // The sections belong to the widget that the column lays out, not directly to this page, so
    // they move with the scrolled content.
    QWidget *content = column->parentWidget();
    for (const Group &group : groups()) {
        auto *section = new SettingsSection(group.title, content);
        for (const Row &row : group.rows) {
            auto *keys =
                new ToneLabel(row.keys, TextStyle::secondary, Theme::font(12, QFont::Medium), section);
            // The labels of all the rows bear this same name, so findChildren() is needed to reach
            // them all.
            keys->setObjectName(QStringLiteral("keys"));
            section->addRow(row.description, keys);
        }
        column->addWidget(section);
    }
    // Takes up the height left over, so a tall page keeps the sections at the top instead of
    // spreading them.
    column->addStretch(1);
}
