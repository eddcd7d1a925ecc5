#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The gateway log lines as rows. A row is its position in the list: a new
// set of lines changes the rows whose text differs and adds or drops rows at
// the end.
class GatewayLogListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList lines READ lines WRITE setLines NOTIFY linesChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, LevelRole };
    Q_ENUM(Role)

    explicit GatewayLogListModel(QObject *parent = nullptr);

    const QStringList &lines() const { return m_lines; }
    void setLines(const QStringList &lines);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void linesChanged();

private:
    QStringList m_lines;
};
