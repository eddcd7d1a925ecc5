#pragma once

#include <QString>
#include <QStringList>

// One frequent question the help assistant answers without its agent.
struct FAQItem
{
    // Lower-case words (and one symbol) looked for inside the lower-cased question.
    QStringList keywords;
    // The question in Chinese; the matcher does not read it.
    QString question;
    QString answerZh;
    QString answerEn;
};
