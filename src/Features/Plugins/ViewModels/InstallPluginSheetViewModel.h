#pragma once

#include "Features/Plugins/Models/InstallMethod.h"
#include "Features/Plugins/Models/PluginInfo.h"
#include "Features/Plugins/Models/PluginPreset.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class PluginListViewModel;

// One showing of the install sheet: the method, the preset and the three
// fields, and the install it hands to the page's plugin list. It reports
// finished() when that install ends, whatever its outcome; the list tells
// the user how it went.
class InstallPluginSheetViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the plugins page for each showing of its sheet")
    Q_PROPERTY(InstallMethodType::Value installMethod READ installMethod WRITE setInstallMethod NOTIFY changed)
    Q_PROPERTY(PluginPresetType::Value selectedPreset READ selectedPreset WRITE setSelectedPreset NOTIFY changed)
    Q_PROPERTY(QString packageName READ packageName WRITE setPackageName NOTIFY changed)
    Q_PROPERTY(QString filePath READ filePath NOTIFY changed)
    Q_PROPERTY(QString linkSpec READ linkSpec WRITE setLinkSpec NOTIFY changed)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY changed)
    Q_PROPERTY(bool isPackageFieldEnabled READ isPackageFieldEnabled NOTIFY changed)
    Q_PROPERTY(bool isPresetAlreadyInstalled READ isPresetAlreadyInstalled NOTIFY changed)
    Q_PROPERTY(QString presetWarningText READ presetWarningText NOTIFY changed)
    Q_PROPERTY(bool canInstall READ canInstall NOTIFY changed)

public:
    explicit InstallPluginSheetViewModel(PluginListViewModel *model, QObject *parent = nullptr);

    InstallMethod installMethod() const { return m_installMethod; }
    void setInstallMethod(InstallMethod method);
    PluginPreset selectedPreset() const { return m_selectedPreset; }
    // A channel preset fills the package field; the custom choice leaves it.
    void setSelectedPreset(PluginPreset preset);
    QString packageName() const { return m_packageName; }
    void setPackageName(const QString &name);
    QString filePath() const { return m_filePath; }
    QString linkSpec() const { return m_linkSpec; }
    void setLinkSpec(const QString &spec);
    bool isInstalling() const { return m_isInstalling; }
    bool isPackageFieldEnabled() const { return m_selectedPreset != PluginPreset::Weixin; }

    // The chosen method's field, trimmed.
    QString currentSpec() const;
    bool isPresetAlreadyInstalled() const;
    QString presetWarningText() const;
    bool canInstall() const;

    static bool isPresetAlreadyInstalled(InstallMethod method, PluginPreset preset, const QList<PluginInfo> &plugins);
    static bool canInstall(bool presetAlreadyInstalled, const QString &currentSpec, bool isInstalling,
                           bool isPerformingAction);

    // The file the open panel returned.
    Q_INVOKABLE void chooseFile(const QUrl &file);
    Q_INVOKABLE void performInstall();

Q_SIGNALS:
    void changed();
    void finished();

private:
    QCoro::Task<> install();
    template <typename Value>
    void assign(Value &field, const Value &value);

    QPointer<PluginListViewModel> m_model;
    InstallMethod m_installMethod = InstallMethod::Npm;
    PluginPreset m_selectedPreset = PluginPreset::Custom;
    QString m_packageName;
    QString m_filePath;
    QString m_linkSpec;
    bool m_isInstalling = false;
};
