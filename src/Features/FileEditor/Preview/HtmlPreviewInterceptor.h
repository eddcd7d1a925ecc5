#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Blocks every request of the HTML preview's page that HtmlPreviewAccess
// refuses: the network above all.
class HtmlPreviewInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
