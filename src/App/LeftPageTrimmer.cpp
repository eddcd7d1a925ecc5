#include "App/LeftPageTrimmer.h"

#include "Features/Dashboard/DashboardPageViews.h"
#include "Features/Dashboard/DashboardViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <chrono>
#include <utility>

namespace {
// Past the frames of the page changed to, so the trim (a few milliseconds)
// does not delay them, and short enough to come before most next changes.
constexpr std::chrono::milliseconds settleTime{250};
}

LeftPageTrimmer::LeftPageTrimmer(QQmlEngine &engine, DashboardViewModel &dashboard, QObject *parent)
    : QObject(parent)
    , m_engine(&engine)
    , m_dashboard(&dashboard)
    , m_shownTab(int(dashboard.selectedTab()))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleTime);
    connect(&m_settle, &QTimer::timeout, this, &LeftPageTrimmer::trim);
    connect(&dashboard, &DashboardViewModel::selectedTabChanged, this, &LeftPageTrimmer::followTab);
}

LeftPageTrimmer::~LeftPageTrimmer() = default;

// The chat's view stays when it is left, so leaving it frees nothing; a
// quick run of page changes trims once, after the last.
void LeftPageTrimmer::followTab()
{
    if (!m_dashboard)
        return;
    const int left = std::exchange(m_shownTab, int(m_dashboard->selectedTab()));
    if (left == int(DashboardTab::Chat))
        return;
    m_lastLeftTab = left;
    m_settle.start();
}

// The left page's script functions hold its compiled files until they are
// collected, so the garbage goes first.
void LeftPageTrimmer::trim()
{
    if (!m_engine)
        return;
    keepLastLeftPage();
    m_engine->collectGarbage();
    m_engine->trimComponentCache();
    Q_EMIT trimmed();
}

// A component of the page's file holds its compiled files and those of the
// files it uses; made before the trim, it finds them still compiled.
void LeftPageTrimmer::keepLastLeftPage()
{
    const QString file = DashboardPageViews::viewFile(DashboardTab(m_lastLeftTab));
    if (file.isEmpty())
        return;
    const QUrl url(QStringLiteral("qrc:/qt/qml/") + file);
    if (!m_lastLeftPage || m_lastLeftPage->url() != url)
        m_lastLeftPage = std::make_unique<QQmlComponent>(m_engine.data(), url, QQmlComponent::Asynchronous);
}
