#include "FileLoader.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlInfo>
#include <QtQml/private/qqmlcomponentattached_p.h>
#include <QtQml/private/qqmlengine_p.h>

FileLoader::FileLoader(QQuickItem *parent)
    : QQuickLoader(parent)
{
    // An inline component is made only once wanted.
    setActive(false);
}

void FileLoader::setIsWanted(bool wanted)
{
    if (m_isWanted == wanted)
        return;
    m_isWanted = wanted;
    emit isWantedChanged();
    follow();
}

void FileLoader::setKeepsItem(bool keeps)
{
    if (m_keepsItem == keeps)
        return;
    m_keepsItem = keeps;
    emit keepsItemChanged();
}

void FileLoader::setFile(const QUrl &file)
{
    if (m_file == file)
        return;
    m_file = file;
    emit fileChanged();
}

void FileLoader::setInitialProperties(const QJSValue &properties)
{
    // Read once, when the view is made: no comparison of JavaScript values.
    m_initialProperties = properties;
    emit initialPropertiesChanged();
}

void FileLoader::componentComplete()
{
    QQuickLoader::componentComplete();
    if (!m_isWanted) {
        m_followsWants = true;
        return;
    }
    // Wanted while the objects made with it are still completing: followed
    // once they all are, for a want that only passes by then makes nothing
    // (the sign-in gate of a start found signed in). Only a loader wanted
    // here pays for the wait.
    QQmlEngine *engine = qmlEngine(this);
    if (engine && QQmlEnginePrivate::get(engine)->activeObjectCreator) {
        auto *completion = qobject_cast<QQmlComponentAttached *>(qmlAttachedPropertiesObject<QQmlComponent>(this));
        if (completion) {
            connect(completion, &QQmlComponentAttached::completed, this, &FileLoader::startFollowing);
            return;
        }
    }
    startFollowing();
}

void FileLoader::startFollowing()
{
    m_followsWants = true;
    follow();
}

void FileLoader::follow()
{
    if (!m_followsWants)
        return;
    const bool fromFile = !m_file.isEmpty();
    if (m_isWanted) {
        if (active() && status() != Null)
            return;
        // The file is set while inactive, so that activating makes its view
        // with one item change.
        if (fromFile && status() == Null)
            makeFromFile();
        setActive(true);
    } else if (!m_keepsItem && status() != Null) {
        if (fromFile)
            setSource(QUrl());
        else
            setActive(false);
    }
}

// Through the loader's own setSource(url, properties), which keeps the
// Qt.binding() values among the properties bound. It is called from a QML
// context, which it needs; the loader is handed in, as a name of that
// context's file could hide its properties.
void FileLoader::makeFromFile()
{
    QQmlContext *context = qmlContext(this);
    QQmlEngine *engine = qmlEngine(this);
    if (!context || !engine)
        return;
    QQmlExpression make(context, nullptr,
                        QStringLiteral("(function (loader) {"
                                       " const properties = loader.initialProperties;"
                                       " if (typeof properties === \"object\" && properties !== null)"
                                       " loader.setSource(loader.file, properties);"
                                       " else loader.setSource(loader.file) })"));
    const QJSValue made = make.evaluate().value<QJSValue>().call({engine->toScriptValue(static_cast<QObject *>(this))});
    if (make.hasError())
        qmlWarning(this, make.error());
    else if (made.isError())
        qmlWarning(this) << made.toString();
}
