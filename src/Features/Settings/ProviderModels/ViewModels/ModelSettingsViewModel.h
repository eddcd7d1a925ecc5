#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the models page knows of the core's models: so far the default model
// and the agents' concurrency limit.
class ModelSettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")
    Q_PROPERTY(QString defaultModel READ defaultModel WRITE setDefaultModel NOTIFY defaultModelChanged)
    Q_PROPERTY(int maxConcurrentTasks READ maxConcurrentTasks WRITE setMaxConcurrentTasks NOTIFY maxConcurrentTasksChanged)

public:
    static constexpr int defaultMaxConcurrentTasks = 4;

    explicit ModelSettingsViewModel(QObject *parent = nullptr);

    // The core's default model ("provider/model"); "-" until the model status is read.
    QString defaultModel() const { return m_defaultModel; }
    void setDefaultModel(const QString &model);
    int maxConcurrentTasks() const { return m_maxConcurrentTasks; }
    void setMaxConcurrentTasks(int count);

Q_SIGNALS:
    void defaultModelChanged();
    void maxConcurrentTasksChanged();

private:
    QString m_defaultModel = QStringLiteral("-");
    int m_maxConcurrentTasks = defaultMaxConcurrentTasks;
};
