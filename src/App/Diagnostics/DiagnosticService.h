/*
 * Offers a running flag and a progress value as properties that share one change signal, and the
 * results through a plain C++ getter.
 */
#pragma once

#include "App/Diagnostics/DiagnosticResult.h"

#include <QList>
#include <QObject>
#include <QPointer>

class CommandExecutor;
class OrvaneService;

// Holds the results of a diagnosis; it runs none itself.
class DiagnosticService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)

public:
    DiagnosticService(CommandExecutor *commandExecutor, QObject *systemEnvironment, OrvaneService *orvaneService,
                      QObject *parent = nullptr);

    bool isRunning() const { return m_isRunning; }
    double progress() const { return m_progress; }
    // The reference points into this object, so copy the list to keep it past the service's life.
    const QList<DiagnosticResult> &results() const { return m_results; }

Q_SIGNALS:
    void changed();

private:
    bool m_isRunning = false;
    QList<DiagnosticResult> m_results;
    double m_progress = 0;
    // Guarded pointers: each becomes null when its object is destroyed, so test before use.
    QPointer<QObject> m_commandExecutor;
    QPointer<QObject> m_systemEnvironment;
    QPointer<QObject> m_orvaneService;
};
