#include "ShellLaunchPlan.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <locale.h>

namespace {

const QString kPreferredShell = QStringLiteral("/bin/zsh");
// Debian ships without zsh; bash is always there.
const QString kFallbackShell = QStringLiteral("/bin/bash");

bool namesUtf8(const QString &locale)
{
    static const QRegularExpression utf8(QStringLiteral(R"(\.utf-?8(@|$))"), QRegularExpression::CaseInsensitiveOption);
    return utf8.match(locale).hasMatch();
}

// The locale the shell's programs read characters by, as the C library
// picks it.
QString characterLocale(const QProcessEnvironment &environment)
{
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QString value = environment.value(QLatin1String(name));
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

// The user's language in UTF-8 first, then the neutral UTF-8 locales.
QString utf8Locale(const QString &locale, const ShellLaunchPlan::LocaleCheck &isInstalled)
{
    static const QRegularExpression languageAndTerritory(QStringLiteral("^[A-Za-z]{2,3}(_[A-Za-z0-9]+)?"));
    QStringList candidates;
    if (const QString language = languageAndTerritory.match(locale).captured(); !language.isEmpty())
        candidates << language + QStringLiteral(".UTF-8");
    candidates << QStringLiteral("C.UTF-8") << QStringLiteral("en_US.UTF-8");
    for (const QString &candidate : std::as_const(candidates)) {
        if (isInstalled(candidate))
            return candidate;
    }
    return {};
}

// LC_ALL overrides every other; with no locale at all, LANG gives the
// default; else only the character locale is changed.
QString replacedVariable(const QProcessEnvironment &locale)
{
    if (!locale.value(QStringLiteral("LC_ALL")).isEmpty())
        return QStringLiteral("LC_ALL");
    if (locale.value(QStringLiteral("LANG")).isEmpty() && locale.value(QStringLiteral("LC_CTYPE")).isEmpty())
        return QStringLiteral("LANG");
    return QStringLiteral("LC_CTYPE");
}

bool isLocaleVariable(const QString &name)
{
    return name == u"LANG" || name == u"LANGUAGE" || name.startsWith(QLatin1String("LC_"));
}

} // namespace

ShellLaunchPlan ShellLaunchPlan::make(const QProcessEnvironment &appEnvironment, const QString &workspacePath,
                                      const QString &homePath)
{
    return {chooseShell(appEnvironment), chooseWorkingDirectory(workspacePath, homePath),
            terminalEnvironment(appEnvironment)};
}

QString ShellLaunchPlan::chooseShell(const QProcessEnvironment &appEnvironment)
{
    const QString shell = appEnvironment.value(QStringLiteral("SHELL"));
    if (!shell.isEmpty())
        return shell;
    return QFileInfo(kPreferredShell).isExecutable() ? kPreferredShell : kFallbackShell;
}

QString ShellLaunchPlan::chooseWorkingDirectory(const QString &workspacePath, const QString &homePath)
{
    if (!workspacePath.isEmpty() && QFileInfo(workspacePath).isDir())
        return workspacePath;
    return homePath;
}

bool ShellLaunchPlan::isInstalledLocale(const QString &name)
{
    const locale_t found = newlocale(LC_CTYPE_MASK, name.toLocal8Bit().constData(), locale_t(nullptr));
    if (found == locale_t(nullptr))
        return false;
    freelocale(found);
    return true;
}

// PATH is left out on purpose: the shell builds its own from its start files.
// The user's own locale goes through; where it does not read UTF-8, or the
// machine lacks it, a UTF-8 one the machine has takes its place.
QStringList ShellLaunchPlan::terminalEnvironment(const QProcessEnvironment &appEnvironment,
                                                 const LocaleCheck &isInstalled)
{
    QStringList environment{QStringLiteral("TERM=xterm-256color"), QStringLiteral("COLORTERM=truecolor")};
    for (const char *name : {"LOGNAME", "USER", "DISPLAY", "HOME"}) {
        const QString key = QLatin1String(name);
        if (appEnvironment.contains(key))
            environment << key + QLatin1Char('=') + appEnvironment.value(key);
    }
    QProcessEnvironment locale;
    const QStringList names = appEnvironment.keys();
    for (const QString &name : names) {
        if (isLocaleVariable(name))
            locale.insert(name, appEnvironment.value(name));
    }
    const QString current = characterLocale(locale);
    if (!namesUtf8(current) || !isInstalled(current)) {
        if (const QString replacement = utf8Locale(current, isInstalled); !replacement.isEmpty()) {
            locale.insert(replacedVariable(locale), replacement);
        }
    }
    QStringList keys = locale.keys();
    keys.sort();
    for (const QString &key : std::as_const(keys))
        environment << key + QLatin1Char('=') + locale.value(key);
    return environment;
}
