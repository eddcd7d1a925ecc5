#pragma once

#include "Features/Agents/Marketplace/DesignSystemIndexEntry.h"
#include "Features/Agents/Marketplace/DesignSystemWorkspaceSelection.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The library of brand design documents shipped in the folder "DesignSystems"
// (one "<id>/DESIGN.md" per brand). It prepares a design agent's workspace
// with an index of the whole library and copies of the documents a task names.
class DesignSystemManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList allBrands READ allBrands NOTIFY indexChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    static constexpr int maxInjectedBrands = 5;

    // The folders that may hold the library, in the order they are tried;
    // asked again at every lookup.
    using RootCandidates = std::function<QStringList()>;

    explicit DesignSystemManager(QObject *parent = nullptr);
    DesignSystemManager(RootCandidates rootCandidates, QObject *parent = nullptr);

    const QList<DesignSystemIndexEntry> &index() const { return m_index; }
    QStringList allBrands() const { return m_allBrands; }
    const QHash<QString, QString> &designSystems() const { return m_designSystems; }
    bool isLoading() const { return m_isLoading; }

    void loadDesignSystems();
    DesignSystemWorkspaceSelection prepareWorkspace(const QString &workspacePath,
                                                    const std::optional<QString> &taskContext);
    // Entries the task text names, best first, not yet cut to the limit.
    QList<DesignSystemIndexEntry> selectBrands(const std::optional<QString> &taskContext) const;

    static QString getBrandDisplayName(const QString &id);
    static QString category(const QString &id);
    static QStringList defaultRootCandidates();

Q_SIGNALS:
    void indexChanged();
    void isLoadingChanged();
    void designSystemsChanged();

private:
    std::optional<QString> designSystemsRootPath() const;
    DesignSystemIndexEntry makeEntry(const QString &id) const;
    void setIndex(QList<DesignSystemIndexEntry> entries);
    void setIsLoading(bool loading);
    void removeLibraryFiles(const QString &workspacePath) const;
    void writeIndexFile(const QString &workspacePath) const;
    void writeSelectionFile(const QString &workspacePath, const QList<DesignSystemIndexEntry> &selected,
                            const std::optional<QString> &taskContext) const;

    RootCandidates m_rootCandidates;
    QList<DesignSystemIndexEntry> m_index;
    QStringList m_allBrands;
    QHash<QString, QString> m_designSystems;
    bool m_isLoading = false;
};
