#pragma once

#include "Shared/Models/ModelOption.h"

#include <QList>
#include <QString>

// One provider and its models as the composer's model panel groups them.
struct ComposerModelGroup
{
    QString providerKey;
    QString displayName;
    QList<ModelOption> models;
};
