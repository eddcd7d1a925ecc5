#pragma once

#include "Shared/Models/ModelOption.h"

#include <QList>
#include <QString>

// The model options of one provider group in the composer's model chooser.
struct ProviderModelGroup
{
    QString providerKey; // identity in lists
    QString displayName;
    QList<ModelOption> models;
};
