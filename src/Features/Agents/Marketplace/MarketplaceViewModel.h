#pragma once

#include "Features/Agents/Marketplace/MarketplaceAgentListModel.h"
#include "Features/Agents/Marketplace/MarketplaceDetailViewModel.h"
#include "Features/Agents/Marketplace/MarketplaceDivisionListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class DesignSystemManager;
class MarketplaceCatalog;
class OrvaneService;

// The catalogue page and its detail overlay: the search text, the open entry,
// whether an installation runs, and the counter that makes the cards repeat
// their installed test after one.
class MarketplaceViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")
    Q_PROPERTY(MarketplaceAgentListModel *agents READ agents CONSTANT)
    Q_PROPERTY(MarketplaceDivisionListModel *sections READ sections CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(MarketplaceDetailViewModel *detail READ detail NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedAgentId READ selectedAgentId NOTIFY selectionChanged)
    Q_PROPERTY(bool isRecruiting READ isRecruiting NOTIFY isRecruitingChanged)
    Q_PROPERTY(int installRefreshID READ installRefreshID NOTIFY installRefreshIDChanged)

public:
    // Called after every installation so the app's agent lists follow.
    using AgentsChanged = std::function<void()>;
    // Hands out the catalogue, which it may read only then.
    using CatalogSource = std::function<const MarketplaceCatalog &()>;

    // The catalogue is asked for when the page first needs it, so a window
    // that never shows the page never reads it.
    MarketplaceViewModel(OrvaneService *orvaneService, CatalogSource catalog, AgentsChanged agentsChanged,
                         QObject *parent = nullptr);
    MarketplaceViewModel(OrvaneService *orvaneService, const MarketplaceCatalog &catalog, AgentsChanged agentsChanged,
                         QObject *parent = nullptr);
    ~MarketplaceViewModel() override;

    MarketplaceAgentListModel *agents();
    MarketplaceDivisionListModel *sections();
    QString searchText() const { return m_sections ? m_sections->searchText() : QString(); }
    void setSearchText(const QString &text);
    MarketplaceDetailViewModel *detail() const { return m_detail; }
    QString selectedAgentId() const { return m_detail ? m_detail->agentId() : QString(); }
    bool isRecruiting() const { return m_isRecruiting; }
    int installRefreshID() const { return m_installRefreshID; }

    // Opens an entry's detail page, unless an installation is running.
    Q_INVOKABLE void presentDetail(const QString &agentId);
    // Closes it, unless an installation is running.
    Q_INVOKABLE void closeDetail();
    Q_INVOKABLE bool isInstalled(const QString &agentId) const;

    // Made on first use: only the design agent's installation needs it.
    DesignSystemManager *designLibrary();

Q_SIGNALS:
    void searchTextChanged();
    void selectionChanged();
    void isRecruitingChanged();
    void installRefreshIDChanged();

private:
    void setIsRecruiting(bool recruiting);
    void replaceDetail(MarketplaceDetailViewModel *detail);
    void finishInstallation();

    QPointer<OrvaneService> m_orvaneService;
    CatalogSource m_catalog;
    AgentsChanged m_agentsChanged;
    // Made on first use, from the catalogue.
    MarketplaceAgentListModel *m_agents = nullptr;
    MarketplaceDivisionListModel *m_sections = nullptr;
    MarketplaceDetailViewModel *m_detail = nullptr;
    DesignSystemManager *m_designLibrary = nullptr;
    bool m_isRecruiting = false;
    int m_installRefreshID = 0;
};
