#pragma once

#include "Features/Agents/Core/TextBinding.h"
#include "Features/Agents/SubAgents/SubAgentInfo.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

// The editors of one agent's workspace files, in their fixed order: IDENTITY.md,
// SOUL.md and MEMORY.md always, the five optional files while either of their
// texts is not empty. Edits and saves go to the record's owner.
class AgentWorkspaceFilesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the owner of an agent record")
    Q_PROPERTY(int optionalCount READ optionalCount NOTIFY optionalCountChanged)

public:
    enum Role { FileNameRole = Qt::UserRole + 1, IconRole, ContentRole, IsDirtyRole, IsOptionalRole };

    // How the owner lends its record: none while no record is loaded.
    struct Source
    {
        std::function<const SubAgentInfo *()> record;
        std::function<TextBinding(const SubAgentInfo::WorkspaceFile &)> binding;
        // False when the file could not be written; it then stays unsaved.
        std::function<bool(const SubAgentInfo::WorkspaceFile &)> save;
    };

    explicit AgentWorkspaceFilesModel(Source source, QObject *parent = nullptr);

    // Follows the record after its owner changed it.
    void refresh();

    Q_INVOKABLE void setContent(const QString &fileName, const QString &text);
    Q_INVOKABLE bool save(const QString &fileName);
    int optionalCount() const;

    static QString iconName(QStringView fileName);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void optionalCountChanged();

private:
    struct Row
    {
        std::size_t file; // index into SubAgentInfo::workspaceFiles()
        QString content;
        bool isDirty;
    };
    Row rowFor(std::size_t file) const;
    bool isShown(std::size_t file) const;
    const SubAgentInfo::WorkspaceFile *fileNamed(const QString &fileName) const;

    Source m_source;
    std::vector<Row> m_rows;
};
