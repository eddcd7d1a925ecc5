/*
 * Provides the two functions that the app looks up by name: one registers the declared schemes,
 * the other builds a profile from a setup. The profile gets a scheme handler that turns the
 * setup's answers into job replies and, where the setup has a request test, an interceptor that
 * blocks what the test refuses. Both objects hold a copy of their callback and are children of the
 * profile.
 */
#include "Platform/WebProfiles.h"

#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

class SchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    SchemeHandler(std::function<WebProfiles::Answer(const QUrl &, QObject *)> answer, QObject *parent)
        : QWebEngineUrlSchemeHandler(parent)
        , m_answer(std::move(answer))
    {
    }

    // The job is passed as the owner, so a body parented to it is deleted with the job. Without a
    // body the job fails, and `failed` picks which of the two errors the page sees.
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const WebProfiles::Answer answer = m_answer(job->requestUrl(), job);
        if (answer.body)
            job->reply(answer.mimeType, answer.body);
        else
            job->fail(answer.failed ? QWebEngineUrlRequestJob::RequestFailed : QWebEngineUrlRequestJob::UrlNotFound);
    }

private:
    std::function<WebProfiles::Answer(const QUrl &, QObject *)> m_answer;
};

// Made only for a setup that has the test, because calling an empty std::function throws.
class RequestFilter : public QWebEngineUrlRequestInterceptor
{
public:
    RequestFilter(std::function<bool(const QUrl &)> allows, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_allows(std::move(allows))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!m_allows(info.requestUrl()))
            info.block(true);
    }

private:
    std::function<bool(const QUrl &)> m_allows;
};

} // namespace

// Schemes count only if they are registered before the web engine starts,
// which the first profile or web view does.
extern "C" Q_DECL_EXPORT void zorvathRegisterWebSchemes(const QList<WebProfiles::Scheme> &schemes)
{
    for (const WebProfiles::Scheme &declared : schemes) {
        QWebEngineUrlScheme scheme(declared.name);
        // With host syntax a URL has a host but no port or user information.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        QWebEngineUrlScheme::Flags flags = QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled;
        if (declared.allowsLocalAccess)
            flags |= QWebEngineUrlScheme::LocalAccessAllowed;
        scheme.setFlags(flags);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

// The C linkage keeps the name unmangled, so it must equal createSymbol. The signature must match
// CreateFunction, as the linker cannot check a function found by name.
extern "C" Q_DECL_EXPORT QObject *zorvathCreateWebProfile(const WebProfiles::Setup &setup, QObject *parent)
{
    auto *profile = new QQuickWebEngineProfile(parent);
    // A profile without a storage name keeps nothing on disk.
    profile->setOffTheRecord(true);
    profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    // Its children outlive the profile's own teardown, which still uses them.
    if (setup.allowsRequest)
        profile->setUrlRequestInterceptor(new RequestFilter(setup.allowsRequest, profile));
    profile->installUrlSchemeHandler(setup.scheme, new SchemeHandler(setup.answer, profile));
    return profile;
}
