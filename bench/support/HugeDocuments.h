#pragma once

#include "services/adf/ADFNode.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <array>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

// Descriptions far larger than any a tracker keeps, as a hostile or broken site may send them: the JSON text
// of each, read as the REST client reads an answer.
namespace HugeDocuments {

enum class Shape
{
    // About 50 MB of ordinary paragraphs.
    paragraphs50MB,
    // One paragraph holding one text node of about 50 MB (words, so that it can wrap).
    textNode50MB,
    // One paragraph of a million mentions.
    mentions1M,
    // A table of 10,000 rows of three cells, under a row of headers.
    rows10000,
    // A table of two rows (headers, then cells) of 10,000 columns each.
    columns10000,
    // One letter carrying about 1 MB of combining accents (U+0301, two bytes each in UTF-8).
    combiningMarks1MB,
    // 200,000 paragraphs of one word: many nodes, little text.
    wordParagraphs200k,
    // One paragraph holding one word of 100,000 letters: no place to break a line.
    word100k,
    // One paragraph of a million mentions written end to end, without a space: no place to break a line.
    adjacentMentions1M,
};

inline constexpr std::array<Shape, 9> shapes{
    Shape::paragraphs50MB,     Shape::textNode50MB, Shape::mentions1M,
    Shape::rows10000,          Shape::columns10000, Shape::combiningMarks1MB,
    Shape::wordParagraphs200k, Shape::word100k,     Shape::adjacentMentions1M};

inline const char *name(Shape shape)
{
    switch (shape) {
    case Shape::paragraphs50MB:
        return "paragraphs50MB";
    case Shape::textNode50MB:
        return "textNode50MB";
    case Shape::mentions1M:
        return "mentions1M";
    case Shape::rows10000:
        return "rows10000";
    case Shape::columns10000:
        return "columns10000";
    case Shape::combiningMarks1MB:
        return "combiningMarks1MB";
    case Shape::wordParagraphs200k:
        return "wordParagraphs200k";
    case Shape::word100k:
        return "word100k";
    case Shape::adjacentMentions1M:
        return "adjacentMentions1M";
    }
    return "";
}

constexpr qsizetype fiftyMegabytes = 50 * 1024 * 1024;

inline QByteArray textRun(const QByteArray &text)
{
    return R"({"type":"text","text":")" + text + R"("})";
}

inline QByteArray cell(const char *type, const QByteArray &text)
{
    return R"({"type":")" + QByteArray(type) + R"(","content":[{"type":"paragraph","content":[)" +
           textRun(text) + "]}]}";
}

inline QByteArray document(const QByteArray &blocks)
{
    return R"({"type":"doc","version":1,"content":[)" + blocks + "]}";
}

inline QByteArray json(Shape shape)
{
    QByteArray blocks;
    switch (shape) {
    case Shape::paragraphs50MB: {
        blocks.reserve(fiftyMegabytes + 4096);
        for (int i = 0; blocks.size() < fiftyMegabytes; ++i) {
            if (i > 0)
                blocks += ',';
            blocks += R"({"type":"paragraph","content":[)" +
                      textRun("Paragraphe " + QByteArray::number(i) +
                              " : l’export des rapports mensuels échoue pour les comptes de plus de cinq "
                              "cents projets, la requête dépasse le délai.") +
                      "]}";
        }
        break;
    }
    case Shape::textNode50MB: {
        QByteArray text;
        text.reserve(fiftyMegabytes + 64);
        while (text.size() < fiftyMegabytes)
            text += "journal d’erreurs répété ";
        blocks = R"({"type":"paragraph","content":[)" + textRun(text) + "]}";
        break;
    }
    case Shape::mentions1M:
    case Shape::adjacentMentions1M: {
        const QByteArray shown = shape == Shape::mentions1M ? "@Ana Lima" : "@AnaLima";
        blocks.reserve(64 * 1'000'000);
        blocks += R"({"type":"paragraph","content":[)";
        for (int i = 0; i < 1'000'000; ++i) {
            if (i > 0)
                blocks += ',';
            blocks += R"({"type":"mention","attrs":{"id":"u-)" + QByteArray::number(i % 50) +
                      R"(","text":")" + shown + R"("}})";
        }
        blocks += "]}";
        break;
    }
    case Shape::word100k:
        blocks = R"({"type":"paragraph","content":[)" + textRun(QByteArray("journal").repeated(100'000 / 7)) +
                 "]}";
        break;
    case Shape::rows10000:
    case Shape::columns10000: {
        const bool manyRows = shape == Shape::rows10000;
        const int rows = manyRows ? 10'000 : 1;
        const int columns = manyRows ? 3 : 10'000;
        blocks += R"({"type":"table","content":[)";
        for (int r = 0; r <= rows; ++r) {
            blocks += r > 0 ? R"(,{"type":"tableRow","content":[)" : R"({"type":"tableRow","content":[)";
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    blocks += ',';
                blocks += r == 0 ? cell("tableHeader", "Colonne " + QByteArray::number(c))
                                 : cell("tableCell",
                                        "Valeur " + QByteArray::number(r) + "." + QByteArray::number(c));
            }
            blocks += "]}";
        }
        blocks += "]}";
        break;
    }
    case Shape::combiningMarks1MB: {
        QByteArray marks;
        marks.reserve(1024 * 1024);
        while (marks.size() < 1024 * 1024)
            marks += "\xCC\x81";
        blocks = R"({"type":"paragraph","content":[)" + textRun("Voici un e" + marks + " accentué.") + "]}";
        break;
    }
    case Shape::wordParagraphs200k: {
        for (int i = 0; i < 200'000; ++i) {
            if (i > 0)
                blocks += ',';
            blocks += R"({"type":"paragraph","content":[)" + textRun("mot") + "]}";
        }
        break;
    }
    }
    return document(blocks);
}

// The document as the REST client makes it from the answer's text.
inline ADFNode read(const QByteArray &json)
{
    return ADFNode::fromJson(QJsonDocument::fromJson(json).object());
}

// The resident memory of the process now, in megabytes, once the allocator has given back to the system the
// memory freed (glibc keeps freed small blocks for later otherwise, which would count as held).
inline double residentMegabytes()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
                             : 0;
}

// The highest resident memory of the process so far, in megabytes.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace HugeDocuments
