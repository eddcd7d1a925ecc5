#pragma once

#include <QString>
#include <QStringList>

// One model in a model picker. A model tagged "default" is the core's default model.
struct ModelOption
{
    QString id;
    QString name;
    QStringList tags;
    QString runtimeId; // what is passed back to the core

    friend bool operator==(const ModelOption &, const ModelOption &) = default;
};
