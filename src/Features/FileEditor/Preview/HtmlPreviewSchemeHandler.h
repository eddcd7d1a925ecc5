#pragma once

#include <QWebEngineUrlSchemeHandler>

// Answers the HTML preview's page with the files of one folder; a request
// for anything outside it fails as not found.
class HtmlPreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void setFolder(const QString &canonicalFolder) { m_folder = canonicalFolder; }
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QString m_folder;
};
