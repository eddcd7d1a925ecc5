#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class HtmlPreviewSchemeHandler;

// The HTML preview's own web profile: off the record, the page and what it
// refers to served from the HTML file's folder only, every other request
// blocked. Following a web link out of the page opens the default browser;
// the page never navigates away.
class HtmlPreviewContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY filePathChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY filePathChanged)
    // A QQuickWebEngineProfile, typed as an object: the web engine is a module loaded on first use.
    Q_PROPERTY(QObject *profile READ profile CONSTANT)

public:
    explicit HtmlPreviewContext(QObject *parent = nullptr);

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);
    QUrl pageUrl() const;
    QObject *profile() const;

    // Whether the page may go to `url`: only the file itself (any fragment).
    Q_INVOKABLE bool acceptsNavigation(const QUrl &url) const;
    // A link the user clicked: web links open in the default browser.
    Q_INVOKABLE void followLink(const QUrl &url) const;

Q_SIGNALS:
    void filePathChanged();

private:
    QString m_filePath;
    HtmlPreviewSchemeHandler *m_schemeHandler;
    mutable QPointer<QObject> m_profile;
};
