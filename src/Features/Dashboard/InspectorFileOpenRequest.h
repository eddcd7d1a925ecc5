#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

// One request to open a file in the workspace inspector; a fresh id makes two
// requests for the same path distinct.
struct InspectorFileOpenRequest
{
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString path MEMBER path)

public:
    QUuid id;
    QString path;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    bool operator==(const InspectorFileOpenRequest &) const = default;
};
