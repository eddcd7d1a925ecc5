#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// `I18n` for views: I18n.t("key"), I18n.t("key", "Fallback"),
// I18n.format("key", "Fallback %@", [argument]),
// I18n.formatCount("key", "Fallback %lld", count).
class I18nQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(I18n)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString t(const QString &key, const QJSValue &fallback = QJSValue()) const;
    Q_INVOKABLE QString format(const QString &key, const QJSValue &fallback = QJSValue(),
                               const QVariantList &arguments = {}) const;
    // I18n.formatCount("key", undefined, count): singular and plural forms.
    Q_INVOKABLE QString formatCount(const QString &key, const QJSValue &fallback, qint64 count,
                                    const QVariantList &arguments = {}) const;
};
