#pragma once

#include <QStringView>
#include <QtGlobal>

// A hash of a text that is the same in every run, process and machine, from 0 to 2147483646. Colours derived
// from a text (avatars, labels, project badges) are picked with it, so they never change between launches.
// The text is not normalised: a precomposed "é" and "e" with a combining accent hash differently.
qint64 stableHash(QStringView text);
