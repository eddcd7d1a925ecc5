#pragma once

#include "Features/Skills/Models/SkillDetailPresentationItem.h"
#include "Features/Skills/Models/SkillDisplayMode.h"
#include "Features/Skills/State/SkillPageContent.h"
#include "Features/Skills/State/SkillTextIndex.h"
#include "Features/Skills/ViewModels/SkillsViewModelOperations.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SkillContentListModel;
class SkillDetailCardViewModel;
class SkillsViewModel;
Q_MOC_INCLUDE("Features/Skills/ViewModels/SkillContentListModel.h")
Q_MOC_INCLUDE("Features/Skills/ViewModels/SkillDetailCardViewModel.h")
Q_MOC_INCLUDE("Features/Skills/ViewModels/SkillsViewModel.h")

// The skills page: its own skills view model, the search text and mode, the
// two cards it lays over itself, and what the page shows, computed again
// whenever the lists, the search, the mode or the language change. Leaving
// the page starts it afresh with a new view model; one whose work still runs
// is kept until that work ends.
class SkillsPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(SkillsViewModel *model READ model NOTIFY modelChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(SkillDisplayModeType::Value displayMode READ displayMode WRITE setDisplayMode NOTIFY displayModeChanged)
    Q_PROPERTY(bool showManualInstallSheet READ showManualInstallSheet NOTIFY showManualInstallSheetChanged)
    Q_PROPERTY(SkillDetailCardViewModel *detailCard READ detailCard CONSTANT)
    Q_PROPERTY(SkillContentListModel *content READ content CONSTANT)
    Q_PROPERTY(SkillPageContentType::State contentState READ contentState NOTIFY contentChanged)
    // The loading text or the empty state's title.
    Q_PROPERTY(QString contentStateText READ contentStateText NOTIFY contentChanged)
    Q_PROPERTY(QString contentStateSymbol READ contentStateSymbol NOTIFY contentChanged)
    Q_PROPERTY(QString contentStateDetail READ contentStateDetail NOTIFY contentChanged)
    // Empty while neither list has entries.
    Q_PROPERTY(QString installedCountText READ installedCountText NOTIFY contentChanged)

public:
    explicit SkillsPageViewModel(SkillsViewModelOperations operations, QObject *parent = nullptr);

    SkillsViewModel *model() const { return m_model; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    SkillDisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(SkillDisplayMode mode);
    bool showManualInstallSheet() const { return m_showManualInstallSheet; }
    SkillDetailCardViewModel *detailCard() const { return m_detailCard; }
    SkillContentListModel *content() const { return m_content; }
    SkillPageContent::State contentState() const { return m_contentState; }
    QString contentStateText() const { return m_contentStateText; }
    QString contentStateSymbol() const { return m_contentStateSymbol; }
    QString contentStateDetail() const { return m_contentStateDetail; }
    QString installedCountText() const { return m_installedCountText; }

    // Loads the catalog (synced only when there is none) and the installed skills.
    Q_INVOKABLE void pageShown();
    // Syncs the catalog from its repository, then reloads.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void installCatalogSkill(const QString &rowKey);
    Q_INVOKABLE void presentSkillDetail(const QString &rowKey);
    Q_INVOKABLE void dismissSkillCatalogDetail();
    Q_INVOKABLE void openManualInstallSheet();
    Q_INVOKABLE void cancelManualInstallSheet();
    // A click beside the sheet closes it only while no repository install runs.
    Q_INVOKABLE void dismissManualInstallSheetByBackdrop();
    // Closes the sheet once the install succeeded; a failure leaves it open.
    Q_INVOKABLE void installManualSkill(const QString &repository);

    // The page as when first shown: a new view model, Recommend, no search, nothing open.
    void startAfresh();

Q_SIGNALS:
    void modelChanged();
    void searchTextChanged();
    void displayModeChanged();
    void showManualInstallSheetChanged();
    void contentChanged();

private:
    SkillsViewModel *makeModel();
    void retire(SkillsViewModel *model);
    QCoro::Task<> runManualInstall(QString repository);
    void setShowManualInstallSheet(bool shown);
    void recompute();
    void refreshDetailCard();
    void setSelectedSkillDetailItem(const std::optional<SkillDetailPresentationItem> &item);

    SkillsViewModelOperations m_operations;
    SkillsViewModel *m_model = nullptr;
    SkillContentListModel *m_content = nullptr;
    SkillDetailCardViewModel *m_detailCard = nullptr;
    QString m_searchText;
    SkillDisplayMode m_displayMode = SkillDisplayMode::Recommend;
    bool m_showManualInstallSheet = false;
    std::optional<SkillDetailPresentationItem> m_selectedSkillDetailItem;
    SkillTextIndex m_textIndex;
    SkillPageContent::State m_contentState = SkillPageContent::State::List;
    QString m_contentStateText;
    QString m_contentStateSymbol;
    QString m_contentStateDetail;
    QString m_installedCountText;
};
