#pragma once

#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/Models/ThinkingEffort.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The composer's choice of model and thinking effort for the next turns, the
// effort last picked per model, and what was last applied to each core
// session. Main thread only.
class ChatComposerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller's owner")
    Q_PROPERTY(QString activeComposerModel READ activeComposerModel WRITE setActiveComposerModel NOTIFY changed)
    Q_PROPERTY(QString activeComposerEffort READ activeComposerEffortRawValue WRITE setActiveComposerEffortRawValue
                   NOTIFY changed)
    Q_PROPERTY(QString resolvedComposerModelId READ resolvedComposerModelId NOTIFY changed)
    Q_PROPERTY(ChatComposerDraft *draft READ draft CONSTANT)

public:
    using EffortMemory = QMap<QString, ThinkingEffort>;
    using EffortSaver = std::function<void(const EffortMemory &)>;

    // Loads the per-model memory and the query history; `saver` replaces the
    // user-defaults writer (tests), whose composer draft starts with no history.
    explicit ChatComposerState(QObject *parent = nullptr);
    ChatComposerState(EffortMemory memory, EffortSaver saver, QObject *parent = nullptr);

    // Empty: the composer follows the default model.
    QString activeComposerModel() const { return m_model; }
    // Keeps the model and brings back the effort remembered for it, clamped
    // to what it offers; the memory itself is left as it is.
    void setActiveComposerModel(const QString &model);
    ThinkingEffort activeComposerEffort() const { return m_effort; }
    // Keeps the effort and remembers it for the resolved model.
    void setActiveComposerEffort(ThinkingEffort effort);
    QString activeComposerEffortRawValue() const;
    void setActiveComposerEffortRawValue(const QString &raw);

    // The core's default model id, used while no model is chosen.
    QString defaultModelId() const { return m_defaultModelId; }
    void setDefaultModelId(const QString &modelId);
    QString resolvedComposerModelId() const;

    const EffortMemory &thinkingDefaultByModel() const { return m_memory; }

    // Gateway session key -> what the last session patch applied.
    QHash<QString, QString> appliedSessionModels;
    QHash<QString, ThinkingEffort> appliedSessionThinking;

    // The composer's text, attachments, history and waiting messages.
    ChatComposerDraft *draft() const { return m_draft; }

Q_SIGNALS:
    void changed();

private:
    QString m_model;
    ThinkingEffort m_effort = ThinkingEffort::auto_;
    QString m_defaultModelId = QStringLiteral("-");
    EffortMemory m_memory;
    EffortSaver m_saver;
    ChatComposerDraft *m_draft = nullptr;
};
