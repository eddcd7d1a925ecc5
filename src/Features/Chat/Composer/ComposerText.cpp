/*
 * Trims composer text and shortens model ids for the other composer rules.
 */
#include "Features/Chat/Composer/ComposerText.h"

namespace {

bool isSpaceOrTab(QChar ch)
{
    // A line feed is a control character, not a space separator, so it survives.
    return ch == u'\t' || ch.category() == QChar::Separator_Space;
}

} // namespace

namespace ComposerText {

QString trimSpacesAndTabs(const QString &text)
{
    // Both ends move inwards before one copy is made; an all-blank text ends with begin equal to
    // end and gives an empty text.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString shortModelName(const QString &modelId)
{
    const qsizetype slash = modelId.lastIndexOf(u'/');
    return slash < 0 ? modelId : modelId.mid(slash + 1);
}

} // namespace ComposerText
