/*
 * Checks the shape of an upload's body while splitting it back into its parts. uploadedParts takes
 * the boundary from the request's header and walks the body with an offset that stands just past a
 * delimiter at the top of each turn. It hands each part's header block to readHeaders, which
 * passes the first line on to readDisposition. A refusal at any level ends the reading, and the
 * parts read so far are dropped.
 */
#include "support/FakeTracker.h"

namespace {

const QByteArray formDataType = "multipart/form-data; boundary=";
const QByteArray dispositionStart = "Content-Disposition: form-data; name=\"";
// Begins with the quote that closes the name, so a match shows that the filename follows directly.
const QByteArray filenameStart = "\"; filename=\"";
const QByteArray typeStart = "Content-Type: ";

// Reads `name="…"; filename="…"` after the disposition's start; false when the line has another shape.
bool readDisposition(const QByteArray &line, UploadedPart &part)
{
    if (!line.startsWith(dispositionStart))
        return false;
    const QByteArray rest = line.mid(dispositionStart.size());
    const qsizetype nameEnd = rest.indexOf('"');
    if (nameEnd < 0)
        return false;
    const QByteArray tail = rest.mid(nameEnd);
    // The size check keeps one quote from serving as both the opening and the closing quote of the
    // filename, which would make the length below -1.
    if (!tail.startsWith(filenameStart) || !tail.endsWith('"') || tail.size() < filenameStart.size() + 1)
        return false;
    // For a tail of "; filename="a.txt" with its leading quote, 19 bytes less the 13 of the start
    // and the last quote leave the 5 of a.txt.
    const QByteArray filename = tail.mid(filenameStart.size(), tail.size() - filenameStart.size() - 1);
    if (filename.contains('"'))
        return false;
    part.name = rest.left(nameEnd);
    part.filename = filename;
    return true;
}

bool readHeaders(const QByteArray &block, UploadedPart &part)
{
    for (qsizetype from = 0;;) {
        const qsizetype end = block.indexOf("\r\n", from);
        // The block comes without its final line end, so the last line has no CRLF after it and
        // runs to the end of the block.
        const QByteArray line = block.mid(from, end < 0 ? -1 : end - from);
        // A bare CR or LF would be a line break the tracker's parser may honour.
        if (line.contains('\r') || line.contains('\n'))
            return false;
        part.headers.append(line);
        if (end < 0)
            break;
        from = end + 2;
    }
    if (part.headers.size() != 2 || !readDisposition(part.headers.at(0), part) ||
        !part.headers.at(1).startsWith(typeStart))
        return false;
    part.contentType = part.headers.at(1).mid(typeStart.size());
    return true;
}

} // namespace

std::optional<QList<UploadedPart>> uploadedParts(const RecordedRequest &request)
{
    const QByteArray contentType = request.header("Content-Type");
    if (!contentType.startsWith(formDataType))
        return std::nullopt;
    const QByteArray boundary = contentType.mid(formDataType.size());
    if (boundary.isEmpty() || boundary.contains('"') || boundary.contains(' '))
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = request.body;
    if (!body.startsWith(delimiter))
        return std::nullopt;

    QList<UploadedPart> parts;
    qsizetype at = delimiter.size();
    for (;;) {
        // Compares the whole rest of the body, so nothing may follow the closing delimiter. A body
        // of that delimiter alone gives an empty list, not a refusal.
        if (body.mid(at) == "--\r\n")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0)
            return std::nullopt;
        UploadedPart part;
        if (!readHeaders(body.mid(at, headersEnd - at), part))
            return std::nullopt;
        const qsizetype contentStart = headersEnd + 4;
        // The CRLF before a delimiter belongs to the delimiter, so content that ends in a line
        // break keeps its own.
        const qsizetype contentEnd = body.indexOf("\r\n" + delimiter, contentStart);
        if (contentEnd < 0)
            return std::nullopt;
        part.content = body.mid(contentStart, contentEnd - contentStart);
        parts.append(std::move(part));
        at = contentEnd + 2 + delimiter.size();
    }
}
