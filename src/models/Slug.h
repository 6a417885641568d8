#pragma once

#include <QString>
#include <QStringView>

// A lower-case ASCII slug of a text: letters, digits and single hyphens, never starting or ending with a
// hyphen, at most 48 characters; it may be empty.
QString slugified(QStringView text);
