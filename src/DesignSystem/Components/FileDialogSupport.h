#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

// Whether Qt can draw its own file and folder dialogs in this engine. Without
// a native dialog Qt builds them from QML files of its own, which need
// modules (Qt.labs.folderlistmodel) a system may lack; opening such a dialog
// then crashes, so FileDialogOpener asks here first.
class FileDialogSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The files compiled to find out; Qt's own dialogs unless a test put in others.
    Q_PROPERTY(QList<QUrl> checkedFiles READ checkedFiles WRITE setCheckedFiles NOTIFY checkedFilesChanged)

public:
    explicit FileDialogSupport(QQmlEngine *engine, QObject *parent = nullptr);
    static FileDialogSupport *create(QQmlEngine *engine, QJSEngine *);

    QList<QUrl> checkedFiles() const { return m_checkedFiles; }
    void setCheckedFiles(const QList<QUrl> &files);

    // Empty when the dialogs can load; else what failed, as Qt words it.
    // Compiled once per engine and set of files.
    Q_INVOKABLE QString loadProblem();

Q_SIGNALS:
    void checkedFilesChanged();

private:
    QPointer<QQmlEngine> m_engine;
    QList<QUrl> m_checkedFiles;
    std::optional<QString> m_problem;
};
