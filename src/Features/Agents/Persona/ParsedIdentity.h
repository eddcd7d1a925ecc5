#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The identity lines of an IDENTITY.md text; a field is empty when no line states it.
struct ParsedIdentity
{
    Q_GADGET
    QML_VALUE_TYPE(parsedIdentity)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString creature MEMBER creature)
    Q_PROPERTY(QString vibe MEMBER vibe)
    Q_PROPERTY(QString division MEMBER division)

public:
    QString name;
    QString creature;
    QString vibe;
    QString division;

    friend bool operator==(const ParsedIdentity &, const ParsedIdentity &) = default;
};
