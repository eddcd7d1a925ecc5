#pragma once

#include "Features/Chat/Composer/ChatSubmissionRoute.h"
#include "Features/Chat/Composer/ChatSubmissionRules.h"
#include "Features/Chat/Composer/ComposerRowListModel.h"
#include "Features/Chat/ViewModels/ChatNavigation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ChatComposerDraft;
class ChatComposerState;
class ChatNavigationPort;
class ChatViewModel;
struct ChatMessage;

Q_MOC_INCLUDE("Features/Chat/Composer/ChatComposerDraft.h")
Q_MOC_INCLUDE("Features/Chat/ViewModels/ChatViewModel.h")

// The composer card's controller: the suggestion panels, the keys, the model
// panel and the one submission path (queue while busy, mentions, history,
// local commands, then the chat turn). Its state lives in the chat's
// composer draft, so a rebuilt card finds it again. Main thread only.
class ChatComposerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatViewModel *chat READ chat WRITE setChat NOTIFY chatChanged)
    // Where the user is among agents and chats, as the chat page hands it over.
    Q_PROPERTY(ChatNavigation *navigation READ navigation WRITE setNavigation NOTIFY chatChanged)
    Q_PROPERTY(ChatComposerDraft *draft READ draft NOTIFY chatChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(QList<QUrl> attachedFiles READ attachedFiles NOTIFY attachedFilesChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY sendStateChanged)
    Q_PROPERTY(bool showStopButton READ showStopButton NOTIFY sendStateChanged)
    Q_PROPERTY(Panel activePanel READ activePanel NOTIFY panelChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY panelChanged)
    Q_PROPERTY(ComposerRowListModel *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(ComposerRowListModel *pendingMessages READ pendingMessages CONSTANT)
    Q_PROPERTY(ComposerRowListModel *modelRows READ modelRows CONSTANT)
    Q_PROPERTY(QString modelLabel READ modelLabel NOTIFY modelChanged)
    Q_PROPERTY(bool showComposerSelector READ showComposerSelector WRITE setShowComposerSelector NOTIFY modelChanged)
    Q_PROPERTY(int historyIndex READ historyIndex NOTIFY inputTextChanged)
    Q_PROPERTY(QString filePickerFilter READ filePickerFilter CONSTANT)
    // The efforts the composer's model offers, as raw values (from the dashboard).
    Q_PROPERTY(QStringList offeredEfforts READ offeredEfforts WRITE setOfferedEfforts NOTIFY offeredEffortsChanged)
    Q_PROPERTY(int offeredEffortCount READ offeredEffortCount NOTIFY offeredEffortsChanged)

public:
    enum class Panel { None, Slash, Skills, Agents };
    Q_ENUM(Panel)

    explicit ChatComposerViewModel(QObject *parent = nullptr);

    ChatViewModel *chat() const { return m_chat; }
    void setChat(ChatViewModel *chat);
    ChatNavigation *navigation() const { return m_navigationObject; }
    void setNavigation(ChatNavigation *navigation);
    ChatComposerDraft *draft() const;
    // For C++ owners whose navigation is not a QObject.
    void setNavigationPort(ChatNavigationPort *port);

    QString inputText() const;
    void setInputText(const QString &text);
    QList<QUrl> attachedFiles() const;
    bool canSend() const;
    bool showStopButton() const;
    Panel activePanel() const;
    int selectedIndex() const;
    ComposerRowListModel *suggestions() const { return m_suggestions; }
    ComposerRowListModel *pendingMessages() const { return m_pending; }
    ComposerRowListModel *modelRows() const { return m_modelRows; }
    QString modelLabel() const;
    bool showComposerSelector() const;
    void setShowComposerSelector(bool open);
    int historyIndex() const;
    // The file kinds the attach button offers.
    static QStringList filePickerPatterns();
    static QString filePickerFilter();
    QStringList offeredEfforts() const { return m_offeredEfforts; }
    void setOfferedEfforts(const QStringList &efforts);
    int offeredEffortCount() const { return int(m_offeredEfforts.size()); }
    // -1 for an effort the model does not offer.
    Q_INVOKABLE int offeredEffortIndex(const QString &effort) const { return int(m_offeredEfforts.indexOf(effort)); }
    Q_INVOKABLE QString offeredEffortAt(int index) const { return m_offeredEfforts.value(index); }

    // One key press in the composer's editor; true when it was used here.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    // The one submission path: button, Return, a slash pick, a queued message.
    Q_INVOKABLE void sendMessage();
    // The send/stop button.
    Q_INVOKABLE void sendOrStop();
    Q_INVOKABLE void pickRow(int index);
    // Local files and folders only; anything else (a web address) is refused with a message.
    Q_INVOKABLE void addAttachments(const QList<QUrl> &files);
    Q_INVOKABLE void removeAttachment(const QUrl &file);
    // Attaches the clipboard's image; false when it holds text or no image.
    Q_INVOKABLE bool pasteImageFromClipboard();
    Q_INVOKABLE void selectModel(const QString &runtimeId);
    Q_INVOKABLE void sendPendingMessage(const QString &messageId);
    Q_INVOKABLE void editPendingMessage(const QString &messageId);
    Q_INVOKABLE void deletePendingMessage(const QString &messageId);
    // A text put in from outside (a rewound message): replaces text and attachments, ends history browsing.
    Q_INVOKABLE void prefill(const QString &text);
    Q_INVOKABLE void requestFocus() { Q_EMIT focusComposerRequested(); }
    // The chat screen reports every change of agent or chat selection.
    Q_INVOKABLE void activeSessionMayHaveChanged();
    // The effort slider: the segment under the pointer (-1: none) and where a segment's centre lies.
    Q_INVOKABLE int effortSegmentAt(double x, double width, int count) const;
    Q_INVOKABLE double effortSegmentCentre(int index, double width, int count) const;
    Q_INVOKABLE double effortThumbCentre(double x, double width, double thumbSize) const;

    std::optional<QUuid> activeSessionId() const;

Q_SIGNALS:
    void chatChanged();
    void inputTextChanged();
    void attachedFilesChanged();
    void sendStateChanged();
    void panelChanged();
    void modelChanged();
    void offeredEffortsChanged();
    // The timeline should follow the bottom again (an ordinary turn or a drained message).
    void followChatBottomRequested();
    // An edited queue entry or a prefill is back in the composer, or the screen hands the focus back.
    void focusComposerRequested();
    // Dropped or picked items that are not local files, with the message shown for them.
    void attachmentsRefused(const QString &message);
    // "/exit": the app is asked to quit.
    void quitRequested();
    // A message for the collaboration engine, with the route that chose it.
    void collaborationRequested(ChatSubmissionRoute route, const QString &text);

private:
    ChatNavigationPort *port() const;
    ChatComposerState *composerState() const;
    QList<ComposerRow> suggestionRows() const;
    void refreshSuggestions();
    void refreshPending();
    void refreshModelRows();
    void connectDraft();
    void moveSelection(int step);
    void post(std::function<void()> action);
    void fillComposer(const QString &text, const QList<QUrl> &files);
    void drainPendingQueueIfPossible();
    void routeSubmission(QString text, QList<QUrl> attachments, bool hadActiveSession);
    void appendCommanderMessage(const ChatMessage &message);
    std::optional<ChatSubmissionRules::CollabSnapshot> collabSnapshot() const;
    QCoro::Task<> resubmitAfterStop(QUuid messageId, QString text, QList<QUrl> attachments);
    QCoro::Task<> sendTurn(QString text, QList<QUrl> attachments, bool hadActiveSession);
    std::optional<QUuid> pendingId(const QString &messageId) const;

    QPointer<ChatViewModel> m_chat;
    QPointer<ChatNavigation> m_navigationObject;
    ChatNavigationPort *m_port = nullptr;
    ChatComposerDraft *m_ownDraft;
    ComposerRowListModel *m_suggestions;
    ComposerRowListModel *m_pending;
    ComposerRowListModel *m_modelRows;
    std::optional<QUuid> m_lastActiveSessionId;
    QStringList m_offeredEfforts;
    QList<QMetaObject::Connection> m_connections;
};
