#pragma once

#include "Features/Collab/Services/Deliverables.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

class CollabViewModel;

// The end of a collaboration: the commander's final report into
// `finalResult`, the products gathered into "deliverables" with a README the
// commander writes, the closing messages, then phase completed.
class CollabDeliverables : public QObject
{
    Q_OBJECT

public:
    explicit CollabDeliverables(CollabViewModel &engine);

    QCoro::Task<> finish();

private:
    QCoro::Task<> summarizeResults();
    QCoro::Task<> writeReadme(QString deliverablesDir, QList<Deliverables::Entry> entries);

    CollabViewModel &m_engine;
};
