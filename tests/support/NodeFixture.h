#pragma once

#include "services/adf/ADFNode.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

// The node a JSON fixture describes; a fixture that is not JSON is a fault of the test itself.
inline ADFNode nodeOf(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", json.constData());
    return ADFNode::fromJson(document.object());
}
