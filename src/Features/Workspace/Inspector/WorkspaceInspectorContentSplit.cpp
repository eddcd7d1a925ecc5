/*
 * Splits a pane's size between the list and the detail panel, counting negative widths as zero.
 */
#include "Features/Workspace/Inspector/WorkspaceInspectorContentSplit.h"

#include <algorithm>

WorkspaceInspectorContentSplit WorkspaceInspectorContentSplit::forWidth(double width, double browserWidth,
                                                                      double visualDetailWidth)
{
    const double w = std::max(width, 0.0);
    const double browser = std::max(browserWidth, 0.0);
    if (visualDetailWidth <= 0) {
        const double primary = std::min(w, browser);
        return {primary, primary, 0, 0};
    }
    // For widths 700, 280 and 480 the detail column gets 420, the list 280 and the panel 419.
    const double secondary = std::min(std::max(w - browser, 0.0), visualDetailWidth);
    const double primary = std::max(w - secondary, 0.0);
    return {primary + secondary, primary, secondary, std::max(secondary - 1, 0.0)};
}

double WorkspaceInspectorContentSplit::listHeightUnderPreview(double height)
{
    // A height of 600 gives 204, 300 is raised to 150 and 1000 is cut to 300.
    return std::clamp(0.34 * height, 150.0, 300.0);
}
