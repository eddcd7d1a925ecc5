#pragma once

#include "Features/Help/Models/FAQItem.h"

#include <QList>
#include <QStringView>

#include <optional>

// The help assistant's answers while the gateway is down: the entry of the
// fixed table whose keywords the question contains most often, and the test
// that picks the answer's language.
namespace HelpFAQMatcher {

// The twenty entries, in the order that breaks ties.
const QList<FAQItem> &faqItems();
// Each keyword counts once when the lower-cased question contains it, even
// inside a longer word; the first entry with the highest count wins, none
// when no keyword is found.
std::optional<FAQItem> match(const QString &question);
// Whether the text holds a CJK unified ideograph (the base block or extension A).
bool isChinese(QStringView text);

} // namespace HelpFAQMatcher
