#pragma once

#include "Core/Command/ShellResult.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"

#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// A plugins page over a catalog written into the test home (two recommended
// plugins, one built-in, one the core cannot install) and a stand-in core: it
// lists the plugins of `listing`, records every line, and holds every line
// containing `holdPattern` (installs by default), and every listing while
// `holdsListing` is set, until finishHeld().
class PluginsPageFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PluginsPageViewModel *page READ page CONSTANT)
    Q_PROPERTY(QString listing MEMBER m_listing)
    Q_PROPERTY(bool holdsListing MEMBER m_holdsListing)
    Q_PROPERTY(QString holdPattern MEMBER m_holdPattern)
    Q_PROPERTY(QStringList lines READ lines NOTIFY changed)
    Q_PROPERTY(int heldCount READ heldCount NOTIFY changed)

public:
    explicit PluginsPageFixture(QObject *parent = nullptr);

    PluginsPageViewModel *page() const { return m_page; }
    int heldCount() const { return int(m_held.size()); }
    QStringList lines() const { return m_lines; }
    Q_INVOKABLE void finishHeld();
    // Lists the installed plugins again, as the page's actions do after they run.
    Q_INVOKABLE void reloadPlugins();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<ShellResult> run(QString line, double timeout);
    ShellResult answer(const QString &line) const;

    QString m_listing;
    bool m_holdsListing = false;
    QString m_holdPattern = QStringLiteral("plugins install");
    QStringList m_lines;
    QList<std::pair<QString, std::shared_ptr<QPromise<ShellResult>>>> m_held;
    PluginsPageViewModel *m_page;
};
