#pragma once

#include "Platform/WebProfiles.h"

#include <QObject>
#include <QString>

// Answers the HTML preview's page with the files of one folder; a request
// for anything outside it fails as not found.
class HtmlPreviewSchemeHandler : public QObject
{
public:
    using QObject::QObject;

    void setFolder(const QString &canonicalFolder) { m_folder = canonicalFolder; }
    // The answer to a request of the scheme; its body is parented to `owner`.
    WebProfiles::Answer answer(const QUrl &url, QObject *owner) const;

private:
    QString m_folder;
};
