#pragma once

#include <QList>
#include <QString>

// One command the composer offers after "/". Picking it only fills the
// composer or submits its text; routing decides what it does.
struct SlashCommand
{
    QString id;
    QString name;
    QString description; // English, as in the table
    bool hasParam = false;
    QString descriptionKey;

    // The description in the app's language.
    QString localizedDescription() const;

    // Every command, in display order.
    static const QList<SlashCommand> &all();
    // The commands offered for the composer text: none once an argument begins.
    static QList<SlashCommand> filtered(const QString &inputText);
};
