#pragma once

#include "models/Attachment.h"

#include <QString>
#include <QtGlobal>

// The French text of a file's size, as file managers write it: decimal units (1 Ko = 1000 octets), whole
// kilo-octets, one decimal for méga-octets and two beyond, without trailing zeros, the number and its unit
// held together by a no-break space ("532 octets", "12 Ko", "1,5 Mo", "1,25 Go").
namespace ByteCountText {

QString file(qint64 bytes);
// The size of an attachment as the site gave it; empty when it gave none (a size of 0, or one no file has),
// which reads as no size rather than as an empty file.
QString attachment(const Attachment &attachment);

} // namespace ByteCountText
