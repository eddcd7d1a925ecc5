#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

class CollabViewModel;

// The commander's check of the products once every sub-task has ended: a
// collaboration with products to look at goes to phase verifying and the
// commander's verdict goes to the chat.
class CollabVerification : public QObject
{
    Q_OBJECT

public:
    explicit CollabVerification(CollabViewModel &engine);

    QCoro::Task<> run();

private:
    CollabViewModel &m_engine;
};
