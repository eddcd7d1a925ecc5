#pragma once

#include "Features/CatalogKit/State/CatalogContentPass.h"
#include "Features/Skills/State/SkillCatalogKind.h"
#include "Features/Skills/State/SkillPageContent.h"

// The skills page's derived values, computed from the view model's lists, the
// search text and the mode on every pass. Only the skills' texts are kept
// between passes, in the index the caller holds, while the lists and the
// language stay the same.
class SkillContentBuilder
{
public:
    using Input = CatalogContentInput<SkillCatalogKind>;

    // The filters and the section of the input's mode, in the current
    // language; brings the index up to the input's lists first.
    static SkillPageContent build(const Input &input, SkillTextIndex &index);
};
