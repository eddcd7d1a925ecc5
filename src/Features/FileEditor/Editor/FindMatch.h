#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where the find bar's text was found; `found` is false when it was not.
struct FindMatch
{
    Q_GADGET
    QML_VALUE_TYPE(findMatch)
    Q_PROPERTY(bool found MEMBER found)
    Q_PROPERTY(int start MEMBER start)
    Q_PROPERTY(int end MEMBER end)

public:
    bool found = false;
    int start = 0;
    int end = 0;
};
