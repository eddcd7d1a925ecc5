#pragma once

#include "Features/CatalogKit/ViewModels/CatalogPageViewModel.h"
#include "Features/Skills/Models/SkillDetailPresentationItem.h"
#include "Features/Skills/State/SkillCatalogKind.h"
#include "Features/Skills/ViewModels/SkillContentListModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SkillDetailCardViewModel;
class SkillsViewModel;
Q_MOC_INCLUDE("Features/Skills/ViewModels/SkillDetailCardViewModel.h")
Q_MOC_INCLUDE("Features/Skills/ViewModels/SkillsViewModel.h")

// The skills page: what it shows of the window's skills view model (which
// the composer's skill list shares) and the two cards it lays over itself.
class SkillsPageViewModel : public CatalogPageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(SkillsViewModel *model READ model CONSTANT)
    Q_PROPERTY(bool showManualInstallSheet READ showManualInstallSheet NOTIFY showManualInstallSheetChanged)
    Q_PROPERTY(SkillDetailCardViewModel *detailCard READ detailCard CONSTANT)

public:
    // The model outlives the page.
    explicit SkillsPageViewModel(SkillsViewModel *model, QObject *parent = nullptr);

    SkillsViewModel *model() const { return m_model; }
    bool showManualInstallSheet() const { return m_showManualInstallSheet; }
    SkillDetailCardViewModel *detailCard() const { return m_detailCard; }
    SkillContentListModel *rows() const { return m_rows; }

    void installCatalogItem(const QString &rowKey) override;
    void presentDetail(const QString &rowKey) override;
    void dismissDetail() override;
    Q_INVOKABLE void openManualInstallSheet();
    Q_INVOKABLE void cancelManualInstallSheet();
    // A click beside the sheet closes it only while no repository install runs.
    Q_INVOKABLE void dismissManualInstallSheetByBackdrop();
    // Closes the sheet once the install succeeded; a failure leaves it open.
    Q_INVOKABLE void installManualSkill(const QString &repository);

    void load(bool syncCatalog) override;
    // Also with no sheet open, and the catalog read again on the next showing.
    void startAfresh() override;

Q_SIGNALS:
    void showManualInstallSheetChanged();

private:
    QCoro::Task<> runManualInstall(QString repository);
    void setShowManualInstallSheet(bool shown);
    void recompute() override;
    void refreshDetailCard();
    void setSelectedSkillDetailItem(const std::optional<SkillDetailPresentationItem> &item);

    QPointer<SkillsViewModel> m_model;
    SkillContentListModel *m_rows = nullptr;
    SkillDetailCardViewModel *m_detailCard = nullptr;
    bool m_showManualInstallSheet = false;
    std::optional<SkillDetailPresentationItem> m_selectedSkillDetailItem;
    SkillTextIndex m_textIndex;
};
