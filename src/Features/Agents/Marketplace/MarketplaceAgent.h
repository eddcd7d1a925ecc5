#pragma once

#include "Localization/I18nAgentDisplay.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

// The texts of one catalogue entry in one language.
using MarketplaceAgentDisplay = I18nAgentDisplay;

// One agent of the built-in agent catalogue; two entries are the same entry
// when their ids are equal.
struct MarketplaceAgent
{
    QString id;
    QString name;
    QString emoji;
    QString division;
    QString description;
    QString vibe;
    QString color;
    QString content;
    std::optional<QString> specialty;
    std::optional<QString> whenToUse;

    // An object without one of the eight required texts is refused whole.
    static std::expected<MarketplaceAgent, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    MarketplaceAgentDisplay display(const QString &localeId) const;

    bool operator==(const MarketplaceAgent &other) const { return id == other.id; }
};

inline size_t qHash(const MarketplaceAgent &agent, size_t seed = 0)
{
    return qHash(agent.id, seed);
}
