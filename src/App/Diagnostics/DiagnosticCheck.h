/*
 * Carries one check's outcome as plain data; each default-made check draws its own random id,
 * while copies keep theirs.
 */
#pragma once

#include <QString>
#include <QUuid>
#include <optional>

// One check of a diagnosis.
struct DiagnosticCheck
{
    enum class DiagnosticStatus { Passed, Warning, Failed, Info };

    QUuid id = QUuid::createUuid();
    QString name;
    DiagnosticStatus status = DiagnosticStatus::Info;
    QString message;
    std::optional<QString> suggestion;
};
