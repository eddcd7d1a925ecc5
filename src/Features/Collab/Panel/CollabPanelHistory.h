/*
 * Declares the list of past sessions as QML sees it: a rows model that stays the same object, and
 * a count and label that change together under one signal. C++ pushes new data in through
 * present(), and QML asks for a session by id through switchToSession().
 */
#pragma once

#include "Features/Collab/Models/CollabSession.h"
#include "Features/Collab/Models/UnreadableSessionFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class CollabPanelRowsModel;
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelRowsModel.h")

// The earlier collaborations the panel lists and opens, unreadable ones
// included, and the current one's menu label.
class CollabPanelHistory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the collaboration panel")
    Q_PROPERTY(CollabPanelRowsModel *rows READ rows CONSTANT)
    // Unreadable collaborations count: they are listed too.
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString currentMenuLabel READ currentMenuLabel NOTIFY changed)

public:
    using SwitchToSession = std::function<void(const CollabSession &session)>;

    explicit CollabPanelHistory(QObject *parent = nullptr);

    // Replaces everything shown before, the callback included; without a current session the menu
    // label becomes empty.
    void present(const QList<CollabSession> &sessions, const QList<UnreadableSessionFile> &unreadable,
                 const std::optional<CollabSession> &current, SwitchToSession switchToSession);

    CollabPanelRowsModel *rows() const { return m_rows; }
    int count() const { return int(m_sessions.size() + m_unreadableCount); }
    QString currentMenuLabel() const { return m_currentMenuLabel; }

    Q_INVOKABLE void switchToSession(const QString &sessionId);

Q_SIGNALS:
    void changed();

private:
    QList<QVariantMap> rowsOf(const QList<UnreadableSessionFile> &unreadable) const;

    QList<CollabSession> m_sessions;
    // The number is enough to keep, as the unreadable files themselves are needed only while their
    // rows are built.
    qsizetype m_unreadableCount = 0;
    QString m_currentMenuLabel;
    SwitchToSession m_switchToSession;
    // Created in the constructor as a child of this object, which therefore deletes it.
    CollabPanelRowsModel *m_rows;
};
