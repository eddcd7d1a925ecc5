#pragma once

#include "Core/Command/CoreCommandOperations.h"

#include <QCoro/QCoroTask>
#include <QString>

// A catalog list's core commands and notices through its host's operations;
// one the host left out runs nothing (an empty result) or says nothing.
class CatalogCommands
{
public:
    explicit CatalogCommands(CoreCommandOperations operations)
        : m_operations(std::move(operations))
    {
    }

    QCoro::Task<ShellResult> run(QString command, double timeoutSeconds) const
    {
        if (!m_operations.runCommand)
            co_return ShellResult{};
        co_return co_await m_operations.runCommand(std::move(command), timeoutSeconds);
    }
    void notifySuccess(const QString &message) const
    {
        if (m_operations.showSuccess)
            m_operations.showSuccess(message);
    }
    void notifyError(const QString &message) const
    {
        if (m_operations.showError)
            m_operations.showError(message);
    }

private:
    CoreCommandOperations m_operations;
};
