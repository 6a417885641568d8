/*
 * Builds four named widgets that show an issue's attachments, each made by a function that runs
 * only when it is called with a session. Each function starts the demo, and all but the long-name
 * one also wait for the details of the one support ticket before they build anything. The first
 * returns an issue window. The others fill a bare page through a DetailContext, which is given the
 * attachments before the views that share it are built. The page is the Qt parent of what is put
 * on it, so the caller who receives the page owns it all.
 */
#include "AttachmentScreens.h"

#include "ScreenSession.h"
#include "store/AppStore.h"
#include "views/WindowOpener.h"
#include "views/components/ToneLabel.h"
#include "views/detail/ADFContentView.h"
#include "views/detail/CommentAttachmentStrip.h"
#include "views/detail/DetailContext.h"
#include "views/detail/IssueWindow.h"
#include "views/theme/Theme.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The demo's support ticket: its description shows a screenshot, its comments refer to its files.
const QString attachedIssue = QStringLiteral("SUP-41");

// Blocks in a local event loop until the details are in, then reads the issue back from the store,
// so the copy returned is the one with details. The demo has to be started first, as the load goes
// through its store. The result can be empty, so callers test it before use.
std::optional<Issue> loadedIssue(ScreenSession &session)
{
    session.startDemo();
    QCoro::waitFor(session.store().loadDetails(attachedIssue));
    return session.store().issue(attachedIssue);
}

// A page of the window's colour holding a context that lives as long as it does.
std::unique_ptr<QWidget> page(QSize size)
{
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    page->resize(size);
    return page;
}

// A comment as a bubble would hold it, for the strip's screen: author, body, then the strip.
class ScreenCommentBubble : public QWidget
{
public:
    explicit ScreenCommentBubble(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    // Runs before the children paint, so the author, body and strip lie on top of the fill. The
    // colour is taken from the palette at each paint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::primary(palette(), 0.04));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

QList<Screen> attachmentScreens()
{
    return {
        {QStringLiteral("detail-attachments-uploading"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             // The returned issue is not needed here: the call is made to fill the store that the
             // window reads.
             loadedIssue(session);
             // Two files on their way, as while an upload runs.
             session.store().setUploading({{attachedIssue, 2}});
             auto window = std::make_unique<IssueWindow>(session.store(), session.windows(), attachedIssue);
             window->resize(760, 620);
             return window;
         }},
        {QStringLiteral("detail-description-media"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             const std::optional<Issue> issue = loadedIssue(session);
             auto shown = page(QSize(720, 560));
             auto *context = new DetailContext(&session.store(), shown.get());
             auto *column = new QVBoxLayout(shown.get());
             column->setContentsMargins(24, 20, 24, 20);
             // Without an issue or a description the page stays blank and is still returned.
             if (issue && issue->description) {
                 context->setAttachments(issue->attachments);
                 column->addWidget(new ADFContentView(*issue->description, 10, true, context));
             }
             column->addStretch(1);
             return shown;
         }},
        // The inspector at its least width: long file names lose their middle rather than cut the column.
        {QStringLiteral("detail-description-long-media-name"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             session.startDemo();
             // Side margins of 24 leave 380 - 48 = 332 pixels for a file name, less than either
             // name below needs on one line.
             auto shown = page(QSize(380, 170));
             auto *context = new DetailContext(&session.store(), shown.get());
             Attachment file;
             file.id = QStringLiteral("long");
             file.filename = QStringLiteral(
                 "compte-rendu-de-la-reunion-du-comite-de-pilotage-de-mars-2026-version-finale.pdf");
             file.mimeType = QStringLiteral("application/pdf");
             file.size = 48213;
             context->setAttachments({file});
             // Wraps the attributes as a document nests them: a mediaSingle whose content is one
             // media node that carries them as attrs.
             const auto media = [](const QJsonObject &attributes) {
                 return QJsonObject{{QStringLiteral("type"), QStringLiteral("mediaSingle")},
                                    {QStringLiteral("content"),
                                     QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("media")},
                                                            {QStringLiteral("attrs"), attributes}}}}};
             };
             // Two cases of a long name. The first node holds only the id "long", which must equal
             // file.id above for its name to be found; the second has no id, only its alt text.
             const QJsonObject document{
                 {QStringLiteral("type"), QStringLiteral("doc")},
                 {QStringLiteral("version"), 1},
                 {QStringLiteral("content"),
                  QJsonArray{media({{QStringLiteral("kestreluxAttachmentID"), QStringLiteral("long")}}),
                             media({{QStringLiteral("alt"),
                                     QStringLiteral("capture-ecran-du-tableau-de-bord-des-ventes-"
                                                    "trimestrielles-avant-la-migration.png")}})}}};
             auto *column = new QVBoxLayout(shown.get());
             column->setContentsMargins(24, 20, 24, 20);
             column->addWidget(new ADFContentView(ADFNode::fromJson(document), 10, true, context));
             column->addStretch(1);
             return shown;
         }},
        {QStringLiteral("detail-comment-strip"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             const std::optional<Issue> issue = loadedIssue(session);
             auto shown = page(QSize(620, 640));
             auto *context = new DetailContext(&session.store(), shown.get());
             auto *column = new QVBoxLayout(shown.get());
             column->setContentsMargins(24, 20, 24, 20);
             column->setSpacing(12);
             if (issue)
                 context->setAttachments(issue->attachments);
             // An issue with no comments gives an empty list, hence no bubble.
             for (const Comment &comment : session.store().comments().value(attachedIssue)) {
                 auto *bubble = new ScreenCommentBubble(shown.get());
                 auto *inside = new QVBoxLayout(bubble);
                 inside->setContentsMargins(12, 10, 12, 12);
                 inside->setSpacing(8);
                 inside->addWidget(new ToneLabel(comment.author ? comment.author->name : QStringLiteral("?"),
                                                 TextStyle::secondary, Theme::font(12, QFont::DemiBold),
                                                 bubble));
                 // A comment without a body still gets its author line and its strip.
                 if (comment.body)
                     inside->addWidget(new ADFContentView(*comment.body, 8, true, context, bubble));
                 inside->addWidget(new CommentAttachmentStrip(comment, context, bubble));
                 column->addWidget(bubble);
             }
             // Takes up the height left over, so the bubbles stay at the top instead of being
             // stretched.
             column->addStretch(1);
             return shown;
         }},
    };
}
