#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The design tokens every view sizes itself with: spacing, corner radii, type
// sizes, icon sizes and animation durations. Views never use literals for these.
class Units : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(int spacingXXS MEMBER spacingXXS CONSTANT)
    Q_PROPERTY(int spacingXS MEMBER spacingXS CONSTANT)
    Q_PROPERTY(int spacingS MEMBER spacingS CONSTANT)
    Q_PROPERTY(int spacingM MEMBER spacingM CONSTANT)
    Q_PROPERTY(int spacingL MEMBER spacingL CONSTANT)
    Q_PROPERTY(int spacingXL MEMBER spacingXL CONSTANT)
    Q_PROPERTY(int spacingXXL MEMBER spacingXXL CONSTANT)

    Q_PROPERTY(int radiusS MEMBER radiusS CONSTANT)
    Q_PROPERTY(int radiusM MEMBER radiusM CONSTANT)
    Q_PROPERTY(int radiusL MEMBER radiusL CONSTANT)
    Q_PROPERTY(int radiusXL MEMBER radiusXL CONSTANT)

    Q_PROPERTY(int fontCaption MEMBER fontCaption CONSTANT)
    Q_PROPERTY(int fontSmall MEMBER fontSmall CONSTANT)
    Q_PROPERTY(int fontBody MEMBER fontBody CONSTANT)
    Q_PROPERTY(int fontBodyLarge MEMBER fontBodyLarge CONSTANT)
    Q_PROPERTY(int fontHeadline MEMBER fontHeadline CONSTANT)
    Q_PROPERTY(int fontTitle3 MEMBER fontTitle3 CONSTANT)
    Q_PROPERTY(int fontTitle2 MEMBER fontTitle2 CONSTANT)
    Q_PROPERTY(int fontTitle MEMBER fontTitle CONSTANT)
    Q_PROPERTY(int fontLargeTitle MEMBER fontLargeTitle CONSTANT)
    Q_PROPERTY(int fontPageTitle MEMBER fontPageTitle CONSTANT)

    Q_PROPERTY(int iconXS MEMBER iconXS CONSTANT)
    Q_PROPERTY(int iconS MEMBER iconS CONSTANT)
    Q_PROPERTY(int iconM MEMBER iconM CONSTANT)
    Q_PROPERTY(int iconL MEMBER iconL CONSTANT)
    Q_PROPERTY(int iconXL MEMBER iconXL CONSTANT)
    Q_PROPERTY(int iconXXL MEMBER iconXXL CONSTANT)

    Q_PROPERTY(int controlHeightS MEMBER controlHeightS CONSTANT)
    Q_PROPERTY(int controlHeightM MEMBER controlHeightM CONSTANT)
    Q_PROPERTY(int controlHeightL MEMBER controlHeightL CONSTANT)

    Q_PROPERTY(int pageColumnMaxWidth MEMBER pageColumnMaxWidth CONSTANT)
    Q_PROPERTY(int pageInsetTop MEMBER pageInsetTop CONSTANT)
    Q_PROPERTY(int pageInsetBottom MEMBER pageInsetBottom CONSTANT)

    Q_PROPERTY(int focusRingWidth MEMBER focusRingWidth CONSTANT)
    Q_PROPERTY(int focusRingGap MEMBER focusRingGap CONSTANT)

    Q_PROPERTY(int durationFast MEMBER durationFast CONSTANT)
    Q_PROPERTY(int durationNormal MEMBER durationNormal CONSTANT)
    Q_PROPERTY(int durationSlow MEMBER durationSlow CONSTANT)
    Q_PROPERTY(int durationCollapse MEMBER durationCollapse CONSTANT)

public:
    explicit Units(QObject *parent = nullptr) : QObject(parent) {}

    const int spacingXXS = 2;
    const int spacingXS = 4;
    const int spacingS = 8;
    const int spacingM = 12;
    const int spacingL = 16;
    const int spacingXL = 24;
    const int spacingXXL = 32;

    const int radiusS = 4;
    const int radiusM = 8;
    const int radiusL = 12;
    const int radiusXL = 16;

    const int fontCaption = 11;
    const int fontSmall = 12;
    const int fontBody = 13;
    const int fontBodyLarge = 14;
    const int fontHeadline = 15;
    const int fontTitle3 = 17;
    const int fontTitle2 = 20;
    const int fontTitle = 22;
    const int fontLargeTitle = 26;
    // The large title of the catalog pages.
    const int fontPageTitle = 24;

    const int iconXS = 10;
    const int iconS = 14;
    const int iconM = 16;
    const int iconL = 20;
    const int iconXL = 28;
    const int iconXXL = 36;

    const int controlHeightS = 24;
    const int controlHeightM = 30;
    const int controlHeightL = 36;

    // The page grid: pages are inset spacingXL at the sides; the catalog
    // pages hold a centred reading column of at most this width, with
    // these top and bottom insets.
    const int pageColumnMaxWidth = 760;
    const int pageInsetTop = 34;
    const int pageInsetBottom = 44;

    // The keyboard focus ring: its stroke, and how far it stands off the control.
    const int focusRingWidth = 2;
    const int focusRingGap = 2;

    const int durationFast = 120;
    const int durationNormal = 200;
    const int durationSlow = 320;
    // Expanding and collapsing cards and sidebar rows.
    const int durationCollapse = 180;
};
