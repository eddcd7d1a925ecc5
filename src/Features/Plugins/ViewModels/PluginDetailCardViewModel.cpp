/*
 * Keeps what the open card shows: an item, its installed record and a guarded pointer to the
 * plugin list. show() replaces all three and emits changed(), after which the getters work out
 * their answers from them on each read. The actions pass the stored records to the list and do
 * nothing when the record or the list is absent.
 */
#include "Features/Plugins/ViewModels/PluginDetailCardViewModel.h"

#include "Features/Plugins/Models/PluginDetailDocumentation.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Localization/I18n.h"

PluginDetailCardViewModel::PluginDetailCardViewModel(QObject *parent)
    : CatalogDetailCardViewModel(parent)
{
}

void PluginDetailCardViewModel::show(const std::optional<PluginDetailPresentationItem> &item,
                                     const std::optional<PluginInfo> &installedPlugin, PluginListViewModel *model)
{
    m_item = item;
    // Without an item the installed record is dropped too, so a closed card is neither enabled nor
    // global and its installed-plugin actions do nothing.
    m_installedPlugin = item ? installedPlugin : std::nullopt;
    m_model = model;
    // The fields are set before this call, so documentation() and kindChips() already answer for
    // the new item if the base asks for them here.
    showFace(item, m_installedPlugin.has_value());
    Q_EMIT changed();
}

QString PluginDetailCardViewModel::documentation() const
{
    return m_item ? pluginDetailDocumentation(m_item->documentationMarkdown, m_item->description) : QString();
}

QStringList PluginDetailCardViewModel::kindChips() const
{
    // A disabled plugin with catalog version 1.2.0 gets the disabled chip, then "v1.2.0"; one that
    // is not installed gets just the version.
    QStringList chips;
    if (m_installedPlugin)
        chips.append(I18n::t(m_installedPlugin->enabled ? QStringLiteral("catalog.status.loaded")
                                                        : QStringLiteral("catalog.status.disabled")));
    if (m_item->catalogItem && !m_item->catalogItem->version.isEmpty())
        chips.append(QStringLiteral("v") + m_item->catalogItem->version);
    return chips;
}

bool PluginDetailCardViewModel::isInstallable() const
{
    // A catalog entry alone can say no; without one the answer is yes.
    return !m_item || !m_item->catalogItem || m_item->catalogItem->isOrvaneInstallable;
}

bool PluginDetailCardViewModel::isInstalling() const
{
    // While no catalog install runs the list's name is an empty optional, which equals no string,
    // so this is false.
    return m_item && m_item->catalogItem && m_model && m_model->installingCatalogPluginName() == m_item->catalogItem->name;
}

bool PluginDetailCardViewModel::isPerformingAction() const
{
    return m_model && m_model->isPerformingAction();
}

bool PluginDetailCardViewModel::canDismissByBackdrop() const
{
    // Both checks are needed: a catalog install sets its name without raising the action mark.
    return !m_model || (!m_model->installingCatalogPluginName() && !m_model->isPerformingAction());
}

QString PluginDetailCardViewModel::uninstallMessage() const
{
    const QString name = m_installedPlugin ? m_installedPlugin->channel : displayName();
    return I18n::format(QStringLiteral("plugins.alert.uninstallMessage"), std::nullopt, {name});
}

void PluginDetailCardViewModel::install()
{
    // The task is dropped but runs on, holding its own copy of the item, so a later show() cannot
    // change what is installed.
    if (m_item && m_item->catalogItem && m_model)
        m_model->installCatalogPlugin(*m_item->catalogItem);
}

void PluginDetailCardViewModel::enable()
{
    if (m_installedPlugin && m_model)
        m_model->enablePlugin(*m_installedPlugin);
}

void PluginDetailCardViewModel::disable()
{
    if (m_installedPlugin && m_model)
        m_model->disablePlugin(*m_installedPlugin);
}

void PluginDetailCardViewModel::update()
{
    if (m_installedPlugin && m_model)
        m_model->updatePlugin(*m_installedPlugin);
}

void PluginDetailCardViewModel::uninstall()
{
    if (m_installedPlugin && m_model)
        m_model->uninstallPlugin(*m_installedPlugin);
}
