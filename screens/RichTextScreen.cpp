/*
 * Turns a rich text document embedded as JSON text into a page 640 pixels wide. The text goes
 * through Qt's JSON parser into an ADFNode tree, which an ADFContentView draws with the help of a
 * DetailContext that carries the current user's id. The order of calls matters: the id is set
 * before the view is built, and the height is measured last, once a button inside the content has
 * been switched on. Nothing is read from the session, so the content does not depend on what
 * another screen left in the store.
 */
#include "RichTextScreen.h"

#include "ScreenSession.h"
#include "services/adf/ADFNode.h"
#include "views/detail/ADFContentView.h"
#include "views/detail/DetailContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>

namespace {

// The raw string ends at the first closing parenthesis directly followed by a double quote, so no
// text in the sample may end with a parenthesis. Several entries are edge cases to keep when
// editing: the ordered list starts at 9, so its three items count 9, 10, 11 and the number gains a
// digit; the last table row has two cells under three headers; the second expand has no title; the
// extension block has a type of its own around an ordinary paragraph. The date's timestamp is in
// milliseconds and written as a string.
const char sampleDocument[] = R"({"type": "doc", "version": 1, "content": [
  {"type": "heading", "attrs": {"level": 1}, "content": [{"type": "text", "text": "Export des rapports mensuels"}]},
  {"type": "paragraph", "content": [
    {"type": "text", "text": "Depuis la version 4.2, l’export échoue pour les comptes de plus de "},
    {"type": "text", "text": "500", "marks": [{"type": "code"}]},
    {"type": "text", "text": " projets. Voir "},
    {"type": "text", "text": "le ticket parent", "marks": [{"type": "link", "attrs": {"href": "https://exemple.atlassian.net/browse/OPS-12"}}]},
    {"type": "text", "text": ", signalé par "},
    {"type": "mention", "attrs": {"id": "me-1", "text": "@Camille Martin"}},
    {"type": "text", "text": " et "},
    {"type": "mention", "attrs": {"id": "u-2", "text": "@Ana Lima"}},
    {"type": "text", "text": " "},
    {"type": "emoji", "attrs": {"shortName": ":warning:", "text": "⚠️"}},
    {"type": "hardBreak"},
    {"type": "text", "text": "gras", "marks": [{"type": "strong"}]},
    {"type": "text", "text": ", "},
    {"type": "text", "text": "italique", "marks": [{"type": "em"}]},
    {"type": "text", "text": ", "},
    {"type": "text", "text": "barré", "marks": [{"type": "strike"}]},
    {"type": "text", "text": ", "},
    {"type": "text", "text": "souligné", "marks": [{"type": "underline"}]},
    {"type": "text", "text": ", "},
    {"type": "text", "text": "en rouge", "marks": [{"type": "textColor", "attrs": {"color": "#de350b"}}]},
    {"type": "text", "text": ", état "},
    {"type": "status", "attrs": {"text": "En cours", "color": "blue"}},
    {"type": "text", "text": " depuis le "},
    {"type": "date", "attrs": {"timestamp": "1742428800000"}},
    {"type": "text", "text": ", carte "},
    {"type": "inlineCard", "attrs": {"url": "https://exemple.atlassian.net/wiki/x/42"}}
  ]},
  {"type": "heading", "attrs": {"level": 2}, "content": [{"type": "text", "text": "Étapes pour reproduire"}]},
  {"type": "orderedList", "attrs": {"order": 9}, "content": [
    {"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Se connecter avec un compte administrateur"}]}]},
    {"type": "listItem", "content": [
      {"type": "paragraph", "content": [{"type": "text", "text": "Ouvrir Rapports › Exports"}]},
      {"type": "bulletList", "content": [
        {"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "choisir le format CSV"}]}]},
        {"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "cocher « inclure les archives »"}]}]}
      ]}
    ]},
    {"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Lancer l’export et attendre la fin du traitement"}]}]}
  ]},
  {"type": "taskList", "content": [
    {"type": "taskItem", "attrs": {"state": "DONE"}, "content": [{"type": "text", "text": "Reproduit sur la pré-production"}]},
    {"type": "taskItem", "attrs": {"state": "TODO"}, "content": [{"type": "text", "text": "Reproduit en production"}]}
  ]},
  {"type": "decisionList", "content": [
    {"type": "decisionItem", "attrs": {"state": "DECIDED"}, "content": [{"type": "text", "text": "Paginer la requête côté serveur"}]}
  ]},
  {"type": "codeBlock", "attrs": {"language": "log"}, "content": [{"type": "text", "text": "2025-03-20T10:12:02Z ERROR export.worker Timeout after 30000 ms (job=42) while reading tenant acme-42 page 18 of 64\n2025-03-20T10:12:03Z WARN  export.queue retry 3/3"}]},
  {"type": "blockquote", "content": [
    {"type": "paragraph", "content": [{"type": "text", "text": "Côté base, la requête prend 45 s sur le plus gros client."}]},
    {"type": "bulletList", "content": [
      {"type": "listItem", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "index manquant sur reports.tenant_id"}]}]}
    ]}
  ]},
  {"type": "panel", "attrs": {"panelType": "info"}, "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Le correctif sera livré avec la version 4.3."}]}]},
  {"type": "panel", "attrs": {"panelType": "warning"}, "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Ne pas relancer l’export pendant la sauvegarde de nuit."}]}]},
  {"type": "panel", "attrs": {"panelType": "error"}, "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Les exports de mars sont incomplets."}]}]},
  {"type": "panel", "attrs": {"panelType": "success"}, "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Validé en pré-production."}]}]},
  {"type": "panel", "attrs": {"panelType": "note"}, "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Voir aussi la procédure d’astreinte."}]}]},
  {"type": "rule"},
  {"type": "table", "content": [
    {"type": "tableRow", "content": [
      {"type": "tableHeader", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Client"}]}]},
      {"type": "tableHeader", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Projets"}]}]},
      {"type": "tableHeader", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Durée de la requête"}]}]}
    ]},
    {"type": "tableRow", "content": [
      {"type": "tableCell", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Acme"}]}]},
      {"type": "tableCell", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "612"}]}]},
      {"type": "tableCell", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "45 s"}]}]}
    ]},
    {"type": "tableRow", "content": [
      {"type": "tableCell", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Globex"}]}]},
      {"type": "tableCell", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "508"}]}]}
    ]}
  ]},
  {"type": "mediaSingle", "content": [{"type": "media", "attrs": {"id": "a-1", "type": "file", "collection": ""}}]},
  {"type": "expand", "attrs": {"title": "Journal complet"}, "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Les 200 lignes du journal du 20 mars."}]}]},
  {"type": "expand", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Contenu replié."}]}]},
  {"type": "extension", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Contenu d’un bloc inconnu."}]}]}
]})";

} // namespace

