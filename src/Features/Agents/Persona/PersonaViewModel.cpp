#include "Features/Agents/Persona/PersonaViewModel.h"

#include <QStringList>

namespace {

QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

PersonaViewModel::ParsedIdentity PersonaViewModel::parseIdentity(const QString &content)
{
    struct Field
    {
        QLatin1String marker;
        QString ParsedIdentity::*member;
    };
    static const Field fields[] = {
        {QLatin1String("- **Name:**"), &ParsedIdentity::name},
        {QLatin1String("- **Creature:**"), &ParsedIdentity::creature},
        {QLatin1String("- **Vibe:**"), &ParsedIdentity::vibe},
        {QLatin1String("- **Division:**"), &ParsedIdentity::division},
    };

    ParsedIdentity identity;
    const QStringList lines = QString(content).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString &rawLine : lines) {
        const QString line = trimmedSpacesAndTabs(rawLine);
        for (const Field &field : fields) {
            if (line.startsWith(field.marker)) {
                identity.*field.member = trimmedSpacesAndTabs(QString(line).remove(field.marker));
                break;
            }
        }
    }
    return identity;
}
