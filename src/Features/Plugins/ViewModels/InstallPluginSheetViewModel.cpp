/*
 * Holds the state of the install sheet: the method, the preset and a separate entry for each
 * method, so switching methods loses no input. From these and the plugin list it derives the spec,
 * the check for an installed preset and whether an install may start. Every change is announced by
 * the one signal changed(). performInstall() tests canInstall() and starts the coroutine
 * install(), which hands the work to the list's view model and ends with finished().
 */
#include "Features/Plugins/ViewModels/InstallPluginSheetViewModel.h"

#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Localization/I18n.h"

#include <algorithm>

InstallPluginSheetViewModel::InstallPluginSheetViewModel(PluginListViewModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    // The preset check and canInstall() read the list's state, so its changes must be passed on as
    // changes of the sheet.
    connect(model, &PluginListViewModel::pluginsChanged, this, &InstallPluginSheetViewModel::changed);
    connect(model, &PluginListViewModel::isPerformingActionChanged, this, &InstallPluginSheetViewModel::changed);
}

template <typename Value>
void InstallPluginSheetViewModel::assign(Value &field, const Value &value)
{
    // Setting an equal value emits nothing, so a binding that writes back the same value does not
    // start another round.
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void InstallPluginSheetViewModel::setInstallMethod(InstallMethod method)
{
    assign(m_installMethod, method);
}

void InstallPluginSheetViewModel::setSelectedPreset(PluginPreset preset)
{
    if (m_selectedPreset == preset)
        return;
    m_selectedPreset = preset;
    // A preset without a package spec leaves the typed name alone. Both fields are set before the
    // one signal, so listeners do not see the new preset with the old name.
    if (const std::optional<QString> spec = pluginPresetPackageSpec(preset))
        m_packageName = *spec;
    Q_EMIT changed();
}

void InstallPluginSheetViewModel::setPackageName(const QString &name)
{
    assign(m_packageName, name);
}

void InstallPluginSheetViewModel::setLinkSpec(const QString &spec)
{
    assign(m_linkSpec, spec);
}

void InstallPluginSheetViewModel::chooseFile(const QUrl &file)
{
    // Any other URL is ignored and the earlier path stays.
    if (file.isLocalFile())
        assign(m_filePath, file.toLocalFile());
}

QString InstallPluginSheetViewModel::currentSpec() const
{
    switch (m_installMethod) {
    case InstallMethod::Npm:
        return m_packageName.trimmed();
    case InstallMethod::File:
        return m_filePath.trimmed();
    case InstallMethod::Link:
        // Link leaves the switch for the return below it, so the function also returns a value
        // after the switch.
        break;
    }
    return m_linkSpec.trimmed();
}

bool InstallPluginSheetViewModel::isPresetAlreadyInstalled(InstallMethod method, PluginPreset preset,
                                                           const QList<PluginInfo> &plugins)
{
    // Presets count only for npm; a file or link is not held back by one.
    if (method != InstallMethod::Npm)
        return false;
    const QStringList keywords = pluginPresetKeywords(preset);
    const auto mentionsPreset = [&keywords](const QString &text) {
        // Only the text is lowered, so the keywords must be in lower case already. A match
        // anywhere counts: the keyword "foo" finds "My-Foo-Plugin".
        const QString lowered = text.toLower();
        return std::any_of(keywords.cbegin(), keywords.cend(),
                           [&lowered](const QString &keyword) { return lowered.contains(keyword); });
    };
    return std::any_of(plugins.cbegin(), plugins.cend(), [&](const PluginInfo &plugin) {
        return mentionsPreset(plugin.pluginId) || mentionsPreset(plugin.channel);
    });
}

bool InstallPluginSheetViewModel::isPresetAlreadyInstalled() const
{
    return m_model && isPresetAlreadyInstalled(m_installMethod, m_selectedPreset, m_model->plugins());
}

QString InstallPluginSheetViewModel::presetWarningText() const
{
    return I18n::format(QStringLiteral("plugins.install.presetAlreadyInstalled"), std::nullopt,
                        {pluginPresetTitle(m_selectedPreset)});
}

bool InstallPluginSheetViewModel::canInstall(bool presetAlreadyInstalled, const QString &currentSpec, bool isInstalling,
                                             bool isPerformingAction)
{
    return !presetAlreadyInstalled && !currentSpec.isEmpty() && !isInstalling && !isPerformingAction;
}

bool InstallPluginSheetViewModel::canInstall() const
{
    // Without a model the answer is no. install() relies on this, as it uses the model without
    // testing it.
    return m_model && canInstall(isPresetAlreadyInstalled(), currentSpec(), m_isInstalling, m_model->isPerformingAction());
}

void InstallPluginSheetViewModel::performInstall()
{
    if (canInstall())
        install();
}

QCoro::Task<> InstallPluginSheetViewModel::install()
{
    // The sheet may be deleted while the install is awaited, so this guarded pointer is tested
    // before any member is touched again.
    QPointer<InstallPluginSheetViewModel> self(this);
    QPointer<PluginListViewModel> model = m_model;
    // The spec and the choice of installer are read before waiting, so later edits in the sheet do
    // not affect the running install.
    const QString spec = currentSpec();
    const bool usesWeixinInstaller = m_installMethod == InstallMethod::Npm && m_selectedPreset == PluginPreset::Weixin;
    // Set before the first wait, so that canInstall() refuses a second start in the meantime.
    assign(m_isInstalling, true);
    if (usesWeixinInstaller)
        co_await model->installWeixinPlugin();
    else
        co_await model->installPluginAndReturnSuccess(spec, false);
    if (!self)
        co_return;
    assign(m_isInstalling, false);
    // The outcome of the install is not looked at here: finished() means that the attempt has
    // ended, not that it succeeded.
    Q_EMIT finished();
}
