#pragma once

#include <QString>

// A provider's display title: its host's first meaningful label as a word
// ("https://api.example.com" gives "Example"), else its key as words
// ("my-local" gives "My Local"), else `fallback`.
QString providerTitle(const QString &baseUrl, const QString &key, const QString &fallback);
