#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// The agents of the sessions summary as a card shows them: in the summary's
// order, or the `limit` agents with the most tokens, most first, agents with
// equal totals keeping the summary's order.
class AgentSessionListProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Order order READ order WRITE setOrder NOTIFY orderChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Order { Summary, MostTokens };
    Q_ENUM(Order)

    explicit AgentSessionListProxyModel(QObject *parent = nullptr);

    Order order() const { return m_order; }
    void setOrder(Order order);
    // Rows kept after ordering; below 0 keeps every row.
    int limit() const { return m_limit; }
    void setLimit(int limit);
    int count() const { return rowCount(); }

Q_SIGNALS:
    void orderChanged();
    void limitChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    qint64 totalTokens(int sourceRow) const;
    // The row's place in the chosen order over the whole source.
    int rankOf(int sourceRow) const;
    void resort();

    Order m_order = Order::Summary;
    int m_limit = -1;
};
