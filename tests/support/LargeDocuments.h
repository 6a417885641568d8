#pragma once

#include "services/adf/ADFNode.h"
#include "services/adf/JSONValue.h"

#include <QList>
#include <QString>

// Descriptions as large as a tracker keeps, and far larger, by shape: "field" (the longest text field a
// tracker keeps, 32,767 characters of words), "node" (one text node of 300,000 characters), "paragraphs"
// (25,000 one-word paragraphs) and "mentions" (30,000 mentions in one paragraph).
inline ADFNode largeDocument(const QString &shape)
{
    const auto textNode = [](const QString &text) {
        ADFNode node(QStringLiteral("text"));
        node.setText(text);
        return node;
    };
    const auto paragraphOf = [](QList<ADFNode> content) {
        ADFNode paragraph(QStringLiteral("paragraph"));
        paragraph.setContent(std::move(content));
        return paragraph;
    };
    QList<ADFNode> blocks;
    if (shape == u"field") {
        blocks.append(paragraphOf({textNode(QStringLiteral("mot ").repeated(32'767 / 4))}));
    } else if (shape == u"node") {
        blocks.append(paragraphOf({textNode(QStringLiteral("début ") + QString(300'000, u'x'))}));
    } else if (shape == u"paragraphs") {
        for (int i = 0; i < 25'000; ++i)
            blocks.append(paragraphOf({textNode(QStringLiteral("ligne"))}));
    } else {
        QList<ADFNode> mentions;
        for (int i = 0; i < 30'000; ++i) {
            ADFNode mention(QStringLiteral("mention"));
            mention.setAttribute(QStringLiteral("id"), JSONValue(QStringLiteral("u-1")));
            mention.setAttribute(QStringLiteral("text"), JSONValue(QStringLiteral("@Anne")));
            mentions.append(mention);
        }
        blocks.append(paragraphOf(mentions));
    }
    ADFNode document(QStringLiteral("doc"));
    document.setContent(blocks);
    return document;
}
