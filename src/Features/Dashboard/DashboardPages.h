#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ModelsPageViewModel;
class ProviderSettingsForm;
class StatusPageViewModel;
Q_MOC_INCLUDE("Features/Settings/ViewModels/ModelsPageViewModel.h")
Q_MOC_INCLUDE("Features/Settings/ViewModels/ProviderSettingsForm.h")
Q_MOC_INCLUDE("Features/Status/ViewModels/StatusPageViewModel.h")

// The window's pages, one view model each. The app builds them with the
// operations they need from their host; the page area hands each page view
// its own. They outlive the views, so a page's state survives a change of
// language.
class DashboardPages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app's service container")
    Q_PROPERTY(StatusPageViewModel *statusPage READ statusPage CONSTANT)
    // The gateway and providers pages edit this one form.
    Q_PROPERTY(ProviderSettingsForm *settingsForm READ settingsForm CONSTANT)
    Q_PROPERTY(ModelsPageViewModel *modelsPage READ modelsPage CONSTANT)

public:
    struct Pages
    {
        StatusPageViewModel *status = nullptr;
        ProviderSettingsForm *settingsForm = nullptr;
        ModelsPageViewModel *models = nullptr;
    };
    // The pages are built with this holder as their parent.
    using Builder = std::function<Pages(QObject *owner)>;

    explicit DashboardPages(const Builder &build, QObject *parent = nullptr);

    StatusPageViewModel *statusPage() const { return m_pages.status; }
    ProviderSettingsForm *settingsForm() const { return m_pages.settingsForm; }
    ModelsPageViewModel *modelsPage() const { return m_pages.models; }

private:
    Pages m_pages;
};
