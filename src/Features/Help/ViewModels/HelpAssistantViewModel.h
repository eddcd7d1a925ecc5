#pragma once

#include "Pages/DashboardTab.h"
#include "Features/Help/Models/HelpMessage.h"
#include "Features/Help/ViewModels/HelpAssistantOperations.h"
#include "Features/Help/ViewModels/HelpMessageListModel.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A small chat about the app itself: questions go to the core's help agent
// while the gateway runs, and are answered from the fixed table otherwise.
class HelpAssistantViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the help window's controller")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(HelpMessageListModel *messageModel READ messageModel CONSTANT)
    // Whether questions go to the help agent (the gateway ran when last looked at).
    Q_PROPERTY(bool answersFromAgent READ answersFromAgent NOTIFY answersFromAgentChanged)

public:
    static constexpr double agentTimeoutSeconds = 120;

    explicit HelpAssistantViewModel(HelpAssistantOperations operations, QObject *parent = nullptr);

    const QList<HelpMessage> &messages() const { return m_messages->messages(); }
    HelpMessageListModel *messageModel() const { return m_messages; }
    bool isLoading() const { return m_pendingRequests > 0; }
    QString inputText() const { return m_inputText; }
    void setInputText(const QString &text);
    bool answersFromAgent() const { return m_answersFromAgent; }
    // Looks again whether the gateway runs.
    void refreshAnswerSource();

    Q_INVOKABLE void sendQuestion(const QString &text);
    Q_INVOKABLE void clearMessages();
    // The text keys of the quick questions offered on a page (by its raw name).
    static QStringList quickQuestionKeys(std::optional<DashboardTab> page);

    // The reply without the core's colour codes and log noise; none when nothing is left.
    static std::optional<QString> filterOutput(const std::optional<QString> &output);
    // The five lines of app state sent before the question.
    static QString buildContextInfo(const std::optional<HelpAppContext> &context);

Q_SIGNALS:
    void isLoadingChanged();
    void inputTextChanged();
    void answersFromAgentChanged();

private:
    void append(HelpMessage::HelpRole role, const QString &content);
    void answerFromFAQ(const QString &question);
    QCoro::Task<> sendToAI(QString question);
    void setPendingRequests(int count);

    HelpAssistantOperations m_operations;
    HelpMessageListModel *m_messages;
    QString m_inputText;
    // Overlapping questions each hold the loading state until answered.
    int m_pendingRequests = 0;
    bool m_answersFromAgent = false;
};
