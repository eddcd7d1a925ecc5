#pragma once

#include "Features/Settings/ProviderModels/Services/CoreModelCommands.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// What the models page runs through its host: the load of the core's model
// table, and a change that shows its notice and loads the table again.
struct ModelsPageOperations
{
    std::function<QCoro::Task<>()> loadModels;
    std::function<QCoro::Task<>(CoreModelCommands::Change, QString)> changeModels;
};
