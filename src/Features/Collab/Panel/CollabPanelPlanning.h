/*
 * Declares the planning part of the panel: three row models that last as long as the object, and
 * plain values that share one change signal. The values are read from m_shown, a summary of the
 * last state given to present(), so no getter goes back to the engine. Actions run the other way,
 * from QML through the invokable methods to the stored callbacks.
 */
#pragma once

#include "Features/Collab/Models/CollabPhase.h"
#include "Features/Collab/Models/DecomposeStage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// Forward declarations suffice for pointers and references; moc needs the full model type for the
// properties, hence the include macro below.
class CollabPanelRowsModel;
struct CollabPanelActions;
struct CollabPanelState;
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelRowsModel.h")

// What the panel shows before a plan runs: the clarifying dialogue, the
// research and planning checklists and the approval card.
class CollabPanelPlanning : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the collaboration panel")
    Q_PROPERTY(CollabPanelRowsModel *clarifyLines READ clarifyLines CONSTANT)
    Q_PROPERTY(CollabPanelRowsModel *researchStages READ researchStages CONSTANT)
    Q_PROPERTY(CollabPanelRowsModel *decomposeStages READ decomposeStages CONSTANT)
    Q_PROPERTY(bool showsClarifyActivity READ showsClarifyActivity NOTIFY changed)
    Q_PROPERTY(bool showsAnswerHint READ showsAnswerHint NOTIFY changed)
    Q_PROPERTY(QString requirementsText READ requirementsText NOTIFY changed)
    Q_PROPERTY(int recruitCount READ recruitCount NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)

public:
    explicit CollabPanelPlanning(QObject *parent = nullptr);

    // The state is read during the call and not kept; copies of two of the callbacks are.
    void present(const CollabPanelState &state, const CollabPanelActions &actions);

    CollabPanelRowsModel *clarifyLines() const { return m_clarifyLines; }
    CollabPanelRowsModel *researchStages() const { return m_researchStages; }
    CollabPanelRowsModel *decomposeStages() const { return m_decomposeStages; }
    // This and showsAnswerHint() exclude each other, and both are false once the clarifying phase
    // is over.
    bool showsClarifyActivity() const { return m_shown.clarifying && m_shown.isRunning; }
    bool showsAnswerHint() const { return m_shown.clarifying && !m_shown.isRunning; }
    // The gathered requirements, cut at the display limit; empty while not shown.
    QString requirementsText() const { return m_shown.requirementsText; }
    int recruitCount() const { return m_shown.recruitCount; }
    // A plan that runs already cannot be started again.
    bool canConfirm() const { return !m_shown.isRunning; }

    Q_INVOKABLE void confirmAndExecute();
    Q_INVOKABLE void continueDiscussion();

Q_SIGNALS:
    void changed();

private:
    // Holds the values behind the properties that notify with changed(). A new property of that
    // kind needs its value in here, or present() will not notice when it changes.
    struct Shown
    {
        // These defaults equal what shownOf() gives for a default CollabPanelState, so presenting
        // such a state first emits nothing.
        bool clarifying = true;
        bool isRunning = false;
        QString requirementsText;
        int recruitCount = 0;
        friend bool operator==(const Shown &, const Shown &) = default;
    };

    static Shown shownOf(const CollabPanelState &state);
    static QList<QVariantMap> stageRows(const QList<DecomposeStage> &stages);

    Shown m_shown;
    // Both callbacks are empty until present() sets them, and the invokable methods do nothing
    // while they are.
    std::function<void()> m_confirmAndExecute;
    std::function<void(CollabPhase phase)> m_setPhase;
    CollabPanelRowsModel *m_clarifyLines;
    CollabPanelRowsModel *m_researchStages;
    CollabPanelRowsModel *m_decomposeStages;
};
