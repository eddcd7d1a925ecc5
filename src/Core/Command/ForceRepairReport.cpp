/*
 * Turns the recorded repair steps into keys or display lines, using one translator shared by all
 * reports.
 */
#include "ForceRepairReport.h"

namespace {

ForceRepairReport::Translator &translator()
{
    static ForceRepairReport::Translator value;
    return value;
}

} // namespace

void ForceRepairReport::setTranslator(Translator value)
{
    translator() = std::move(value);
}

QStringList ForceRepairReport::keys() const
{
    QStringList keys;
    for (const Step &step : entries)
        keys.append(step.key);
    return keys;
}

QStringList ForceRepairReport::steps() const
{
    QStringList lines;
    for (const Step &step : entries) {
        // Without a translator, key "a.b" with arguments "x" and "y" gives "a.b x y"; trimming
        // drops the blank left when there are no arguments.
        if (translator())
            lines.append(translator()(step.key, step.arguments));
        else
            lines.append(QStringList{step.key, step.arguments.join(QLatin1Char(' '))}.join(QLatin1Char(' ')).trimmed());
    }
    return lines;
}
