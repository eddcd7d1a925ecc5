/*
 * Finds out whether the dialogs can load by compiling their QML without creating any object.
 * loadProblem() does this on demand and keeps the answer until setCheckedFiles() installs a
 * different list.
 */
#include "DesignSystem/Components/FileDialogSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace {

// Where Qt Quick Dialogs keeps the QML of the dialogs it draws itself.
const QString implementationFolder = QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/");

} // namespace

FileDialogSupport::FileDialogSupport(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_checkedFiles{QUrl(implementationFolder + QStringLiteral("FileDialog.qml")),
                     QUrl(implementationFolder + QStringLiteral("FolderDialog.qml"))}
{
}

FileDialogSupport *FileDialogSupport::create(QQmlEngine *engine, QJSEngine *)
{
    return new FileDialogSupport(engine);
}

void FileDialogSupport::setCheckedFiles(const QList<QUrl> &files)
{
    if (files == m_checkedFiles)
        return;
    m_checkedFiles = files;
    m_problem.reset();
    Q_EMIT checkedFilesChanged();
}

QString FileDialogSupport::loadProblem()
{
    // A stored empty string means checked without error, so success is remembered as well as
    // failure.
    if (m_problem)
        return *m_problem;
    // The QPointer turns null when the engine is destroyed; nothing was compiled then, so no
    // answer is stored.
    if (!m_engine)
        return {};
    // The implementation's files are resources of the dialogs' plugin, there
    // once the module has been imported.
    QQmlComponent module(m_engine);
    // The URL serves as the inline code's base and its name in error messages.
    module.setData("import QtQuick.Dialogs\nimport QtQml\nQtObject {}\n", QUrl(QStringLiteral("qrc:/FileDialogSupport.qml")));
    QString problem = module.isError() ? module.errorString().trimmed() : QString();
    for (const QUrl &file : std::as_const(m_checkedFiles)) {
        // The first error ends the check, including one from the import above.
        if (!problem.isEmpty())
            break;
        QQmlComponent implementation(m_engine, file);
        if (implementation.isError())
            problem = implementation.errorString().trimmed();
    }
    m_problem = problem;
    return problem;
}
