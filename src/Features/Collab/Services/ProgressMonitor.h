#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Runs one pass at a fixed interval from its creation until it is deleted;
// deleting it cancels the next pass at once.
class ProgressMonitor : public QObject
{
    Q_OBJECT

public:
    ProgressMonitor(std::chrono::milliseconds interval, std::function<void()> pass, QObject *parent = nullptr);

private:
    QTimer m_timer;
    std::function<void()> m_pass;
};
