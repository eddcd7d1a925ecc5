#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What a user typed, where a list was scrolled to and what was selected, kept
// outside the QML tree. A change of language rebuilds every view; views that
// hold such state read it back from here when they are built again. Kept in
// memory for the process only; keys are chosen by the views ("search.skills").
class ViewStateStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ViewStateStore(QObject *parent = nullptr);

    // Empty text, offset 0 and no selection for a key never set.
    Q_INVOKABLE QString text(const QString &key) const;
    Q_INVOKABLE void setText(const QString &key, const QString &text);
    Q_INVOKABLE qreal scrollOffset(const QString &key) const;
    Q_INVOKABLE void setScrollOffset(const QString &key, qreal offset);
    Q_INVOKABLE QString selection(const QString &key) const;
    Q_INVOKABLE void setSelection(const QString &key, const QString &selection);

private:
    QHash<QString, QString> m_texts;
    QHash<QString, qreal> m_scrollOffsets;
    QHash<QString, QString> m_selections;
};