// The session parameter is unnamed because it is not used; it stays in the signature so that the
// screen list can register this function directly, beside makers that do need a session.
std::unique_ptr<QWidget> richTextScreen(ScreenSession &)
{
    // No parse error is asked for: if an edit breaks the JSON, fromJson gives a null document,
    // object() gives an empty object, and the tree is built from that without any message.
    const ADFNode document = ADFNode::fromJson(QJsonDocument::fromJson(sampleDocument).object());
    auto page = std::make_unique<QWidget>();
    auto *context = new DetailContext(nullptr, page.get());
    // Must equal the id of the first mention in the sample, "me-1", for that one to be the
    // signed-in user's; the other mention, "u-2", stays someone else's.
    context->setCurrentUserId(QStringLiteral("me-1"));
    auto *layout = new QVBoxLayout(page.get());
    // With 24 pixels on each side, the content gets 640 - 48 = 592 pixels of the page's width.
    layout->setContentsMargins(24, 24, 24, 24);
    auto *content = new ADFContentView(document, 10, true, context, page.get());
    layout->addWidget(content);
    // Takes up any spare height, so the content stays at the top if the page is made taller than
    // it needs.
    layout->addStretch();
    // The search goes through nested children and takes any kind of button, so a new button in the
    // content can change which one is found. setChecked has no effect on a button that is not
    // checkable, and with no button the step is skipped.
    if (auto *first = content->findChild<QAbstractButton *>())
        first->setChecked(true);
    page->setFixedWidth(640);
    // heightForWidth gives -1 when nothing in the layout has a height that depends on its width,
    // and the size hint's height is used then. A result of 900, for example, makes the page 640 ×
    // 900, margins included.
    page->resize(640, page->heightForWidth(640) > 0 ? page->heightForWidth(640) : page->sizeHint().height());
    // The page is returned without being shown. The layout and the content view are its children,
    // so they are deleted with it.
    return page;
}
