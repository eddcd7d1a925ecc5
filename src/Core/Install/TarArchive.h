#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

// Unpacks gzip-compressed tar archives with the system's tar, refusing
// archives whose members would land outside the target folder.
namespace TarArchive {

inline constexpr std::chrono::minutes extractionTimeout{5};

// The first member with an absolute path or a ".." component, if any.
std::optional<QString> firstUnsafeMember(const QStringList &members);

QCoro::Task<std::expected<QStringList, QString>> listMembers(QString archive);

// Checks the members, then unpacks into `folder`. The error text is
// "Command execution failed: " and tar's error output, or why a member was refused.
QCoro::Task<std::expected<void, QString>> extract(QString archive, QString folder, int stripComponents,
                                                  std::function<void(const QString &)> onOutput = {});

}
